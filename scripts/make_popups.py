#!/usr/bin/env python3
"""Writes the message popups' prefabs (assets/prefabs/popups/*.json): a dim backdrop with the
open and close clips, a white card with title, message and buttons in the pages' palette.
Run it after changing the look here; the prefabs are what the game reads."""
import os
from ui_kit import *  # noqa: F401,F403 (the helpers and the palette)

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

# ---- unlock a level: a padlock, the offer, watch a video or not ----
ul = "UnlockLevelPopup"
write(ul, {"type": ul, "anim": {"ref": "./Background", "component": "Animation"}, "background": {"ref": "./Background"},
           "okButton": {"ref": "./Background/Card/WatchVideoButton", "component": "Button"}},
      popup(ul, [640, 830], [title(s="UNLOCK LEVEL"),
            lock_picture("Lock", [0, -250], 150, ORANGE, anchor=(0.5, 1)),
            info(-345, 120, "Watch a short video to unlock this level now."),
            button("WatchVideoButton", [0, 190], [500, 130], GREEN, "\u25B6 WATCH VIDEO",
                   calls((ul, ul, "CheckInternetAndShowAd")), label_size=44),
            button("CloseUnlockButton", [0, 60], [300, 100], GREY, "NO THANKS",
                   calls((ul, ul, "ClosePopup")), label_size=38)]))

# ---- sound and rating: for now a title, a line and a close button ----
for name, head, line, bname in (("SoundPopup", "SOUND", "Music and sound settings are coming soon.", "CloseSoundButton"),
                                ("RatePopup", "RATE ZORBLY", "Enjoying the game? Rating it is coming soon.", "CloseRateButton")):
    write(name, {"type": ip, "anim": {"ref": "./Background", "component": "Animation"}, "background": {"ref": "./Background"},
                 "title": {"ref": "./Background/Card/Title", "component": "Text"},
                 "info": {"ref": "./Background/Card/Info", "component": "Text"},
                 "okText": {"ref": "./Background/Card/%s/Label" % bname, "component": "Text"},
                 "onBtn": {"ref": "./Background/Card/%s" % bname, "component": "Button"}},
          popup(name, [600, 480], [title(s=head), info(-170, 120, line),
                button(bname, [0, 60], [340, 120], GREY, "CLOSE",
                       calls((name, ip, "PlaySound"), (name, ip, "OnOkBtn")), label_size=46)]))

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
