#!/usr/bin/env python3
"""Writes the character page's prefab (assets/prefabs/pages/CharacterSelectPage.json): a navy page
with the back button, the title and the coins at the top, the all / owned switch, the carousel
strip with the big animated ball over its middle cell, the arrows around the name and
"position/count", the hint, and the play button (or the locked plate). Run it after changing the
look here; the prefab is what the game reads."""
import json, os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "prefabs", "pages",
                   "CharacterSelectPage.json")
PAGE = "/CharacterSelectPage"
WHITE, NAVY, DEEP, PLATE = "#FFFFFFFF", "#24324AFF", "#1A2438FF", "#2E3E5CFF"
GREEN, ORANGE, BLUE, MUTED, SHADE = "#2FBF71FF", "#FF8A1FFF", "#3D8BFFFF", "#AFC3E0FF", "#1B2538E6"


def box(name, at, size, pos=(0, 0), pivot=None, comps=(), kids=(), active=None, stretch_to=None):
    """An object laid out at anchor `at` (or stretched over anchors `stretch_to`)."""
    amin, amax = (list(at), list(at)) if stretch_to is None else (list(at), list(stretch_to))
    o = {"name": name,
         "transform": {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax,
                       "pivot": list(pivot or (0.5, 0.5)), "anchoredPosition": list(pos), "sizeDelta": list(size)},
         "components": list(comps), "children": list(kids)}
    if active is not None:
        o["active"] = active
    return o


def full(name, comps=(), kids=(), active=None):
    return box(name, (0, 0), (0, 0), comps=comps, kids=kids, active=active, stretch_to=(1, 1))


def img(color, sprite=None, sliced=False, hit=False):
    c = {"type": "Image", "color": color, "raycastTarget": hit}
    if sprite:
        c["sprite"] = sprite
        if sliced:
            c["imageType"] = "Sliced"
    return c


def label(s, size, color=WHITE, bold=True, align="MiddleCenter", drop=True):
    out = [{"type": "Text", "text": s, "fontSize": size, "bold": bold, "color": color, "alignment": align, "wrap": True}]
    if drop:
        out.append({"type": "Shadow", "effectColor": SHADE, "effectDistance": [0, -4]})
    return out


def press(method, arg=None):
    call = {"target": {"ref": PAGE, "component": "CharacterSelectPage"}, "method": method}
    if arg is not None:
        call["arg"] = arg
    return {"type": "Button", "onClick": [call],
            "colors": {"normalColor": WHITE, "pressedColor": "#D9D9D9FF", "disabledColor": "#C8C8C880"}}


def ref(path, comp=None):
    r = {"ref": path}
    if comp:
        r["component"] = comp
    return r


def pop(name, length, peak):
    keys = [[0, 0.55], [length * 0.6, peak], [length, 1.0]]
    return {"name": name, "length": length, "wrapMode": "Once",
            "curves": [{"path": "", "property": "scale.x", "keys": keys},
                       {"path": "", "property": "scale.y", "keys": keys}]}


# ---- the top: back, title, coins, filter switch ----
back = box("BackButton", (0, 1), (110, 110), (30, -40), (0, 1),
           [img(PLATE, "ui/rounded", True, True), {"type": "Shadow", "effectColor": "#0000004D", "effectDistance": [0, -8]},
            press("OnHomePage")],
           [box("Icon", (0.5, 0.5), (110, 110), (-4, 4), comps=label("\u25C0", 52, drop=False))])
title = box("Title", (0.5, 1), (300, 110), (0, -40), (0.5, 1), label("BALLS", 68))
coins = box("CoinsPill", (1, 1), (190, 84), (-30, -53), (1, 1), [img("#0F1828B3", "ui/pill", True)],
            [box("CoinIcon", (0, 0.5), (58, 58), (14, 0), (0, 0.5), [img(WHITE, "ui/coin")]),
             box("Coins", (0, 0), (-86, 0), (34, 0), stretch_to=(1, 1), comps=label("0", 42))])


def segment(name, x, caption, icon):
    kids = [box("Caption", (0, 0), (0, 0), (22 if icon else 0, 0), stretch_to=(1, 1), comps=label(caption, 32, drop=False))]
    if icon:
        kids.insert(0, box("Lock", (0, 0.5), (30, 36), (26, 2), (0, 0.5), [img(WHITE, "ui/lock")]))
    return box(name, (0.5, 0.5), (216, 72), (x, 0), comps=[img(ORANGE, "ui/pill", True)], kids=kids)


filt = box("FilterButton", (0.5, 1), (460, 92), (0, -180), (0.5, 1),
           [img("#0F1828B3", "ui/pill", True, True), press("OnFilterButton")],
           [segment("All", -112, "ALL", False), segment("Owned", 112, "OWNED", True)])

# ---- the carousel ----
cell = box("CharacterCell", (0.5, 0.5), (220, 220),
           comps=[{"type": "UICharacter", "img": ref("./Ball", "Image"), "bgImg": ref("./Plate", "Image"),
                   "lockedFace": ref("./Lock")}],
           kids=[box("Plate", (0.5, 0.5), (196, 196), comps=[img(PLATE, "ui/circle")]),
                 box("Ball", (0.5, 0.5), (150, 150), comps=[img(WHITE)]),
                 box("Lock", (0.5, 0.5), (52, 62), (62, -62), comps=[img(WHITE, "ui/lock")])],
           active=False)
strip = box("Strip", (0.5, 0.5), (220, 220), (-110, 0), (0, 0.5),
            [{"type": "HorizontalLayoutGroup", "spacing": 24, "childAlignment": "MiddleLeft",
              "childForceExpandWidth": False, "childForceExpandHeight": False}])
viewport = box("Carousel", (0, 0.5), (0, 300), stretch_to=(1, 0.5), comps=[{"type": "RectMask2D"}], kids=[strip])

select_clip = pop("SelectCharacterAnim", 0.32, 1.12)
breathe = {"name": "Breathe", "length": 2.4, "wrapMode": "Loop",
           "curves": [{"path": "", "property": "scale.x", "keys": [[0, 1.0], [1.2, 1.04], [2.4, 1.0]]},
                      {"path": "", "property": "scale.y", "keys": [[0, 1.0], [1.2, 1.04], [2.4, 1.0]]}]}
controller = {"states": [{"name": "SelectCharacterAnim", "clip": select_clip, "loop": False, "next": "Idle"},
                         {"name": "Idle", "clip": breathe, "loop": True}],
              "default": "Idle"}
big = box("BigBall", (0.5, 0.5), (250, 250),
          comps=[img(WHITE, "char/Default"), {"type": "Animator", "runtimeAnimatorController": controller}])
stage = box("Stage", (0.5, 0.5), (750, 420), (0, 150), kids=[
    box("Rays", (0.5, 0.5), (520, 520), comps=[img("#FFFFFF14", "ui/star"),
        {"type": "UICharEnterAnim", "speed": 14, "left": ref("../GlowLeft"), "right": ref("../GlowRight")}]),
    box("GlowLeft", (0.5, 0.5), (300, 300), (-420, 0), comps=[img("#3D8BFF55", "ui/soft_dot")]),
    box("GlowRight", (0.5, 0.5), (300, 300), (420, 0), comps=[img("#FF8A1F44", "ui/soft_dot")]),
    viewport, big,
    box("BigLock", (0.5, 0.5), (96, 112), (0, 0), comps=[img(WHITE, "ui/lock")], active=False),
])

# ---- name, position, arrows, hint, play ----
arrow = lambda name, x, glyph, sign: box(
    name, (0.5, 0.5), (112, 112), (x, -150),
    comps=[img(BLUE, "ui/circle", hit=True), {"type": "Shadow", "effectColor": "#0000004D", "effectDistance": [0, -6]},
           press("OnSwitchChar", sign)],
    kids=[box("Icon", (0.5, 0.5), (112, 112), (3 if sign > 0 else -3, 3), comps=label(glyph, 48, drop=False))])
info = [
    box("CharacterName", (0.5, 0.5), (440, 90), (0, -130), comps=label("", 60)),
    box("CharacterIndex", (0.5, 0.5), (440, 56), (0, -196), comps=label("", 38, MUTED, drop=False)),
    arrow("PreviousCharacterButton", -290, "\u25C0", -1),
    arrow("NextCharacterButton", 290, "\u25B6", 1),
    box("CharacterHint", (0.5, 0), (690, 60), (0, 320), (0.5, 0), label("", 30, MUTED, drop=False)),
]
play = box("SelectCharacterButton", (0.5, 0), (440, 140), (0, 140), (0.5, 0),
           [img(GREEN, "ui/rounded", True, True), {"type": "Shadow", "effectColor": "#0000004D", "effectDistance": [0, -10]},
            press("OnPlayBtn")],
           [box("Label", (0, 0), (0, 0), stretch_to=(1, 1), comps=label("PLAY", 64))])
# Shown together for a character the player does not own: a lock over the big ball and a plate
# in place of PLAY.
locked = box("LockedPlate", (0.5, 0), (440, 140), (0, 140), (0.5, 0), [img("#3A4A66FF", "ui/rounded", True)],
             [box("Lock", (0, 0.5), (46, 54), (70, 2), (0, 0.5), [img(MUTED, "ui/lock")]),
              box("Label", (0, 0), (-60, 0), (40, 0), stretch_to=(1, 1), comps=label("LOCKED", 56, MUTED, drop=False))],
             active=False)

content = full("Content", [img(NAVY, hit=True)], [
    box("Backdrop", (0, 0), (0, 0), stretch_to=(1, 1), comps=[img(DEEP, "ui/soft_dot")]),
    back, title, coins, filt, stage, *info, play, locked, cell,
], active=False)

root = full("CharacterSelectPage", [{
    "type": "CharacterSelectPage",
    "container": ref("./Content"),
    "characterContainer": ref("./Content/Stage/Carousel/Strip"),
    "charPref": ref("./Content/CharacterCell", "UICharacter"),
    "starsAmount": ref("./Content/CoinsPill/Coins", "Text"),
    "characterName": ref("./Content/CharacterName", "Text"),
    "characterIndexText": ref("./Content/CharacterIndex", "Text"),
    "animBall": ref("./Content/Stage/BigBall", "Image"),
    "ballsAnimator": ref("./Content/Stage/BigBall", "Animator"),
    "playBtn": ref("./Content/SelectCharacterButton", "Button"),
    "lockImageGO": ref("./Content/FilterButton/Owned", "Image"),
    "allImageGO": ref("./Content/FilterButton/All", "Image"),
    "lockImage": {"sprite": "ui/pill"},
    "lockOFFImage": {"sprite": "ui/pill_outline"},
    "allImage": {"sprite": "ui/pill"},
    "allOFFImage": {"sprite": "ui/pill_outline"},
    "lockedFace": [ref("./Content/Stage/BigLock"), ref("./Content/LockedPlate")],
    "characterHint": ref("./Content/CharacterHint", "Text"),
}], [content])

with open(OUT, "w") as f:
    json.dump(root, f, indent=1)
    f.write("\n")
print("wrote", os.path.relpath(OUT))
