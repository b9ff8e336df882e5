#!/usr/bin/env python3
"""Writes the prefabs of the gift page and the four info pages (assets/prefabs/pages/GiftPage,
AboutUsPage, CreditPage, CreditModePage, WebPage .json) in the pages' look: a navy page over
the course, a white title with a drop shadow, rounded buttons in the palette; and puts the
free-gift button on the main page (GiftButton in MainPage.json, replaced when there). Run it
after changing the look here; the prefabs are what the game reads."""
import json, os

from ui_kit import image, node, shadow

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "prefabs", "pages")
WHITE, NAVY, INK, SUB = "#FFFFFFFF", "#24324AFF", "#1B2538E6", "#C9D4E8FF"
GREEN, BLUE, PURPLE, ORANGE, YELLOW, PINK, GREY = ("#2FBF71FF", "#2F80EDFF", "#8B5CF6FF", "#FF8A1FFF",
                                                  "#FFC83DFF", "#FF5A7AFF", "#6B7280FF")
BUTTON_COLORS = {"normalColor": "#FFFFFFFF", "pressedColor": "#D9D9D9FF", "disabledColor": "#C8C8C880"}


def rt(anchor, pos, size, pivot=None, amax=None):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(amax or anchor),
            "pivot": list(pivot or anchor), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def fill():
    return rt((0, 0), (0, 0), (0, 0), pivot=(0.5, 0.5), amax=(1, 1))




def text(s, size, color=WHITE, bold=True, align="MiddleCenter"):
    return {"type": "Text", "text": s, "fontSize": size, "bold": bold, "color": color, "alignment": align, "wrap": True}






def calls(*pairs):
    """(target path, component, method[, arg]) bindings."""
    out = []
    for p in pairs:
        b = {"target": {"ref": p[0], "component": p[1]}, "method": p[2]}
        if len(p) > 3:
            b["arg"] = p[3]
        out.append(b)
    return out


def button(name, transform, color, label, on_click, label_size=44, children=()):
    return node(name, transform,
                [image(color, "ui/rounded", raycast=True), shadow(),
                 {"type": "Button", "onClick": on_click, "colors": BUTTON_COLORS}],
                [node("Label", fill(), [text(label, label_size), shadow(INK, -4)])] + list(children))


def title(s, y=-60):
    return node("Title", rt((0.5, 1), (0, y), (700, 110)), [text(s, 80), shadow(INK, -6)])


def page(name, component, content_children, content_color="#18233AFA"):
    content = node("Content", fill(), [image(content_color, raycast=True)], content_children, active=False)
    root = node(name, fill(), [component], [content])
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        json.dump(root, f, indent=1, ensure_ascii=False)
        f.write("\n")


def scale_keys(path, keys):
    return [{"path": path, "property": "scale.x", "keys": keys}, {"path": path, "property": "scale.y", "keys": keys}]


def pop_clips(delay):
    """The offer labels' entrance clips: at once, and after `delay` seconds."""
    pop = [[0, 0.0], [0.18, 1.15], [0.3, 1.0]]
    late = [[0, 0.0], [delay, 0.0], [delay + 0.18, 1.15], [delay + 0.3, 1.0]]
    return {"type": "Animation", "playAutomatically": False, "clips": [
        {"name": "LabelAnimation", "length": 0.3, "wrapMode": "Once", "curves": scale_keys("", pop)},
        {"name": "LabelAnimationDelayed", "length": delay + 0.3, "wrapMode": "Once", "curves": scale_keys("", late)}]}


def coins_pill(page_name):
    coins = node("Coins", rt((0, 0), (36, 0), (-90, 0), pivot=(0.5, 0.5), amax=(1, 1)),
                 [text("0", 44), {"type": "ScoreAnimation", "scoreText": {"ref": ".", "component": "Text"}}])
    return node("CoinsPill", rt((1, 1), (-30, -40), (230, 84)),
                [image("#0E1726B3", "ui/pill")],
                [node("CoinIcon", rt((0, 0.5), (14, 0), (58, 58), pivot=(0, 0.5)), [image(WHITE, "ui/coin", sliced=False)]),
                 coins])


# ---------------------------------------------------------------- the gift page
GP = "/GiftPage"


def gift_box():
    """A wrapped box with a lid and a bow; the clips bob it, shake it and throw the lid off."""
    lid = node("Lid", rt((0.5, 0.5), (0, 95), (340, 96), pivot=(0.5, 0.5)),
               [image("#E0445FFF", "ui/rounded")],
               [node("LidRibbon", rt((0.5, 0.5), (0, 0), (64, 96), pivot=(0.5, 0.5)), [image(YELLOW)]),
                node("BowLeft", rt((0.5, 1), (-48, 26), (100, 80), pivot=(0.5, 0.5)), [image(YELLOW, "ui/circle", sliced=False)]),
                node("BowRight", rt((0.5, 1), (48, 26), (100, 80), pivot=(0.5, 0.5)), [image(YELLOW, "ui/circle", sliced=False)]),
                node("Knot", rt((0.5, 1), (0, 16), (52, 52), pivot=(0.5, 0.5)), [image("#F2A900FF", "ui/circle", sliced=False)])])
    box = node("Box", rt((0.5, 0.5), (0, -60), (300, 250), pivot=(0.5, 0.5)),
               [image(PINK, "ui/rounded"), shadow("#00000055", -12)],
               [node("Ribbon", rt((0.5, 0.5), (0, 0), (64, 250), pivot=(0.5, 0.5)), [image(YELLOW)])])
    glow = node("Glow", rt((0.5, 0.5), (0, 0), (640, 640), pivot=(0.5, 0.5)), [image("#FFE08AC0", "ui/soft_dot", sliced=False)])
    bob = [[0, 1.0], [0.7, 1.05], [1.4, 1.0]]
    idle = {"name": "WinGiftIdle", "length": 1.4, "wrapMode": "Loop", "curves":
            scale_keys("Box", bob) + scale_keys("Glow", [[0, 0.9], [0.7, 1.05], [1.4, 0.9]]) +
            [{"path": "Lid", "property": "position.y", "keys": [[0, 95], [0.7, 108], [1.4, 95]]},
             {"path": "Lid", "property": "rotation", "keys": [[0, 0], [1.4, 0]]},
             {"path": "Lid", "property": "scale.x", "keys": [[0, 1], [1.4, 1]]},
             {"path": "Box", "property": "rotation", "keys": [[0, 0], [1.4, 0]]}]}
    shake = [[0, 0], [0.08, -9], [0.16, 9], [0.24, -9], [0.32, 9], [0.4, -5], [0.46, 0]]
    open_clip = {"name": "OpenGiftAnimation", "length": 0.8, "wrapMode": "Once", "curves":
                 [{"path": "Box", "property": "rotation", "keys": shake},
                  {"path": "Lid", "property": "rotation", "keys": shake[:-1] + [[0.46, 0], [0.8, 28]]},
                  {"path": "Lid", "property": "position.y", "keys": [[0, 95], [0.46, 95], [0.8, 520]]},
                  {"path": "Lid", "property": "scale.x", "keys": [[0, 1], [0.46, 1], [0.8, 0.7]]}] +
                 scale_keys("Box", [[0, 1.0], [0.46, 1.0], [0.6, 1.18], [0.8, 1.1]]) +
                 scale_keys("Glow", [[0, 1.0], [0.46, 1.0], [0.8, 1.5]])}
    return node("Gift", rt((0.5, 0.5), (0, 150), (420, 420), pivot=(0.5, 0.5)),
                [{"type": "Animation", "playAutomatically": False, "clips": [idle, open_clip]}],
                [glow, box, lid])


def burst(name, sprite, colour, size, speed, count):
    return node(name, rt((0.5, 0.5), (0, 150), (10, 10), pivot=(0.5, 0.5)),
                [{"type": "ParticleSystem", "uiLayer": True, "sprite": sprite, "playOnAwake": False, "loop": False,
                  "duration": 0.12, "rateOverTime": count / 0.12, "maxParticles": count + 10, "shape": "Circle",
                  "shapeRadius": 60, "startLifetime": [0.7, 1.3], "startSpeed": speed, "startSize": size,
                  "startRotation": [0, 360], "startColor": colour, "gravityModifier": 60,
                  "colorOverLifetimeStart": "#FFFFFFFF", "colorOverLifetimeEnd": "#FFFFFF00",
                  "sizeOverLifetimeStart": 1.0, "sizeOverLifetimeEnd": 0.5}])


def gift_page():
    first = node("FirstPage", fill(), [], [
        gift_box(),
        node("ReadyText", rt((0.5, 0.5), (0, -150), (680, 70), pivot=(0.5, 0.5)), [text("YOUR FREE GIFT IS HERE!", 44, YELLOW), shadow(INK, -4)])])
    earned = node("EarnedLabel", rt((0.5, 0.5), (0, 160), (520, 170), pivot=(0.5, 0.5)),
                  [image("#0E1726B3", "ui/rounded"), {"type": "GOEarnedLabel", "uiScore": {"ref": "./Value", "component": "Text"},
                                                       "anim": {"ref": ".", "component": "Animation"}}, pop_clips(0.5)],
                  [node("CoinIcon", rt((0, 0.5), (40, 0), (110, 110), pivot=(0, 0.5)), [image(WHITE, "ui/coin", sliced=False)]),
                   node("Plus", rt((0, 0.5), (170, 4), (70, 120), pivot=(0, 0.5)), [text("+", 96, YELLOW), shadow(INK, -6)]),
                   node("Value", rt((0, 0.5), (230, 4), (270, 130), pivot=(0, 0.5)), [text("0", 110, YELLOW, align="MiddleLeft"), shadow(INK, -6)])],
                  active=False)
    until_next = node("UntilNextLabel", rt((0.5, 0.5), (0, 40), (600, 84), pivot=(0.5, 0.5)),
                      [image("#0E1726B3", "ui/pill"), {"type": "GOUntilNextLabel", "uiScore": {"ref": "./Count", "component": "Text"},
                                                        "anim": {"ref": ".", "component": "Animation"}}, pop_clips(0.5)],
                      [node("CoinIcon", rt((0, 0.5), (22, 0), (52, 52), pivot=(0, 0.5)), [image(WHITE, "ui/coin", sliced=False)]),
                       node("Count", rt((0, 0), (84, 0), (110, 0), pivot=(0, 0.5), amax=(0, 1)), [text("0", 40, YELLOW)]),
                       node("Caption", rt((0, 0), (190, 0), (-210, 0), pivot=(0, 0.5), amax=(1, 1)), [text("MORE FOR A NEW BALL", 30, align="MiddleLeft")])],
                      active=False)
    opened_box = node("OpenedBox", rt((0.5, 0.5), (0, -110), (190, 150), pivot=(0.5, 0.5)),
                      [image(PINK, "ui/rounded"), shadow("#00000055", -10)],
                      [node("Ribbon", rt((0.5, 0.5), (0, 0), (44, 150), pivot=(0.5, 0.5)), [image(YELLOW)])])
    second = node("SecondPage", fill(), [], [
        node("Opened", rt((0.5, 0.5), (0, 310), (680, 80), pivot=(0.5, 0.5)), [text("YOU GOT", 52, SUB), shadow(INK, -4)]),
        earned, opened_box, until_next], active=False)
    panel = node("NextGiftPanel", rt((0.5, 0.5), (0, -300), (520, 180), pivot=(0.5, 0.5)),
                 [image("#0E1726B3", "ui/rounded")],
                 [node("Caption", rt((0.5, 1), (0, -18), (480, 50)), [text("NEXT GIFT IN", 36, SUB)]),
                  node("Time", rt((0.5, 0), (0, 18), (480, 100)), [text("00:00:00", 84, WHITE), shadow(INK, -5)])],
                 active=False)
    open_btn = button("OpenGiftButton", rt((0.5, 0.5), (0, -300), (440, 150), pivot=(0.5, 0.5)), GREEN, "OPEN",
                      calls((GP, "GiftPage", "OpenGiftButton")), label_size=72)
    back = button("BackButton", rt((0.5, 0), (-150, 60), (260, 110)), BLUE, "BACK",
                  calls((GP, "GiftPage", "OnBackButton")))
    store = button("CharactersButton", rt((0.5, 0), (150, 60), (260, 110)), ORANGE, "BALLS",
                   calls((GP, "GiftPage", "OnStoreButton")))
    comp = {"type": "GiftPage", "container": {"ref": "./Content"},
            "firstPage": {"ref": "./Content/FirstPage"}, "secondPage": {"ref": "./Content/SecondPage"},
            "headerCoins": {"ref": "./Content/CoinsPill/Coins", "component": "Text"},
            "earnedLabel": {"ref": "./Content/SecondPage/EarnedLabel", "component": "GOEarnedLabel"},
            "untilNext": {"ref": "./Content/SecondPage/UntilNextLabel", "component": "GOUntilNextLabel"},
            "untilNextTime": {"ref": "./Content/NextGiftPanel/Time", "component": "Text"},
            "nextGiftPanel": {"ref": "./Content/NextGiftPanel"},
            "anim": {"ref": "./Content/FirstPage/Gift", "component": "Animation"},
            "giftParticle": [{"ref": "./Content/Stars", "component": "ParticleSystem"},
                             {"ref": "./Content/Confetti", "component": "ParticleSystem"}],
            "openAnimationDelay": 0.3,
            "spinButton": {"ref": "./Content/OpenGiftButton"},
            "scoreAnim": {"ref": "./Content/CoinsPill/Coins", "component": "ScoreAnimation"},
            "timesForFreeGift": [5, 30, 60, 120, 240], "totalLogins": 10, "minutesAfterTotalLogins": 120}
    page("GiftPage", comp, [
        title("FREE GIFT", y=-130), coins_pill("GiftPage"), first, second, panel, open_btn, back, store,
        burst("Stars", "ui/star", YELLOW, [34, 64], [500, 1100], 40),
        burst("Confetti", "ui/rounded_small", PINK, [20, 36], [400, 1000], 60)])


# ---------------------------------------------------------------- the info pages
def card(children, y, h):
    return node("Card", rt((0.5, 0.5), (0, y), (640, h), pivot=(0.5, 0.5)),
                [image("#FFFFFFFF", "ui/rounded"), shadow("#00000066", -14)], children)


def logo(y):
    return [node("Logo", rt((0.5, 1), (0, y), (600, 120)), [text("ZORBLY", 96, NAVY)]),
            node("Maker", rt((0.5, 1), (0, y - 115), (600, 50)), [text("by Qelvo Games", 36, "#3A4A66FF", bold=False)])]


def link_button(name, pos, color, label, target, method, size=(290, 100)):
    return button(name, rt((0.5, 0.5), pos, size, pivot=(0.5, 0.5)), color, label, calls((target, target[1:], method)),
                  label_size=34)


def about_page():
    t = "/AboutUsPage"
    c = card(logo(-30) + [
        node("Blurb", rt((0.5, 1), (0, -200), (560, 110)),
             [text("Tap to bounce the ball through every basket. Thanks for playing!", 32, "#3A4A66FF", bold=False)])],
        y=290, h=330)
    buttons = [
        link_button("FacebookButton", (-155, 40), BLUE, "FACEBOOK", t, "OnFacebookBtn"),
        link_button("InstagramButton", (155, 40), PINK, "INSTAGRAM", t, "OnInstagramBtn"),
        link_button("CheckOutButton", (-155, -85), ORANGE, "OUR GAMES", t, "OnCheckOutButton"),
        link_button("CheckGamesButton", (155, -85), PURPLE, "NEW GAMES", t, "OnCheckGamesButton"),
        link_button("NewsletterButton", (-155, -210), GREEN, "NEWSLETTER", t, "OnNewsletterButton"),
        link_button("FeedbackButton", (155, -210), "#E6A100FF", "FEEDBACK", t, "OnFeedbackButton"),
        # What it opens is bound in the main scene (the web page, through the page manager).
        button("WebButton", rt((0.5, 0.5), (0, -335), (600, 100), pivot=(0.5, 0.5)), GREY, "FOLLOW US",
               [], label_size=36)]
    back = button("BackButton", rt((0.5, 0), (0, 60), (360, 110)), BLUE, "BACK", calls((t, "AboutUsPage", "HomeButton")))
    page("AboutUsPage", {"type": "AboutUsPage", "container": {"ref": "./Content"}, "linksConfig": "config/links"},
         [title("ABOUT US"), c] + buttons + [back])


def credits_page(name, heading, lines):
    t = "/" + name
    c = card(logo(-30) + [
        node("Thanks", rt((0.5, 1), (0, -205), (560, 70)), [text(heading, 46, GREEN)]),
        node("Lines", rt((0.5, 1), (0, -280), (560, 160)), [text(lines, 32, "#3A4A66FF", bold=False)])],
        y=230, h=460)
    buttons = [
        link_button("FacebookButton", (-155, -105), BLUE, "FACEBOOK", t, "OnFacebookBtn"),
        link_button("InstagramButton", (155, -105), PINK, "INSTAGRAM", t, "OnInstagramBtn"),
        link_button("CheckOutButton", (0, -230), ORANGE, "MORE GAMES", t, "OnCheckOutButton", size=(600, 100))]
    back = button("BackButton", rt((0.5, 0), (0, 60), (360, 110)), BLUE, "BACK", calls((t, name, "HomeButton")))
    page(name, {"type": name, "container": {"ref": "./Content"}, "linksConfig": "config/links"},
         [title(heading_title(name)), c] + buttons + [back])


def heading_title(name):
    return {"CreditPage": "CREDITS", "CreditModePage": "CREDITS", "WebPage": "FOLLOW US"}[name]


gift_page()
about_page()
credits_page("CreditPage", "YOU DID IT!", "Every level finished.\nDesign, code and courses: the Qelvo Games team.")
credits_page("CreditModePage", "MODE COMPLETE!", "Every level of this mode finished.\nTry another mode or beat your best.")
credits_page("WebPage", "STAY IN TOUCH", "News, new courses and new games from the Qelvo Games team.")


# ---------------------------------------------------------------- the main page's gift button
def small_gift():
    return node("Icon", rt((0.5, 0.5), (0, 2), (80, 80), pivot=(0.5, 0.5)), [], [
        node("Box", rt((0.5, 0.5), (0, -12), (58, 44), pivot=(0.5, 0.5)), [image(PINK, "ui/rounded_small")]),
        node("Lid", rt((0.5, 0.5), (0, 16), (68, 20), pivot=(0.5, 0.5)), [image("#E0445FFF", "ui/rounded_small")]),
        node("Ribbon", rt((0.5, 0.5), (0, -2), (12, 64), pivot=(0.5, 0.5)), [image(YELLOW)]),
        node("BowLeft", rt((0.5, 0.5), (-11, 31), (22, 18), pivot=(0.5, 0.5)), [image(YELLOW, "ui/circle", sliced=False)]),
        node("BowRight", rt((0.5, 0.5), (11, 31), (22, 18), pivot=(0.5, 0.5)), [image(YELLOW, "ui/circle", sliced=False)])])


def main_page_gift_button():
    path = os.path.join(OUT, "MainPage.json")
    with open(path) as f:
        main = json.load(f)
    content = next(c for c in main["children"] if c["name"] == "Content")
    pulse = {"name": "GiftPulse", "length": 1.2, "wrapMode": "Loop",
             "curves": scale_keys("", [[0, 1.0], [0.3, 1.1], [0.6, 1.0], [1.2, 1.0]])}
    gift = node("GiftButton", rt((0, 1), (36, -450), (120, 120)),
                [image("#3A4A66FF", "ui/rounded", raycast=True), shadow(),
                 {"type": "Button", "onClick": calls((".", "FreeGiftButton", "OnGiftButton")),
                  "colors": {"normalColor": "#FFFFFFFF", "pressedColor": "#D9D9D9FF", "disabledColor": "#FFFFFFB3"}},
                 {"type": "FreeGiftButton", "button": {"ref": ".", "component": "Button"},
                  "caption": {"ref": "./Caption/Label", "component": "Text"},
                  "readyAnim": {"ref": ".", "component": "Animation"}, "readyText": "FREE GIFT"},
                 {"type": "Animation", "playAutomatically": False, "clips": [pulse]}],
                [small_gift(),
                 node("Caption", rt((0.5, 0), (0, -10), (190, 48), pivot=(0.5, 1)), [image("#0E1726CC", "ui/pill")],
                      [node("Label", fill(), [text("FREE GIFT", 26), shadow(INK, -3)])])])
    content["children"] = [c for c in content["children"] if c["name"] != "GiftButton"] + [gift]
    with open(path, "w") as f:
        json.dump(main, f, indent=1)
        f.write("\n")


main_page_gift_button()
