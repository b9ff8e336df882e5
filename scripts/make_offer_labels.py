"""Writes the offer label cards into the game-over and win pages (assets/prefabs/pages/
GameOverPage.json and WinPage.json) with their priority lists, the double-the-gift card into
the gift page (GiftPage.json, after scripts/make_gift_info_pages.py), and places the game-over
page's score card, offer row and buttons around them. Run it again after changing a card."""
import json, os
from ui_kit import ASSETS, rt, stretch, node, text, image, shadow

PAGES = os.path.join(ASSETS, "prefabs", "pages")

def pop_clips():
    def scale(keys):
        return [{"path": "", "property": "scale.x", "keys": keys}, {"path": "", "property": "scale.y", "keys": keys}]
    now = {"name": "LabelAnimation", "length": 0.3, "wrapMode": "Once",
           "curves": scale([[0, 0.0], [0.18, 1.12], [0.3, 1.0]])}
    later = {"name": "LabelAnimationDelayed", "length": 0.8, "wrapMode": "Once",
             "curves": scale([[0, 0.0], [0.5, 0.0], [0.68, 1.12], [0.8, 1.0]])}
    return {"type": "Animation", "playAutomatically": False, "clips": [now, later], "clip": now}

# kind: (text, button text, icon sprite, colour, blink colour, extra fields)
KINDS = {
    "GOFreeGiftLabel": ("YOUR FREE GIFT IS READY", "OPEN", "ui/star", "#FF5A7AFF", "#FF8AA2FF", {}),
    "GOGiftTimerLabel": ("NEXT FREE GIFT IN", None, "ui/ring", "#8B5CF6FF", "#8B5CF6FF", {"deathsToDisplay": 3}),
    "GOFreeStarsLabel": ("25 COINS FOR A VIDEO", "+25", "ui/coin", "#FF8A1FFF", "#FFAA55FF", {"WinStars": 25}),
    "GOSkipLevelLabel": ("STUCK? SKIP THE LEVEL", "SKIP", "ui/triangle", "#3D8BFFFF", "#6FA9FFFF", {"gamesToDisplay": 3}),
    "GOWinAPrizeLabel": ("WIN A NEW BALL", "WIN", "char/Default", "#2FBF71FF", "#5BD692FF", {}),
    "GOTryLevelsLabel": ("TRY THE LEVELS", "PLAY", "ui/star", "#3D8BFFFF", "#6FA9FFFF",
                         {"NumberOfPlaysToDisplay": 11, "completeLevelsToHide": 10}),
    "GOTryModesLabel": ("TRY THE GAME MODES", "PLAY", "ui/triangle", "#8B5CF6FF", "#A786F8FF",
                        {"NumberOfPlayerToDisplay": 14, "TapsToHide": 2}),
    "GORateUsLabel": ("LIKE ZORBLY? RATE US", "RATE", "ui/star", "#FFB020FF", "#FFC85CFF",
                      {"NumberOfPlayerToDisplay": 10, "secondsToWaitInBackground": 4,
                       "androidPage": "market://details?id=games.qelvo.zorbly",
                       "iosPage": "itms-apps://apps.apple.com/app/id1000000002"}),
    "GOInviteFrindsLabel": ("PLAY WITH YOUR FRIENDS", "INVITE", "ui/circle", "#FF5A7AFF", "#FF8AA2FF",
                            {"NumberOfPlayerToDisplay": 6, "DontShowAfterBestScoreOver": 10,
                             "DontShowAfterTotalSessionsOver": 15}),
}
WIN_KINDS = {
    "GOTryModesWinLabel": ("TRY THE GAME MODES", "PLAY", "ui/triangle", "#8B5CF6FF", "#A786F8FF",
                           {"NumberOfPlayerToDisplay": 14, "TapsToHide": 2}),
    "GOTryLevelsWinLabel": ("MORE LEVELS ARE WAITING", "PLAY", "ui/star", "#3D8BFFFF", "#6FA9FFFF",
                            {"NumberOfPlaysToDisplay": 11, "completeLevelsToHide": 10}),
    "GoRatesUsWinLabel": ("LIKE ZORBLY? RATE US", "RATE", "ui/star", "#FFB020FF", "#FFC85CFF",
                          KINDS["GORateUsLabel"][5]),
    "GOInviteFriendsWinLabel": ("PLAY WITH YOUR FRIENDS", "INVITE", "ui/circle", "#FF5A7AFF", "#FF8AA2FF",
                                KINDS["GOInviteFrindsLabel"][5]),
    "GoTryNewGameWinLabel": ("TRY OUR NEW GAME", "GET", "ui/triangle", "#2FBF71FF", "#5BD692FF",
                             {"totalLogins": 2, "totalGames": 4, "gamesToDisplay": 2, "DontShowAfterBestScoreOver": 15,
                              "DontShowAfterTotalSessionsOver": 16,
                              "googleLink": "market://details?id=games.qelvo.stackor",
                              "iosLink": "itms-apps://apps.apple.com/app/id1000000003"}),
}
# A player stuck on a level hears of the skip first, then of free coins; then the gift and the
# prize, then the other lists and the asks.
GAME_OVER_PRIORITIES = {"labels": ["GOFreeStarsLabel", "GOFreeGiftLabel", "GOWinAPrizeLabel", "GOGiftTimerLabel",
                                   "GOTryLevelsLabel", "GOTryModesLabel", "GORateUsLabel", "GOInviteFrindsLabel"],
                        "levelLabels": ["GOSkipLevelLabel", "GOFreeStarsLabel", "GOFreeGiftLabel", "GOWinAPrizeLabel",
                                        "GOGiftTimerLabel", "GOTryLevelsLabel", "GOTryModesLabel", "GORateUsLabel",
                                        "GOInviteFrindsLabel"]}
PRIORITY = {k: i + 1 for i, k in enumerate(GAME_OVER_PRIORITIES["levelLabels"])}
WIN_ORDER = ["GOTryModesWinLabel", "GOTryLevelsWinLabel", "GoRatesUsWinLabel", "GOInviteFriendsWinLabel",
             "GoTryNewGameWinLabel"]

def label_component(kind, page, path, colour, blink, extra):
    c = {"type": kind, "PriorityLevel": PRIORITY.get(kind, WIN_ORDER.index(kind) + 1 if kind in WIN_ORDER else 0),
         "anim": {"ref": ".", "component": "Animation"},
         "uiImage": {"ref": "./Badge/Icon", "component": "Image"},
         "uiBackgroundImage": {"ref": ".", "component": "Image"},
         "uiText": {"ref": "./Text", "component": "Text"},
         "ActiveColor": blink, "InactiveColor": colour, "TimeToChange": 0.7}
    if kind in ("GOFreeStarsLabel", "GOSkipLevelLabel"):
        c["btnRef"] = {"ref": "./" + kind + "Button", "component": "Button"}
    if kind in ("GOFreeGiftLabel", "GOFreeStarsLabel"):
        c["gameOverPage"] = {"ref": "/" + page, "component": page}
    if kind == "GOGiftTimerLabel":
        c["counterText"] = {"ref": "./Counter", "component": "Text"}
        c["freeGift"] = {"ref": "../GOFreeGiftLabel", "component": "GOFreeGiftLabel"}
        c["GameOverPage"] = {"ref": "/" + page, "component": page}
    c.update(extra)
    return c

def button(kind, page, path, label, colour, transform, size):
    return node(kind + "Button", transform,
                [image("#FFFFFFFF", "ui/rounded", raycast=True), shadow("#00000033", -5),
                 {"type": "Button", "onClick": [{"target": {"ref": path, "component": kind}, "method": "OnButton"}],
                  "colors": {"normalColor": "#FFFFFFFF", "pressedColor": "#D9D9D9FF", "disabledColor": "#C8C8C880"}}],
                [node("Label", stretch(), [text(label, size, colour, bold=True)])])

def badge(sprite, colour, transform):
    icon_colour = "#FFFFFFFF" if sprite.startswith("char/") or sprite == "ui/coin" else colour
    return node("Badge", transform, [image("#FFFFFFFF", "ui/circle")],
                [node("Icon", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [56, 56]), [image(icon_colour, sprite)])])

def column_card(kind, page, look):
    """A game-over card: badge and text on top, the button below; two fit side by side."""
    words, label, sprite, colour, blink, extra = look
    path = "/" + page + "/Content/Offers/" + kind
    kids = [badge(sprite, colour, rt([0, 1], [0, 1], [0, 1], [16, -16], [84, 84])),
            node("Text", rt([0, 1], [1, 1], [0, 1], [110, -14], [-122, 92]), [text(words, 27, "#FFFFFFFF", True, "MiddleLeft")])]
    if label:
        kids.append(button(kind, page, path, label, colour, rt([0.5, 0], [0.5, 0], [0.5, 0], [0, 16], [290, 72]), 40))
    else:
        kids.append(node("Counter", rt([0.5, 0], [0.5, 0], [0.5, 0], [0, 16], [290, 72]),
                         [image("#00000033", "ui/rounded"), text("00:00:00", 44, "#FFFFFFFF", True)]))
    return node(kind, rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [330, 200]),
                [image(colour, "ui/rounded", raycast=True), shadow("#0000004D", -8),
                 label_component(kind, page, path, colour, blink, extra), pop_clips()], kids, active=False)

def row_card(kind, page, look):
    """A win-page card: badge, text and button in one row."""
    words, label, sprite, colour, blink, extra = look
    path = "/" + page + "/Content/Offers/" + kind
    kids = [badge(sprite, colour, rt([0, 0.5], [0, 0.5], [0, 0.5], [20, 0], [88, 88])),
            node("Text", rt([0, 0], [1, 1], [0, 0.5], [124, 0], [-330, 0]), [text(words, 30, "#FFFFFFFF", True, "MiddleLeft")]),
            button(kind, page, path, label, colour, rt([1, 0.5], [1, 0.5], [1, 0.5], [-20, 0], [170, 76]), 38)]
    return node(kind, rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [640, 124]),
                [image(colour, "ui/rounded", raycast=True), shadow("#0000004D", -8),
                 label_component(kind, page, path, colour, blink, extra), pop_clips()], kids, active=False)

def double_gift():
    """The double-the-gift offer under the opened gift."""
    root = json.load(open(os.path.join(PAGES, "GiftPage.json")))
    second = find(root, "SecondPage")
    second["children"] = [c for c in second["children"] if c["name"] != "GODoubleGiftLabel"]
    look = ("DOUBLE IT FOR A VIDEO", "2X", "ui/coin", "#FF8A1FFF", "#FFAA55FF", {})
    card = row_card("GODoubleGiftLabel", "GiftPage", look)
    card["transform"] = rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -440], [640, 88])
    comp = card["components"][2]
    comp["btnRef"] = {"ref": "./GODoubleGiftLabelButton", "component": "Button"}
    comp["giftPage"] = {"ref": "/GiftPage", "component": "GiftPage"}
    comp["untilNext"] = {"ref": "../UntilNextLabel", "component": "GOUntilNextLabel"}
    comp["earnedLabel"] = {"ref": "../EarnedLabel/Value", "component": "Text"}
    for c in card["children"]:
        if c["name"] == "Badge": c["transform"]["sizeDelta"] = [72, 72]
        if c["name"] == "GODoubleGiftLabelButton":
            c["transform"]["sizeDelta"] = [150, 68]
            c["components"][2]["onClick"][0]["target"]["ref"] = "/GiftPage/Content/SecondPage/GODoubleGiftLabel"
    second["children"].append(card)
    root["components"][0]["doubleGift"] = {"ref": "./Content/SecondPage/GODoubleGiftLabel", "component": "GODoubleGiftLabel"}
    write("GiftPage", root)

def find(n, name):
    if n["name"] == name: return n
    for c in n.get("children", []):
        r = find(c, name)
        if r: return r
    return None

def place(n, pos=None, size=None):
    if pos is not None: n["transform"]["anchoredPosition"] = pos
    if size is not None: n["transform"]["sizeDelta"] = size

def until_next_card(old):
    """The coins still missing for a new ball, as a card in the offer row."""
    old["transform"] = rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [330, 200])
    old["components"][0] = image("#1B2538CC", "ui/rounded")
    for c in old["children"]:
        if c["name"] == "CoinIcon": c["transform"] = rt([0.5, 1], [0.5, 1], [0.5, 1], [-60, -22], [64, 64])
        if c["name"] == "Count":
            c["transform"] = rt([0.5, 1], [0.5, 1], [0, 1], [-20, -14], [140, 80])
            c["components"][0]["fontSize"] = 56
        if c["name"] == "Caption":
            c["transform"] = rt([0, 0], [1, 0], [0.5, 0], [0, 22], [-30, 80])
            c["components"][0]["alignment"] = "MiddleCenter"
    return old

def write(name, root):
    with open(os.path.join(PAGES, name + ".json"), "w") as f:
        json.dump(root, f, indent=1)
        f.write("\n")

def game_over():
    root = json.load(open(os.path.join(PAGES, "GameOverPage.json")))
    content = find(root, "Content")
    # Room for a row of two offers between the score card and the retry button.
    card = find(root, "ScoreCard")
    place(card, [0, 215], [600, 380])
    place(find(card, "ScoreCaption"), [0, -50])
    place(find(card, "CurrentScore"), [0, -95], [560, 170])
    place(find(card, "BestScore"), [0, 30])
    place(find(card, "NewBestBadge"), [0, -24])
    place(find(root, "RetryButton"), [0, -290], [420, 120])
    for b in ("HomeButton", "CharactersButton", "ShareButton", "VibrationButton"):
        place(find(content, b), [find(content, b)["transform"]["anchoredPosition"][0], 170])
    place(find(content, "CharacterHint"), [-80, 340])
    place(find(content, "VibrationToast"), [0, 340])
    until = next((c for c in content["children"] if c["name"] == "UntilNextLabel"), None)
    if until:
        content["children"].remove(until)
    else:  # already moved into the offer row
        until = find(root, "Offers")["children"][-1]
    offers = find(root, "Offers")
    offers["transform"] = rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -95], [700, 200])
    offers["components"] = [{"type": "HorizontalLayoutGroup", "spacing": 24, "childAlignment": "MiddleCenter",
                             "childForceExpandWidth": False, "childForceExpandHeight": False}]
    offers["children"] = [column_card(k, "GameOverPage", KINDS[k]) for k in GAME_OVER_PRIORITIES["levelLabels"]]
    offers["children"].append(until_next_card(until))
    page = root["components"][0]
    page["untilNext"] = {"ref": "./Content/Offers/UntilNextLabel", "component": "GOUntilNextLabel"}
    for key, kinds in GAME_OVER_PRIORITIES.items():
        page[key] = [{"ref": "./Content/Offers/" + k, "component": k} for k in kinds]
    write("GameOverPage", root)

def win():
    root = json.load(open(os.path.join(PAGES, "WinPage.json")))
    offers = find(root, "Offers")
    offers["transform"] = rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -115], [640, 124])
    offers["children"] = [row_card(k, "WinPage", WIN_KINDS[k]) for k in WIN_ORDER]
    root["components"][0]["labels"] = [{"ref": "./Content/Offers/" + k, "component": k} for k in WIN_ORDER]
    write("WinPage", root)

if __name__ == "__main__":
    game_over()
    win()
    double_gift()
