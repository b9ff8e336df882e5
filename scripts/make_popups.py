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

# ---- sound: music and effects switches, the track row, the way to the privacy notice ----
sp = "SoundPopup"
SP = sp + "/Background/Card"

def slash():
    """The bar across an icon that is switched off."""
    return node("Slash", dict(rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [150, 16]), rotation=-45),
                [image("#E5484DFF", "ui/pill")])

def note_icon(color):
    return [node("Glyph", stretch(), [text("\u266B", 84, "#FFFFFFFF", bold=True)])]

def speaker_icon(color):
    return [node("Body", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [-32, 0], [24, 30]), [image("#FFFFFFFF")]),
            node("Cone", dict(rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [-6, 0], [40, 66]), rotation=180),
                 [image("#FFFFFFFF", "ui/triangle", sliced=False)]),
            node("Waves", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [34, 2], [40, 80]), [text(")", 56, "#FFFFFFFF", bold=True)])]

def switch(bname, x, caption, method, icon, on_color):
    on = node(caption.title() + "On", stretch(), [image(on_color, "ui/circle", sliced=False), shadow()], icon(on_color))
    off = node(caption.title() + "Off", stretch(), [image("#B8C0CCFF", "ui/circle", sliced=False)],
               icon("#B8C0CCFF") + [slash()], active=False)
    return node(bname, rt([0.5, 1], [0.5, 1], [0.5, 1], [x, -150], [170, 170]),
                [image("#FFFFFF00", "ui/circle", raycast=True, sliced=False),
                 {"type": "Button", "onClick": calls((sp, sp, method)),
                  "colors": {"normalColor": "#FFFFFFFF", "pressedColor": "#D9D9D9FF", "disabledColor": "#C8C8C880"}}],
                [on, off, node("Caption", rt([0.5, 0], [0.5, 0], [0.5, 1], [0, -14], [240, 50]), [text(caption, 32, NAVY, bold=True)])])

TRACKS = 2  # one toggle per track of the audio manager's music list
tracks = []
for i in range(TRACKS):
    tname = "Track%dToggle" % (i + 1)
    x = (i - (TRACKS - 1) / 2) * 250
    tracks.append(node(tname, rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [x, 0], [230, 96]),
                       [image("#E8ECF2FF", "ui/pill", raycast=True),
                        {"type": "Toggle", "isOn": i == 0, "graphic": {"ref": "./Selected", "component": "Image"},
                         "group": {"ref": "/%s/Tracks" % SP, "component": "ToggleGroup"},
                         "onValueChanged": [{"target": {"ref": "/%s/Tracks/%s" % (SP, tname), "component": "SpinToggle"},
                                             "method": "OnStateChange", "arg": i}],
                         "colors": {"normalColor": "#FFFFFFFF", "pressedColor": "#D9D9D9FF", "disabledColor": "#C8C8C880"}},
                        {"type": "SpinToggle", "label": {"ref": "./Label", "component": "Text"},
                         "toggleRef": {"ref": ".", "component": "Toggle"}}],
                       [node("Selected", stretch(), [image(BLUE, "ui/pill"), shadow()]),
                        node("Label", stretch(), [text("TRACK %d" % (i + 1), 36, "#FFFFFFFF", bold=True)])]))
track_row = node("Tracks", rt([0.5, 1], [0.5, 1], [0.5, 0.5], [0, -520], [560, 100]), [{"type": "ToggleGroup"}], tracks)
debug = node("DebugSounds", rt([0.5, 0], [0.5, 0], [0.5, 0], [0, 300], [300, 70]),
             [image("#E8ECF2FF", "ui/rounded_small", raycast=True),
              {"type": "InputField", "textComponent": {"ref": "./Text", "component": "Text"},
               "placeholder": {"ref": "./Placeholder", "component": "Text"}, "contentType": "IntegerNumber", "characterLimit": 3,
               "onEndEdit": [{"target": {"ref": "/" + sp, "component": sp}, "method": "OnDebugSoundChanged"}]}],
             [node("Placeholder", stretch(), [text("sound set", 28, "#9AA3B2FF")]),
              node("Text", stretch(), [text("", 30, NAVY)])], active=False)
write(sp, {"type": sp, "anim": {"ref": "./Background", "component": "Animation"}, "background": {"ref": "./Background"},
           "selectedColor": "#FFFFFFFF", "deselectedColor": "#3A4A66FF",
           "musicOn": {"ref": "./Background/Card/MusicToggle/MusicOn"},
           "musicOff": {"ref": "./Background/Card/MusicToggle/MusicOff"},
           "soundOn": {"ref": "./Background/Card/SoundToggle/SoundOn"},
           "soundOff": {"ref": "./Background/Card/SoundToggle/SoundOff"},
           "toggleList": [{"ref": "./Background/Card/Tracks/Track%dToggle" % (i + 1), "component": "SpinToggle"}
                          for i in range(TRACKS)],
           "inputField": {"ref": "./Background/Card/DebugSounds", "component": "InputField"}},
      popup(sp, [640, 900], [title(s="SOUND"),
            switch("MusicToggle", -140, "MUSIC", "OnMusicToggle", note_icon, PINK),
            switch("SoundToggle", 140, "SOUND", "OnSoundToggle", speaker_icon, ORANGE),
            node("TrackTitle", rt([0, 1], [1, 1], [0.5, 1], [0, -400], [-80, 60]), [text("MUSIC TRACK", 34, SUB, bold=True)]),
            track_row, debug,
            button("PrivacyButton", [0, 190], [420, 100], BLUE, "PRIVACY", calls((sp, sp, "OnPrivacyButton")), label_size=40),
            button("CloseSoundButton", [0, 60], [340, 110], GREY, "CLOSE", calls((sp, sp, "OnCloseButton")), label_size=44)]))

# ---- review: rate the game in the app market, coins when the player comes back ----
rp = "ReviewPopup"
reward = node("Reward", rt([0.5, 1], [0.5, 1], [0.5, 1], [0, -260], [300, 110]), [image(NAVY, "ui/pill")],
              [node("Coin", rt([0, 0.5], [0, 0.5], [0.5, 0.5], [60, 0], [70, 70]), [image(YELLOW, "ui/coin", sliced=False)]),
               node("Amount", rt([0, 0], [1, 1], [0.5, 0.5], [40, 0], [-100, 0]), [text("200", 60, "#FFFFFFFF", bold=True)])])
stars = [node("Star%d" % k, rt([0.5, 1], [0.5, 1], [0.5, 0.5], [(k - 2) * 90, -190], [76, 76]),
              [image(YELLOW, "ui/star", sliced=False)]) for k in range(5)]
write(rp, {"type": rp, "anim": {"ref": "./Background", "component": "Animation"}, "background": {"ref": "./Background"},
           "uiAmount": {"ref": "./Background/Card/Reward/Amount", "component": "Text"}, "linksConfig": "config/links"},
      popup(rp, [640, 820], [title(s="RATE ZORBLY")] + stars + [reward,
            info(-385, 110, "Enjoying the game? Rate it and get 200 coins!"),
            button("RateButton", [0, 180], [440, 130], GREEN, "\u2605 RATE", calls((rp, rp, "GoToReview")), label_size=50),
            button("CloseRateButton", [0, 60], [300, 100], GREY, "LATER", calls((rp, rp, "ClosePopup")), label_size=40)]))

# ---- privacy: the notice (assets/texts/privacy.txt) and the advert consent ----
pp = "PrivacyPopup"
notice = node("Notice", rt([0, 0], [1, 1], [0.5, 0.5], [0, 75], [-70, -470]), [image("#F2F4F8FF", "ui/rounded_small")],
              [node("PrivacyText", rt([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-40, -30]), [text("", 25, SUB, align="UpperLeft")])])
write(pp, {"type": pp, "anim": {"ref": "./Background", "component": "Animation"}, "background": {"ref": "./Background"},
           "privacyFile": "texts/privacy",
           "privacyText": {"ref": "./Background/Card/Notice/PrivacyText", "component": "Text"}},
      popup(pp, [660, 1120], [title(s="PRIVACY"), notice,
            button("EditConsentButton", [0, 180], [480, 110], BLUE, "ADVERT CHOICES", calls((pp, pp, "OnEditButton")), label_size=40),
            button("ClosePrivacyButton", [0, 55], [300, 100], GREY, "CLOSE", calls((pp, pp, "OnCloseButton")), label_size=40)],
            card_y=20))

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
