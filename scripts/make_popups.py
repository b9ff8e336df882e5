#!/usr/bin/env python3
"""Writes the message popups' prefabs (assets/prefabs/popups/*.json): a dim backdrop with the
open and close clips, a white card with title, message and buttons in the pages' palette.
Run it after changing the look here; the prefabs are what the game reads."""
import json, os
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "prefabs", "popups")
NAVY, SUB, GREEN, GREY, BLUE, ORANGE, PURPLE, PINK, YELLOW = ("#24324AFF", "#3A4A66FF", "#2FBF71FF", "#6B7280FF",
    "#3D8BFFFF", "#FF8A1FFF", "#8B5CF6FF", "#FF5A7AFF", "#FFC83DFF")

def rt(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax, "pivot": pivot,
            "anchoredPosition": pos, "sizeDelta": size}

def stretch():
    return rt([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])

def node(name, transform, components=(), children=(), active=None):
    n = {"name": name, "transform": transform, "components": list(components), "children": list(children)}
    if active is not None: n["active"] = active
    return n

def text(s, size, color, bold=False, align="MiddleCenter"):
    return {"type": "Text", "text": s, "fontSize": size, "bold": bold, "color": color, "alignment": align, "wrap": True}

def image(color, sprite=None, raycast=False, sliced=True):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
        if sliced: c["imageType"] = "Sliced"
    return c

def shadow(color="#0000004D", dy=-8):
    return {"type": "Shadow", "effectColor": color, "effectDistance": [0, dy]}

def calls(*pairs):
    return [{"target": {"ref": "/" + root, "component": comp}, "method": m} for root, comp, m in pairs]

def button(name, pos, size, color, label, on_click, label_size=56, anchor=(0.5, 0), pivot=(0.5, 0)):
    return node(name, rt(list(anchor), list(anchor), list(pivot), pos, size),
                [image(color, "ui/rounded", raycast=True), shadow(),
                 {"type": "Button", "onClick": on_click,
                  "colors": {"normalColor": "#FFFFFFFF", "pressedColor": "#D9D9D9FF", "disabledColor": "#C8C8C880"}}],
                [node("Label", stretch(), [text(label, label_size, "#FFFFFFFF", bold=True)])])

def clips(extra=()):
    def scale(keys):
        return [{"path": "Card", "property": "scale.x", "keys": keys}, {"path": "Card", "property": "scale.y", "keys": keys}]
    fade_in = {"path": "", "property": "color.a", "keys": [[0, 0], [0.2, 0.7]]}
    fade_out = {"path": "", "property": "color.a", "keys": [[0, 0.7], [0.15, 0]]}
    out = [
        {"name": "OpenAnim", "length": 0.2, "wrapMode": "Once",
         "curves": scale([[0, 0.8], [0.13, 1.04], [0.2, 1.0]]) + [fade_in]},
        {"name": "CloseAnim", "length": 0.15, "wrapMode": "Once",
         "curves": scale([[0, 1.0], [0.15, 0.85]]) + [fade_out]},
    ]
    return out + list(extra)

def popup(name, card_size, card_children, extra_clips=(), card_y=40):
    card = node("Card", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, card_y], card_size),
                [image("#FFFFFFFF", "ui/rounded"), shadow("#00000066", -14)], card_children)
    background = node("Background", stretch(),
                      [image("#141C2CB3", raycast=True),
                       {"type": "Animation", "playAutomatically": False, "clips": clips(extra_clips)}],
                      [card], active=False)
    return background

def title(y=-50, s="TITLE"):
    return node("Title", rt([0, 1], [1, 1], [0.5, 1], [0, y], [-60, 100]), [text(s, 66, NAVY, bold=True)])

def info(y, h, s="Message"):
    return node("Info", rt([0, 1], [1, 1], [0.5, 1], [0, y], [-80, h]), [text(s, 38, SUB)])

def write(name, comp, background):
    root = node(name, stretch(), [comp], [background])
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        json.dump(root, f, indent=1)
        f.write("\n")

# ---- information: title, message, one button ----
ip = "InformationPopup"
write(ip, {"type": ip, "anim": {"ref": "./Background", "component": "Animation"}, "background": {"ref": "./Background"},
           "title": {"ref": "./Background/Card/Title", "component": "Text"},
           "info": {"ref": "./Background/Card/Info", "component": "Text"},
           "okText": {"ref": "./Background/Card/OkButton/Label", "component": "Text"},
           "onBtn": {"ref": "./Background/Card/OkButton", "component": "Button"}},
      popup(ip, [600, 560], [title(), info(-170, 200),
            button("OkButton", [0, 60], [380, 130], GREEN, "OK",
                   calls((ip, ip, "PlaySound"), (ip, ip, "OnOkBtn")))]))

# ---- confirmation: title, message, OK and cancel ----
cp = "ConfirmationPopup"
write(cp, {"type": cp, "anim": {"ref": "./Background", "component": "Animation"}, "background": {"ref": "./Background"},
           "title": {"ref": "./Background/Card/Title", "component": "Text"},
           "info": {"ref": "./Background/Card/Info", "component": "Text"},
           "okText": {"ref": "./Background/Card/ConfirmOkButton/Label", "component": "Text"},
           "cancelText": {"ref": "./Background/Card/ConfirmCancelButton/Label", "component": "Text"},
           "okBtn": {"ref": "./Background/Card/ConfirmOkButton", "component": "Button"},
           "cancelBtn": {"ref": "./Background/Card/ConfirmCancelButton", "component": "Button"}},
      popup(cp, [640, 580], [title(), info(-170, 200),
            button("ConfirmCancelButton", [-150, 60], [260, 120], GREY, "CANCEL",
                   calls((cp, cp, "PlaySound"), (cp, cp, "OnCancelBtn")), label_size=44),
            button("ConfirmOkButton", [150, 60], [260, 120], GREEN, "OK",
                   calls((cp, cp, "PlaySound"), (cp, cp, "OnOkBtn")), label_size=44)]))

# ---- fetch: title and message while something runs; a dot that breathes when idle ----
fp = "FetchPopup"
# Playing the idle clip stops the open clip, so it holds the open look itself.
idle = {"name": "IdlePopup", "length": 1.2, "wrapMode": "Loop", "curves": [
    {"path": "Card/Spinner", "property": "rotation", "keys": [[0, 0], [1.2, -360]]},
    {"path": "Card", "property": "scale.x", "keys": [[0, 1], [1.2, 1]]},
    {"path": "Card", "property": "scale.y", "keys": [[0, 1], [1.2, 1]]},
    {"path": "", "property": "color.a", "keys": [[0, 0.7], [1.2, 0.7]]}]}
spinner = node("Spinner", rt([0.5, 0], [0.5, 0], [0.5, 0.5], [0, 110], [110, 110]),
               [image(BLUE, "ui/ring", sliced=False)],
               [node("Dot", rt([0.5, 1], [0.5, 1], [0.5, 0.5], [0, -8], [30, 30]), [image(ORANGE, "ui/circle", sliced=False)])])
write(fp, {"type": fp, "anim": {"ref": "./Background", "component": "Animation"}, "background": {"ref": "./Background"},
           "title": {"ref": "./Background/Card/Title", "component": "Text"},
           "info": {"ref": "./Background/Card/Info", "component": "Text"}},
      popup(fp, [600, 520], [title(), info(-170, 150), spinner], extra_clips=[idle]))

# ---- notification: the next gift's countdown, yes or no ----
npn = "NotificationPopup"
pill = node("TimeLeftPill", rt([0.5, 1], [0.5, 1], [0.5, 1], [0, -330], [360, 110]),
            [image(NAVY, "ui/pill")],
            [node("TimeLeft", stretch(), [text("00:00:00", 64, "#FFFFFFFF", bold=True)])])
write(npn, {"type": npn, "anim": {"ref": "./Background", "component": "Animation"}, "background": {"ref": "./Background"},
            "container": {"ref": "./Background"},
            "uiTimeLeft": {"ref": "./Background/Card/TimeLeftPill/TimeLeft", "component": "Text"},
            "yesBtn": {"ref": "./Background/Card/YesButton", "component": "Button"},
            "noBtn": {"ref": "./Background/Card/NoButton", "component": "Button"}},
      popup(npn, [640, 680], [title(s="NEXT GIFT"),
            info(-160, 150, "Do you want to hear when your next gift is ready?"), pill,
            button("NoButton", [-150, 60], [260, 120], GREY, "NO", calls((npn, npn, "OnNoButton")), label_size=48),
            button("YesButton", [150, 60], [260, 120], GREEN, "YES", calls((npn, npn, "OnYesButton")), label_size=48)]))

# ---- invite: one round button per messaging app ----
inv = "InvitePopup"
apps = [("MessengerButton", "OnFacebookButton", BLUE, "m", "MESSENGER"),
        ("EmailButton", "OnEmailButton", ORANGE, "\u2709", "EMAIL"),
        ("SMSButton", "OnSMSBUtton", GREEN, "\u2706", "SMS"),
        ("WhatsAppButton", "OnWhatsAppButton", "#25A85AFF", "W", "WHATSAPP"),
        ("ViberButton", "OnViberButton", PURPLE, "V", "VIBER"),
        ("TelegramButton", "OnTelegramButton", "#2AA3E0FF", "\u2708", "TELEGRAM")]
grid = []
for i, (bname, method, color, glyph, caption) in enumerate(apps):
    col, row = i % 3, i // 3
    x, y = (col - 1) * 190, -300 - row * 210
    grid.append(node(bname, rt([0.5, 1], [0.5, 1], [0.5, 0.5], [x, y], [130, 130]),
                     [image(color, "ui/circle", raycast=True, sliced=False), shadow(),
                      {"type": "Button", "onClick": calls((inv, inv, method)),
                       "colors": {"normalColor": "#FFFFFFFF", "pressedColor": "#D9D9D9FF", "disabledColor": "#C8C8C880"}}],
                     [node("Glyph", stretch(), [text(glyph, 64, "#FFFFFFFF", bold=True)]),
                      node("Caption", rt([0.5, 0], [0.5, 0], [0.5, 1], [0, -12], [200, 44]), [text(caption, 26, NAVY, bold=True)])]))
close = button("CloseInviteButton", [0, 50], [340, 110], GREY, "CLOSE", calls((inv, inv, "OnCancelBtn")), label_size=44)
write(inv, {"type": inv, "anim": {"ref": "./Background", "component": "Animation"}, "background": {"ref": "./Background"},
            "linksConfig": "config/links"},
      popup(inv, [660, 860], [title(s="INVITE FRIENDS"), info(-140, 80, "Send the game to a friend:")] + grid + [close]))
print("wrote", len(os.listdir(OUT)), "popup prefabs to", os.path.normpath(OUT))
