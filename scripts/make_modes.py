#!/usr/bin/env python3
"""Writes the game-modes prefabs: the modes page with its nine mode panels
(assets/prefabs/pages/GamemodsPage.json), a mode's level list (pages/ModLevelSelector.json),
the level tile it is filled with (selection/LevelSelectorMode.json) and the next-star popup
(popups/NextStarPopup.json). The modes, their level files and star limits are the MODES table
below. Run it after changing the look or the modes here; the prefabs are what the game reads."""
import json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_kit import NAVY, SUB, GREEN, GREY, BLUE, ORANGE, PURPLE, PINK, YELLOW, rt, stretch, node, shadow, lock_picture
from ui_kit import popup as popup_background

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "prefabs")
DEEP, SLATE, DIM, TEAL, RED, SKY = "#1E2B44FF", "#3A4A66FF", "#8C9AB3FF", "#14B8A6FF", "#EF4444FF", "#38BDF8FF"
WHITE, TRACK, STAR_OFF, LIME, FUCHSIA = "#FFFFFFFF", "#E3E8F0FF", "#D5DBE5FF", "#65A30DFF", "#C026D3FF"

# (player type, title, line under it, accent, glyph, (first, second, third star limits)).
# The limits follow what the built-in player scores on each endless course (docs/modes.md):
# the first star about a good run of it, the second a run better than nine in ten of its runs,
# the third about twice its best.
MODES = [
    ("Default01", "CLASSIC", "Bounce through the hoops", BLUE, "1", (10, 25, 50)),
    ("Default02", "CLASSIC II", "A second set of ten courses", PURPLE, "2", (10, 25, 50)),
    ("Default03", "CLASSIC III", "A third set of ten courses", PINK, "3", (10, 25, 50)),
    ("LimitPlayer", "TAP LIMIT", "Every tap counts: a budget of taps", ORANGE, "\u261d", (8, 20, 40)),
    ("ThreePointLimit", "LONG SHOT", "No points from inside the zone", TEAL, "\u25ce", (8, 20, 40)),
    ("TimePlayer", "TIME ATTACK", "Score before the clock runs out", RED, "\u25f7", (10, 20, 35)),
    ("WallToWall", "WALL TO WALL", "Each tap flies to the other wall", LIME, "\u21c4", (6, 15, 30)),
    ("HoldPlayer", "HOLD", "Hold to charge, let go to jump", FUCHSIA, "\u25bc", (6, 15, 30)),
    ("FlappyPlayer", "FLAPPY", "Tap to flap, keep the ball up", SKY, "\u27b6", (4, 10, 20)),
]


def stretch_less(top=0, bottom=0):
    # The parent's whole rect, less `top` units at the top and `bottom` at the bottom.
    return rt([0, 0], [1, 1], [0.5, 0.5], [0, (bottom - top) / 2], [0, -(top + bottom)])


def top_left(pos, size):
    return rt([0, 1], [0, 1], [0, 1], pos, size)


def top_right(pos, size):
    return rt([1, 1], [1, 1], [1, 1], pos, size)


def text(s, size, color, bold=False, align="MiddleCenter"):
    return {"type": "Text", "text": s, "fontSize": size, "bold": bold, "color": color, "alignment": align,
            "wrap": False}


def image(color, sprite=None, raycast=False, sliced=True, **extra):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
        if sliced:
            c["imageType"] = "Sliced"
    c.update(extra)
    return c


def ref(path, comp=None):
    r = {"ref": path}
    if comp:
        r["component"] = comp
    return r


def calls(*pairs):
    return [{"target": ref(path, comp), "method": m} for path, comp, m in pairs]


def button(name, transform, color, label, on_click, label_size=40, sprite="ui/rounded"):
    return node(name, transform,
                [image(color, sprite, raycast=True), shadow(),
                 {"type": "Button", "onClick": on_click,
                  "colors": {"normalColor": WHITE, "pressedColor": "#D9D9D9FF", "disabledColor": "#C8C8C880"}}],
                [node("Label", stretch(), [text(label, label_size, WHITE, bold=True)])])


def back_button(target, comp, method):
    return node("BackButton", top_left([30, -40], [110, 110]),
                [image(BLUE, "ui/rounded", raycast=True), shadow(),
                 {"type": "Button", "onClick": calls((target, comp, method)),
                  "colors": {"normalColor": WHITE, "pressedColor": "#D9D9D9FF", "disabledColor": "#C8C8C880"}}],
                [node("Icon", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [-3, 0], [100, 100]), [text("\u25c0", 48, WHITE, bold=True)])])


def star_row(name, lit, size, gap, active=None):
    """Three stars side by side, the first `lit` of them gold."""
    stars = []
    for i in range(3):
        x = (i - 1) * (size + gap)
        stars.append(node("Star%d" % (i + 1), rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [x, 0], [size, size]),
                          [image(YELLOW if i < lit else STAR_OFF, "ui/star", sliced=False)]))
    return node(name, stretch(), [], stars, active=active)


def pop_clip(name, length=0.45):
    keys = [[0, 0.3], [0.25, 1.15], [length, 1.0]]
    return {"name": name, "length": length, "wrapMode": "Once",
            "curves": [{"path": "", "property": "scale.x", "keys": keys},
                       {"path": "", "property": "scale.y", "keys": keys}]}


def write(folder, name, root):
    path = os.path.join(ROOT, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name + ".json"), "w") as f:
        json.dump(root, f, indent=1)
        f.write("\n")


def header(title, page, comp, method, subtitle=None):
    kids = [back_button("/" + page, comp, method),
            node("Title", rt([0, 1], [1, 1], [0.5, 1], [0, -44], [-300, 90]), [text(title, 54, WHITE, bold=True),
                                                                               shadow("#0B1220E6", -5)])]
    if subtitle is not None:
        kids.append(node("Subtitle", rt([0, 1], [1, 1], [0.5, 1], [0, -128], [-120, 44]),
                         [text(subtitle, 28, YELLOW, bold=True)]))
    return kids


def scroll(content_height, content_children, top):
    """A vertical scroll view under the header: viewport clipped, content anchored at the top."""
    content = node("Content", rt([0, 1], [1, 1], [0.5, 1], [0, 0], [0, content_height]), [], content_children)
    viewport = node("Viewport", stretch(), [{"type": "RectMask2D"}, image("#00000000", raycast=True)], [content])
    return node("Scroll", stretch_less(top=top),
                [{"type": "ScrollRect", "content": ref("./Viewport/Content"), "viewport": ref("./Viewport"),
                  "horizontal": False, "vertical": True, "movementType": "Elastic"}], [viewport])


# ---------------------------------------------------------------- the modes page ----------
PAGE = "GamemodsPage"
CARD_W, CARD_H, CARD_GAP, LIST_TOP = 690, 350, 26, 24
CONTENT = "/%s/Content/Scroll/Viewport/Content" % PAGE


# One panel template; the page places it once per mode with the mode's own values. The panel is
# the card: its buttons are its own children, so a script presses "ModeX/PlayEndlessButton".
PANEL = "ModePanel"


def panel_template():
    stars = node("Stars", top_right([-24, -32], [186, 62]), [],
                 [star_row("ZeroStar", 0, 54, 8), star_row("OneStar", 1, 54, 8, active=False),
                  star_row("TwoStars", 2, 54, 8, active=False), star_row("ThreeStars", 3, 54, 8, active=False)])
    max_badge = node("EndlessDone", top_right([-46, -100], [142, 36]), [image(YELLOW, "ui/pill")],
                     [node("Label", stretch(), [text("MAX", 24, NAVY, bold=True)])], active=False)
    icon = node("Icon", top_left([28, -30], [104, 104]), [image(BLUE, "ui/rounded")],
                [node("Glyph", stretch(), [text("1", 58, WHITE, bold=True)])])
    name_t = node("Name", top_left([152, -30], [320, 56]), [text("MODE", 34, NAVY, bold=True, align="MiddleLeft")])
    line_t = node("Line", top_left([152, -86], [330, 40]), [text("", 24, GREY, align="MiddleLeft")])
    # Levels done: "3" + " / 10", the bar under them.
    levels = node("Levels", top_left([28, -138], [330, 100]), [], [
        node("Caption", top_left([0, 0], [200, 30]), [text("LEVELS", 22, GREY, bold=True, align="MiddleLeft")]),
        node("Current", top_left([0, -28], [70, 48]), [text("0", 40, NAVY, bold=True, align="MiddleRight")]),
        node("Max", top_left([70, -28], [130, 48]), [text(" / 10", 30, SUB, bold=True, align="MiddleLeft")]),
        node("Done", top_left([196, -34], [134, 36]), [image(GREEN, "ui/pill")],
             [node("Label", stretch(), [text("ALL DONE", 20, WHITE, bold=True)])], active=False),
        node("Track", top_left([0, -84], [330, 18]), [image(TRACK, "ui/pill")],
             [node("Fill", stretch(), [image(BLUE, "ui/pill", sliced=False, fillAmount=0, imageType="Filled",
                                             fillMethod="Horizontal")])]),
    ])
    # Endless best and the next star: "12" + " | 25".
    endless = node("Endless", top_left([392, -138], [270, 100]), [], [
        node("Caption", top_left([0, 0], [270, 30]), [text("BEST  |  NEXT STAR", 22, GREY, bold=True,
                                                          align="MiddleLeft")]),
        node("Current", top_left([0, -28], [90, 48]), [text("0", 40, NAVY, bold=True, align="MiddleRight")]),
        node("Next", top_left([90, -28], [180, 48]), [text("", 30, SUB, bold=True, align="MiddleLeft")]),
    ])
    me = "/" + PANEL
    levels_btn = button("PlayLevelsButton", rt([0, 0], [0, 0], [0, 0], [28, 24], [305, 72]), BLUE, "LEVELS",
                        calls((me, "ModData", "OnPlayNormalMode")))
    endless_btn = button("PlayEndlessButton", rt([1, 0], [1, 0], [1, 0], [-28, 24], [305, 72]), GREEN,
                         "\u25b6 ENDLESS", calls((me, "ModData", "OnPlayEndlessMode")))
    comp = {"type": "ModData", "world": "Normal", "playerVisual": "OneBall",
            "uiLevelCurrent": ref("./Levels/Current", "Text"), "uiLevelMax": ref("./Levels/Max", "Text"),
            "progressBar": ref("./Levels/Track/Fill", "Image"), "modeFinished": ref("./Levels/Done"),
            "uiZeroStar": ref("./Stars/ZeroStar"), "uiFirstStar": ref("./Stars/OneStar"),
            "uiSecondStar": ref("./Stars/TwoStars"), "uiThirdStar": ref("./Stars/ThreeStars"),
            "endlessModeFinished": ref("./EndlessDone"),
            "uiEndlessCurrent": ref("./Endless/Current", "Text"), "uiEndlessNext": ref("./Endless/Next", "Text"),
            "topToBottom": True}
    return node(PANEL, rt([0.5, 1], [0.5, 1], [0.5, 1], [0, 0], [CARD_W, CARD_H]),
                [comp, image(WHITE, "ui/rounded"), shadow("#0000004D", -10)],
                [icon, name_t, line_t, stars, max_badge, levels, endless, levels_btn, endless_btn])


def panel(i, mode):
    ptype, title, line, accent, glyph, (s1, s2, s3) = mode
    color = lambda c: {"components": {"Image": {"color": c}}}
    words = lambda s: {"components": {"Text": {"text": s}}}
    y = -(LIST_TOP + i * (CARD_H + CARD_GAP))
    return {"prefab": "prefabs/selection/" + PANEL, "name": "Mode" + ptype,
            "transform": rt([0.5, 1], [0.5, 1], [0.5, 1], [0, y], [CARD_W, CARD_H]),
            "overrides": {
                "components": {"ModData": {
                    "playerType": ptype, "levels": ["%sLevel%02d" % (ptype, n) for n in range(1, 11)],
                    "endlessLevel": ptype + "Endless",
                    "firstStarLimit": s1, "secondStarLimit": s2, "thirdStarLimit": s3}},
                "children": {"Icon": color(accent), "Icon/Glyph": words(glyph), "Name": words(title), "Line": words(line),
                             "Levels/Track/Fill": color(accent), "PlayLevelsButton": color(accent),
                             "Endless/Next": words(" | %d" % s1)}}}


write("selection", PANEL, panel_template())
panels = [panel(i, m) for i, m in enumerate(MODES)]
content_h = LIST_TOP * 2 + len(MODES) * CARD_H + (len(MODES) - 1) * CARD_GAP
progress = node("Progress", rt([0.5, 1], [0.5, 1], [0.5, 1], [0, -186], [560, 44]), [], [
    node("Track", rt([0, 0.5], [0, 0.5], [0, 0.5], [0, 0], [440, 26]), [image("#FFFFFF33", "ui/pill")],
         [node("Fill", stretch(), [image(YELLOW, "ui/pill", sliced=False, fillAmount=0, imageType="Filled",
                                         fillMethod="Horizontal")])]),
    node("Percentage", rt([1, 0.5], [1, 0.5], [1, 0.5], [0, 0], [110, 44]),
         [text("0%", 36, WHITE, bold=True, align="MiddleRight")]),
])
page_content = node("Content", stretch(), [image(DEEP, raycast=True)],
                    header("GAME MODES", PAGE, PAGE, "GoHome", "MODE LEVELS DONE") + [progress, scroll(content_h, panels, 250)],
                    active=False)
write("pages", PAGE, node(PAGE, stretch(), [
    {"type": PAGE, "container": ref("./Content"),
     "modDataVect": [ref(CONTENT + "/Mode" + m[0], "ModData") for m in MODES],
     "percentageSprite": ref("./Content/Progress/Track/Fill", "Image"),
     "percentageText": ref("./Content/Progress/Percentage", "Text"), "percentageToHideModesLabel": 3}],
    [page_content]))

# ---------------------------------------------------------------- a level tile ------------
SEL = "LevelSelectorMode"
TILE = 190
pulse = [[0, 1.0], [0.5, 1.07], [1.0, 1.0]]
tile_clips = [pop_clip("UnlockAnim", 0.5),
              {"name": "UnlockedLevelAnimation", "length": 1.0, "wrapMode": "Loop",
               "curves": [{"path": "", "property": "scale.x", "keys": pulse},
                          {"path": "", "property": "scale.y", "keys": pulse}]}]
# The faces are the buttons themselves, so a script presses "Level03/PlayButton"; they look like
# the level-list page's tiles.
unlocked = button("PlayButton", stretch(), BLUE, "", calls(("/" + SEL, SEL, "OnPlay")))
unlocked["children"] = [node("Number", stretch(), [text("1", 80, WHITE, bold=True), shadow("#1B253880", -4)])]
unlockable = lock_picture("UnlockableImage", [0, 18], 96, ORANGE, active=False)
unlockable["children"].append(
    node("Play", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [38, -32], [48, 48]), [image(GREEN, "ui/circle", sliced=False)],
         [node("Glyph", stretch(), [text("\u25b6", 24, WHITE, bold=True)])]))
locked = button("LockButton", stretch(), SLATE, "", calls(("/" + SEL, SEL, "OnLockButton")))
locked["children"] = [lock_picture("LockImage", [0, 18], 96, DIM), unlockable,
                      node("Number", rt([0, 0], [1, 0], [0.5, 0], [0, 10], [0, 46]), [text("1", 36, DIM, bold=True)])]
locked["active"] = False
done = node("Done", top_right([10, 10], [64, 64]), [image(GREEN, "ui/circle", sliced=False), shadow(dy=-3)],
            [node("Check", stretch(), [text("\u2713", 44, WHITE, bold=True)])], active=False)
write("selection", SEL, node(SEL, top_left([0, 0], [TILE, TILE]), [
    {"type": SEL, "world": "Normal", "PlayerVisual": "OneBall", "playerType": "Default01", "continueThreshold": 0,
     "topToBottom": True,
     "uiLockedGO": ref("./LockButton"), "uiUnlockedGO": ref("./PlayButton"), "uiLevelDoneGO": ref("./Done"),
     "uiLockImage": ref("./LockButton/LockImage"), "uiUnlockableImage": ref("./LockButton/UnlockableImage"),
     "uiLevel": ref("./LockButton/Number", "Text"), "uiUnlockedLevel": ref("./PlayButton/Number", "Text"),
     "uiDone": ref("./Done")},
    {"type": "Animation", "playAutomatically": False, "clips": tile_clips}], [unlocked, locked, done]))

# ---------------------------------------------------------------- a mode's level list -----
LIST = "ModLevelSelector"
# The list's title is looked up by PlayerType value, whose order is not the panels' order.
PLAYER_TYPES = ["Default01", "Default02", "Default03", "TimePlayer", "LimitPlayer", "ThreePointLimit", "WallToWall",
                "HoldPlayer", "FlappyPlayer"]
TITLES = {m[0]: m[1] for m in MODES}
COLORS = {m[0]: m[3] for m in MODES}
list_content = node("Content", stretch(), [image(DEEP, raycast=True)],
                    header("LEVELS", LIST, "ModLevelSelectorPage", "OnHomePage", "CLASSIC") + [scroll(1000, [], 200)],
                    active=False)
write("pages", LIST, node(LIST, stretch(), [
    {"type": "ModLevelSelectorPage", "container": ref("./Content"),
     "uiLevelPrefab": {"prefab": "prefabs/selection/" + SEL, "component": SEL},
     "levelsContainer": ref("./Content/Scroll/Viewport/Content"),
     "uiModeName": ref("./Content/Subtitle", "Text"), "modeNames": [TITLES[t] for t in PLAYER_TYPES],
     "modeColors": [COLORS[t] for t in PLAYER_TYPES],
     "columns": 3, "cellSize": [TILE, TILE], "cellSpacing": [40, 40], "listPadding": 40}],
    [list_content]))

# ---------------------------------------------------------------- the next-star popup -----
POP = "NextStarPopup"
faces = node("Faces", rt([0.5, 1], [0.5, 1], [0.5, 1], [0, -150], [420, 130]), [], [])
for fname, lit in (("OneStar", 1), ("SecondStar", 2), ("ThridStar", 3)):
    face = star_row(fname, lit, 118, 14, active=False)
    face["components"].append({"type": "Animation", "playAutomatically": False, "clips": [pop_clip("StarPop")]})
    faces["children"].append(face)
all_stars = node("ThirdStarContainer", rt([0, 1], [1, 1], [0.5, 1], [0, -310], [-60, 60]),
                 [text("EVERY STAR EARNED!", 38, ORANGE, bold=True)], active=False)
next_text = node("NextScore", rt([0, 1], [1, 1], [0.5, 1], [0, -310], [-60, 60]),
                 [text("NEXT STAR AT SCORE 0", 36, SUB, bold=True)])
background = popup_background(POP, [620, 580], [
    node("Title", rt([0, 1], [1, 1], [0.5, 1], [0, -44], [-60, 90]), [text("NEW STAR!", 64, NAVY, bold=True)]),
    faces, all_stars, next_text,
    button("NextStarOkButton", rt([0.5, 0], [0.5, 0], [0.5, 0], [0, 56], [360, 120]), GREEN, "GREAT!",
           calls(("/" + POP, POP, "PlaySound"), ("/" + POP, POP, "ClosePopup")), label_size=52)])
faces_at = "./Background/Card/Faces/"
write("popups", POP, node(POP, stretch(), [
    {"type": POP, "anim": ref("./Background", "Animation"), "background": ref("./Background"),
     "nextScoreText": ref("./Background/Card/NextScore", "Text"),
     "oneStar": ref(faces_at + "OneStar"), "secondStar": ref(faces_at + "SecondStar"),
     "thridStar": ref(faces_at + "ThridStar"), "thirdStarContainer": ref("./Background/Card/ThirdStarContainer"),
     "firstStarAnimation": ref(faces_at + "OneStar", "Animation"),
     "secondStarAnimation": ref(faces_at + "SecondStar", "Animation"),
     "thirdStartAnimation": ref(faces_at + "ThridStar", "Animation")}], [background]))

print("wrote the modes page, the level list, the level tile and the next-star popup under",
      os.path.normpath(ROOT))
