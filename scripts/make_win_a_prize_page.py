#!/usr/bin/env python3
"""Writes the win-a-prize page's prefab (assets/prefabs/pages/WinAPrizePage.json): a navy page with
the title and the coins at the top; before the draw a prize wheel of balls around a mystery ball,
the price and SPIN; after it "YOU WON", the prize's ball shuffling and landing with a pop, its
name, PLAY and BALLS; BACK at the bottom on both. It also holds the prize batches. Run it after
changing the look or the batches here; the prefab is what the game reads."""
import json, math, os

from ui_kit import image, node, shadow

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "prefabs", "pages", "WinAPrizePage.json")
PAGE = "/WinAPrizePage"
WHITE, INK, SUB = "#FFFFFFFF", "#1B2538E6", "#C9D4E8FF"
GREEN, BLUE, ORANGE, YELLOW, PINK, PURPLE = "#2FBF71FF", "#2F80EDFF", "#FF8A1FFF", "#FFC83DFF", "#FF5A7AFF", "#8B5CF6FF"
BUTTON_COLORS = {"normalColor": "#FFFFFFFF", "pressedColor": "#D9D9D9FF", "disabledColor": "#C8C8C880"}

# The prizes, one per batch in this order (places in the player manager's skin list; the VIP
# ball, 3, is everyone's already). After the last batch every locked ball can come up.
BATCHES = [[2, 4, 5, 6], [7, 8, 9], [10, 11, 12, 13], [14, 15, 16], [17, 18, 19, 20]]


def rt(anchor, pos, size, pivot=(0.5, 0.5), amax=None):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(amax or anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def fill():
    return rt((0, 0), (0, 0), (0, 0), amax=(1, 1))




def text(s, size, color=WHITE, bold=True, align="MiddleCenter"):
    return {"type": "Text", "text": s, "fontSize": size, "bold": bold, "color": color, "alignment": align, "wrap": True}






def ref(path, comp=None):
    r = {"ref": path}
    if comp:
        r["component"] = comp
    return r


def button(name, transform, color, label, method, label_size=48):
    return node(name, transform,
                [image(color, "ui/rounded", raycast=True), shadow(),
                 {"type": "Button", "onClick": [{"target": ref(PAGE, "WinAPrizePage"), "method": method}],
                  "colors": BUTTON_COLORS}],
                [node("Label", fill(), [text(label, label_size), shadow(INK, -4)])])


def scale(path, keys):
    return [{"path": path, "property": "scale.x", "keys": keys}, {"path": path, "property": "scale.y", "keys": keys}]


def burst(name, sprite, colour, size, speed, count, y):
    return node(name, rt((0.5, 0.5), (0, y), (10, 10)),
                [{"type": "ParticleSystem", "uiLayer": True, "sprite": sprite, "playOnAwake": False, "loop": False,
                  "duration": 0.15, "rateOverTime": count / 0.15, "maxParticles": count + 10, "shape": "Circle",
                  "shapeRadius": 80, "startLifetime": [0.8, 1.4], "startSpeed": speed, "startSize": size,
                  "startRotation": [0, 360], "startColor": colour, "gravityModifier": 60,
                  "colorOverLifetimeStart": "#FFFFFFFF", "colorOverLifetimeEnd": "#FFFFFF00",
                  "sizeOverLifetimeStart": 1.0, "sizeOverLifetimeEnd": 0.5}])


# ---- the top ----
def title(s):
    return node("Title", rt((0.5, 1), (0, -140), (700, 110), pivot=(0.5, 1)), [text(s, 80), shadow(INK, -6)])



coins = node("CoinsPill", rt((1, 1), (-30, -40), (230, 84), pivot=(1, 1)), [image("#0E1726B3", "ui/pill")],
             [node("CoinIcon", rt((0, 0.5), (14, 0), (58, 58), pivot=(0, 0.5)), [image(WHITE, "ui/coin", sliced=False)]),
              node("Coins", rt((0, 0), (36, 0), (-90, 0), amax=(1, 1)), [text("0", 44)])])

# ---- before the draw: the wheel ----
# Six balls around the rim (a few of the prizes to come), a mystery ball in the hub.
RIM = [2, 4, 5, 7, 8, 10]
WHEEL_COLOURS = ["char/Ch%d" % (i - 1) for i in RIM]
rim_balls = []
for k, sprite in enumerate(WHEEL_COLOURS):
    a = math.radians(90 + k * 60)
    rim_balls.append(node("Ball%d" % (k + 1), rt((0.5, 0.5), (round(190 * math.cos(a)), round(190 * math.sin(a))), (104, 104)),
                          [image(WHITE, sprite, sliced=False)]))
wheel_idle = {"name": "WheelIdle", "length": 12, "wrapMode": "Loop",
              "curves": [{"path": "Rim", "property": "rotation", "keys": [[0, 0], [12, -360]]}] +
                        scale("Hub", [[0, 1.0], [0.8, 1.06], [1.6, 1.0], [12, 1.0]])}
# SPIN: the wheel whirls and the hub swells before the page turns to the prize.
wheel_spin = {"name": "PrizeSpinAnimation", "length": 0.3, "wrapMode": "Once",
              "curves": [{"path": "Rim", "property": "rotation", "keys": [[0, 0], [0.3, -540]]}] +
                        scale("Hub", [[0, 1.0], [0.3, 1.35]]) + scale("Rim", [[0, 1.0], [0.3, 1.12]])}
wheel = node("Wheel", rt((0.5, 0.5), (0, 147), (500, 500)),
             [{"type": "Animator", "runtimeAnimatorController": {
                 "states": [{"name": "WheelIdle", "clip": wheel_idle, "loop": True},
                            {"name": "PrizeSpinAnimation", "clip": wheel_spin, "loop": False}],
                 "default": "WheelIdle"}}],
             [node("Glow", rt((0.5, 0.5), (0, 0), (620, 620)), [image("#FFE08A55", "ui/soft_dot", sliced=False)]),
              node("Disc", rt((0.5, 0.5), (0, 0), (480, 480)), [image("#0E1726CC", "ui/circle", sliced=False)]),
              node("RingOuter", rt((0.5, 0.5), (0, 0), (500, 500)), [image(YELLOW, "ui/ring", sliced=False)]),
              node("Rim", rt((0.5, 0.5), (0, 0), (500, 500)), [], rim_balls),
              node("Hub", rt((0.5, 0.5), (0, 0), (180, 180)), [image(PURPLE, "ui/circle", sliced=False), shadow("#00000055", -10)],
                   [node("Mark", fill(), [text("?", 130), shadow(INK, -6)])])])
price = node("Price", rt((0.5, 0.5), (0, -238), (520, 96)), [image("#0E1726B3", "ui/pill")],
             [node("Caption", rt((0, 0), (34, 0), (-250, 0), pivot=(0, 0.5), amax=(1, 1)), [text("ONE SPIN", 36, SUB, align="MiddleLeft")]),
              node("CoinIcon", rt((1, 0.5), (-190, 0), (60, 60), pivot=(0, 0.5)), [image(WHITE, "ui/coin", sliced=False)]),
              node("Amount", rt((1, 0.5), (-120, 0), (110, 80), pivot=(0, 0.5)), [text("0", 48, YELLOW, align="MiddleLeft"), shadow(INK, -4)])])
first = node("FirstPage", fill(), [], [
    title("WIN A BALL"), wheel,
    node("Hint", rt((0.5, 0.5), (0, -148), (680, 60)), [text("SPIN TO WIN A NEW BALL!", 40, YELLOW), shadow(INK, -4)]),
    price])
spin = button("SpinButton", rt((0.5, 0.5), (0, -383), (440, 150)), GREEN, "SPIN", "OnButtonClick", label_size=76)
all_owned = node("AllOwnedNote", rt((0.5, 0.5), (0, -383), (680, 120)),
                 [text("YOU OWN EVERY BALL!", 48, YELLOW), shadow(INK, -4)], active=False)

# ---- after the draw: the prize ----
reveal = {"name": "PrizeReveal", "length": 0.45, "wrapMode": "Once",
          "curves": scale("Ball", [[0, 0.6], [0.25, 1.2], [0.45, 1.0]]) + scale("Glow", [[0, 0.4], [0.3, 1.25], [0.45, 1.1]])}
prize = node("Prize", rt((0.5, 0.5), (0, 137), (520, 520)),
             [{"type": "Animation", "playAutomatically": False, "clips": [reveal]}],
             [node("Glow", rt((0.5, 0.5), (0, 0), (580, 580)), [image("#FFE08AAA", "ui/soft_dot", sliced=False)]),
              node("Rays", rt((0.5, 0.5), (0, 0), (520, 520)),
                   [image("#FFFFFF22", "ui/star", sliced=False), {"type": "UICharEnterAnim", "speed": 20}]),
              node("Ball", rt((0.5, 0.5), (0, 0), (280, 280)), [image(WHITE, "char/Default", sliced=False)])])
name = node("CharacterName", rt((0.5, 0.5), (0, -183), (680, 90)), [text("", 64), shadow(INK, -6)])
play = button("ContinueButton", rt((0.5, 0.5), (0, -383), (440, 150)), GREEN, "PLAY", "OnContinue", label_size=76)
balls = button("CharactersButton", rt((0.5, 0), (150, 60), (260, 110)), ORANGE, "BALLS", "OnStorePage")
second = node("SecondPage", fill(), [], [
    title("YOU WON!"),
    prize, name, play, balls], active=False)

back = button("BackButton", rt((0.5, 0), (-150, 60), (260, 110)), BLUE, "BACK", "GoBack")

comp = {"type": "WinAPrizePage", "container": ref("./Content"),
        "coinsToUnlockText": ref("./Content/FirstPage/Price/Amount", "Text"),
        "firstPage": ref("./Content/FirstPage"), "secondPage": ref("./Content/SecondPage"),
        "headerCoin": ref("./Content/CoinsPill/Coins", "Text"),
        "leftAnimBall": ref("./Content/SecondPage/Prize/Ball", "Image"),
        "characterName": ref("./Content/SecondPage/CharacterName", "Text"),
        "anim": ref("./Content/FirstPage/Wheel", "Animator"),
        "openePrizeAnim": ref("./Content/SecondPage/Prize", "Animation"),
        "giftParticle": [ref("./Content/Stars", "ParticleSystem"), ref("./Content/Confetti", "ParticleSystem")],
        "openAnimationDelay": 0.3,
        "winButton": ref("./Content/SpinButton"),
        "batches": [{"characters": b} for b in BATCHES],
        "shuffleSeconds": 1.2,
        "afterReveal": [ref("./Content/SecondPage/CharacterName"), ref("./Content/SecondPage/ContinueButton"),
                        ref("./Content/SecondPage/CharactersButton")],
        "allOwnedNote": ref("./Content/AllOwnedNote")}
content = node("Content", fill(), [image("#18233AFA", raycast=True)], [
    coins, first, second, spin, all_owned, back,
    burst("Stars", "ui/star", YELLOW, [34, 64], [500, 1100], 40, 137),
    burst("Confetti", "ui/rounded_small", PINK, [20, 36], [400, 1000], 60, 137)], active=False)
root = node("WinAPrizePage", fill(), [comp], [content])

with open(OUT, "w") as f:
    json.dump(root, f, indent=1, ensure_ascii=False)
    f.write("\n")
print("wrote", os.path.relpath(OUT))
