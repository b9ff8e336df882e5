#!/usr/bin/env python3
"""Writes the level-list page and the win page (assets/prefabs/pages/LevelSelectorPage.json and
WinPage.json): the two scrollable lists of level selectors, each with its play, lock and done
faces, and the page after a won level. Run it after changing the look here; the prefabs are what
the game reads."""
import os
from ui_kit import *  # noqa: F401,F403 (the helpers and the palette)

PAGES = os.path.join(ASSETS, "prefabs", "pages")
WHITE, SLATE, DIM = "#FFFFFFFF", "#3A4A66FF", "#8C9AB3FF"
TEXT_SHADOW = {"type": "Shadow", "effectColor": "#1B2538E6", "effectDistance": [0, -6]}

def ref(path, comp=None):
    r = {"ref": path}
    if comp: r["component"] = comp
    return r

def label(name, anchor, pos, size, s, font, color=WHITE, bold=True, pivot=(0.5, 0.5), align="MiddleCenter", extra=()):
    return node(name, rt(list(anchor), list(anchor), list(pivot), pos, size),
                [text(s, font, color, bold=bold, align=align)] + list(extra))

def round_button(name, x, color, glyph, caption, target, method):
    return node(name, rt([0.5, 0], [0.5, 0], [0.5, 0], [x, 190], [132, 132]),
                [image(color, "ui/rounded", raycast=True), shadow(),
                 {"type": "Button", "onClick": [{"target": target, "method": method}],
                  "colors": {"normalColor": "#FFFFFFFF", "pressedColor": "#D9D9D9FF", "disabledColor": "#C8C8C880"}}],
                [label("Icon", [0.5, 0.5], [0, 0], [100, 100], glyph, 64),
                 node("Caption", rt([0.5, 0], [0.5, 0], [0.5, 1], [0, -12], [220, 40]),
                      [text(caption, 28, WHITE, bold=True), {"type": "Shadow", "effectColor": "#1B2538E6", "effectDistance": [0, -4]}])])

def scale_curves(path, keys):
    return [{"path": path, "property": "scale.x", "keys": keys}, {"path": path, "property": "scale.y", "keys": keys}]

# ---------------------------------------------------------------------------------------------
# The level list
# ---------------------------------------------------------------------------------------------
LS = "LevelSelectorPage"
COLS, TILE, GAP, PITCH = 5, 116, 20, 140
GRID_W = COLS * TILE + (COLS - 1) * GAP

def selector(kind, name, number, level_file, next_name, list_path, face):
    me = list_path + "/" + name
    def click(method):
        return {"type": "Button", "onClick": [{"target": ref(me, kind), "method": method}],
                "colors": {"normalColor": "#FFFFFFFF", "pressedColor": "#D9D9D9FF", "disabledColor": "#C8C8C880"}}
    play = node("PlayButton", stretch(), [image(face, "ui/rounded", raycast=True), shadow(), click("OnPlay")],
                [label("Number", [0.5, 0.5], [0, 2], [TILE, TILE], str(number), 54,
                       extra=[{"type": "Shadow", "effectColor": "#1B253880", "effectDistance": [0, -4]}])], active=False)
    unlockable = lock_picture("Unlockable", [0, 12], 64, ORANGE, active=False)
    unlockable["children"].append(
        node("Play", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [26, -22], [34, 34]), [image(GREEN, "ui/circle", sliced=False)],
             [label("Glyph", [0.5, 0.5], [1, 0], [34, 34], "\u25B6", 18)]))
    lock = node("LockButton", stretch(), [image(SLATE, "ui/rounded", raycast=True), shadow(), click("OnLockButton")],
                [lock_picture("Lock", [0, 12], 64, DIM), unlockable,
                 label("Number", [0.5, 0], [0, 8], [TILE, 34], str(number), 26, color=DIM, pivot=(0.5, 0))])
    done = node("Done", rt([1, 1], [1, 1], [0.5, 0.5], [-8, -8], [46, 46]), [image(GREEN, "ui/circle", sliced=False), shadow(dy=-3)],
                [label("Tick", [0.5, 0.5], [0, 0], [46, 46], "\u2713", 34)], active=False)
    col, row = (number - 1) % COLS, (number - 1) // COLS
    x = col * (TILE + GAP) + TILE / 2 - GRID_W / 2
    y = -(row * PITCH) - TILE / 2
    comp = {"type": kind, "level": level_file, "world": "Normal", "PlayerVisual": "OneBall", "playerType": "Default01",
            "continueThreshold": 3, "topToBottom": True,
            "uiLockedGO": ref("./LockButton"), "uiUnlockedGO": ref("./PlayButton"), "uiLevelDoneGO": ref("./Done"),
            "uiLockImage": ref("./LockButton/Lock"), "uiUnlockableImage": ref("./LockButton/Unlockable")}
    if next_name: comp["unlockLevel"] = ref(list_path + "/" + next_name, kind)
    anim = {"type": "Animation", "playAutomatically": False, "clips": [
        {"name": "UnlockAnimation", "length": 0.35, "wrapMode": "Once",
         "curves": scale_curves("", [[0, 0.6], [0.22, 1.12], [0.35, 1.0]])},
        {"name": "UnlockedLevelAnimation", "length": 1.0, "wrapMode": "Loop",
         "curves": scale_curves("", [[0, 1.0], [0.5, 1.09], [1.0, 1.0]])}]}
    return node(name, rt([0.5, 1], [0.5, 1], [0.5, 0.5], [x, y], [TILE, TILE]), [comp, anim], [play, lock, done])

def level_list(name, kind, prefix, count, y, list_root, face):
    rows = (count + COLS - 1) // COLS
    path = list_root + "/" + name
    names = ["%s%02d" % (prefix, i) for i in range(1, count + 1)]
    kids = [selector(kind, names[i], i + 1, names[i], names[i + 1] if i + 1 < count else None, path, face)
            for i in range(count)]
    return node(name, rt([0.5, 1], [0.5, 1], [0.5, 1], [0, y], [GRID_W, rows * PITCH]), [], kids), rows * PITCH

def header(name, y, s, color):
    bar = node("Bar", rt([0, 0.5], [0, 0.5], [0, 0.5], [0, 0], [10, 44]), [image(color, "ui/pill")])
    return node(name, rt([0.5, 1], [0.5, 1], [0.5, 1], [0, y], [GRID_W, 70]), [],
                [bar, label("Label", [0, 0.5], [26, 0], [GRID_W - 26, 70], s, 40, pivot=(0, 0.5), align="MiddleLeft")])

LIST_ROOT = "/%s/Content/Scroll/List" % LS
y = -10
std_head = header("StandardHeader", y, "LEVELS 1 \u2013 30", BLUE); y -= 90
std, h = level_list("StandardLevels", "LevelSelectorStandard", "Level", 30, y, LIST_ROOT, BLUE); y -= h + 30
ext_head = header("ExtremeHeader", y, "EXTREME", PINK); y -= 90
ext, h = level_list("ExtremeLevels", "LevelSelectorExtreme", "Extreme", 10, y, LIST_ROOT, "#E0456BFF"); y -= h + 20
content_h = -y

lst = node("List", rt([0, 1], [1, 1], [0.5, 1], [0, 0], [0, content_h]), [], [std_head, std, ext_head, ext])
scroll = node("Scroll", rt([0, 0], [1, 1], [0.5, 0.5], [0, -150], [-40, -380]),
              [image("#FFFFFF00", raycast=True), {"type": "RectMask2D"},
               {"type": "ScrollRect", "content": ref("./List", "RectTransform"), "horizontal": False, "vertical": True,
                "movementType": "Elastic"}], [lst])

bar_w = 370
progress = node("Progress", rt([0.5, 1], [0.5, 1], [0.5, 1], [0, -190], [660, 110]),
                [image("#FFFFFF1F", "ui/pill")],
                [label("Caption", [0, 0.5], [34, 0], [120, 60], "DONE", 32, pivot=(0, 0.5), align="MiddleLeft"),
                 node("Track", rt([0, 0.5], [0, 0.5], [0, 0.5], [160, 0], [bar_w, 34]), [image("#0E1726B3", "ui/pill")],
                      [node("Fill", stretch(), [dict(image(GREEN, "ui/pill"), fillMethod="Horizontal", fillOrigin=0, fillAmount=0)])]),
                 label("Percentage", [1, 0.5], [-30, 0], [110, 60], "0%", 40, pivot=(1, 0.5), align="MiddleRight")])

back = node("BackButton", rt([0, 1], [0, 1], [0, 1], [30, -40], [110, 110]),
            [image(BLUE, "ui/rounded", raycast=True), shadow(),
             {"type": "Button", "onClick": [{"target": ref("/" + LS, LS), "method": "HomePage"}],
              "colors": {"normalColor": "#FFFFFFFF", "pressedColor": "#D9D9D9FF", "disabledColor": "#C8C8C880"}}],
            [label("Icon", [0.5, 0.5], [-3, 0], [100, 100], "\u25C0", 48)])

content = node("Content", stretch(), [image("#1E2B44FF", raycast=True)],
               [label("Title", [0.5, 1], [0, -55], [420, 100], "LEVELS", 76, pivot=(0.5, 1), extra=[dict(TEXT_SHADOW)]),
                back, progress, scroll], active=False)
page = node(LS, stretch(), [{"type": LS, "container": ref("./Content"),
                             "standardLevels": ref("./Content/Scroll/List/StandardLevels"),
                             "extremeLevels": ref("./Content/Scroll/List/ExtremeLevels"),
                             "percentageSprite": ref("./Content/Progress/Track/Fill", "Image"),
                             "percentageText": ref("./Content/Progress/Percentage", "Text"),
                             "layout": ref("./Content/Scroll/List")}], [content])

# ---------------------------------------------------------------------------------------------
# The win page
# ---------------------------------------------------------------------------------------------
WP = "WinPage"
me = ref("/" + WP, WP)
stars = node("Stars", rt([0.5, 1], [0.5, 1], [0.5, 1], [0, -260], [520, 170]), [],
             [node("Star%d" % i, rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [x, yy], [s, s]),
                   [image(YELLOW, "ui/star", sliced=False), shadow(dy=-6)])
              for i, (x, yy, s) in enumerate([(-170, -20, 120), (0, 10, 160), (170, -20, 120)], 1)])
coins = node("CoinsCard", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 80], [560, 240]),
             [image(WHITE, "ui/rounded"), shadow("#00000066", -14)],
             [label("Caption", [0.5, 1], [0, -30], [500, 50], "COINS", 36, color=SUB, pivot=(0.5, 1)),
              node("CoinIcon", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [-170, -25], [96, 96]), [image(WHITE, "ui/coin", sliced=False)]),
              node("Coins", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [50, -25], [340, 140]),
                   [text("0", 110, NAVY, bold=True), {"type": "ScoreAnimation", "scoreText": ref(".", "Text")}])])
next_button = node("NextButton", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -255], [460, 130]),
                   [image(GREEN, "ui/rounded", raycast=True), shadow(),
                    {"type": "Button", "onClick": [{"target": me, "method": "OnRefreshButton"}],
                     "colors": {"normalColor": "#FFFFFFFF", "pressedColor": "#D9D9D9FF", "disabledColor": "#C8C8C880"}}],
                   [label("Label", [0.5, 0.5], [-24, 0], [300, 120], "NEXT", 64, extra=[dict(TEXT_SHADOW)]),
                    label("Icon", [0.5, 0.5], [130, 2], [80, 100], "\u25B6", 50)])
win_content = node("Content", stretch(), [image("#0E1726B3", raycast=True)],
                   [label("Title", [0.5, 1], [0, -90], [720, 100], "LEVEL COMPLETE!", 64, pivot=(0.5, 1), extra=[dict(TEXT_SHADOW)]),
                    label("LevelName", [0.5, 1], [0, -195], [600, 60], "LEVEL 1", 44, color="#FFE9A8FF", pivot=(0.5, 1),
                          extra=[{"type": "Shadow", "effectColor": "#1B2538E6", "effectDistance": [0, -4]}]),
                    stars, coins,
                    node("Offers", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -115], [600, 120])),
                    next_button,
                    round_button("HomeButton", -190, "#2F80EDFF", "\u2302", "HOME", me, "OnHomeButton"),
                    round_button("CharactersButton", 0, ORANGE, "\u2726", "BALLS", me, "OnStoreButton"),
                    round_button("SoundButton", 190, "#FF5C8AFF", "\u266A", "SOUND", me, "OnChangeSoundButton")],
                   active=False)
win = node(WP, stretch(), [{"type": WP, "container": ref("./Content"),
                            "uiCoins": ref("./Content/CoinsCard/Coins", "Text"),
                            "scoreAnim": ref("./Content/CoinsCard/Coins", "ScoreAnimation"),
                            "uiLevelName": ref("./Content/LevelName", "Text"),
                            "labels": []}], [win_content])

for root in (page, win):
    with open(os.path.join(PAGES, root["name"] + ".json"), "w") as f:
        json.dump(root, f, indent=1)
        f.write("\n")
print("wrote", LS, "and", WP, "to", os.path.normpath(PAGES))
