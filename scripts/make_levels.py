#!/usr/bin/env python3
"""Writes the course files under assets/Levels/ from the layer templates' difficulty ratings.

    python3 scripts/make_levels.py [ASSETS_DIR]

Deterministic (fixed seeds); python3 standard library only. Re-run after changing the
template table below or the rules, and commit the files it writes. The level names are
documented in docs/course-content.md.
"""
import json
import os
import random
import sys

# Layer number -> (difficulty 0..10, baskets, deadly, note). Number n is
# assets/prefabs/layers/LayerNN.json and entry n of prefabs/world/LevelLoader.json.
TEMPLATES = {
    1: (0, 0, False, "clear start"),
    2: (1, 1, False, "centre basket"),
    3: (1, 1, False, "left basket"),
    4: (1, 1, False, "right basket"),
    5: (2, 2, False, "two baskets"),
    6: (2, 1, False, "ledges"),
    7: (2, 1, False, "trampoline"),
    8: (2, 1, False, "swinging chains"),
    9: (1, 1, False, "star arc"),
    10: (2, 1, False, "glass panes"),
    11: (3, 1, False, "basket turned left"),
    12: (3, 1, False, "basket turned right"),
    13: (0, 0, False, "finish"),
    14: (1, 1, False, "funnel"),
    15: (3, 1, True, "corner spikes"),
    16: (4, 2, True, "spiked block"),
    17: (4, 1, True, "sliding block"),
    18: (4, 1, True, "wall saw"),
    19: (4, 1, False, "button and gate"),
    20: (3, 1, False, "basket slides in"),
    21: (5, 1, True, "sweeper in the zone"),
    22: (5, 1, True, "saw comes in and sweeps"),
    23: (3, 1, False, "three-point zone"),
    24: (3, 2, False, "pit"),
    25: (5, 1, True, "vortex"),
    26: (6, 2, True, "spinner"),
    27: (5, 1, True, "spiked steps"),
    28: (6, 1, False, "upside-down basket"),
    29: (6, 1, True, "channel"),
    30: (6, 1, True, "two sliders"),
    31: (5, 2, False, "tilted pair"),
    32: (6, 1, True, "chains over spikes"),
    33: (6, 1, True, "two gates"),
    34: (7, 1, True, "saw pair"),
    35: (8, 1, True, "twin spinners"),
    36: (7, 1, True, "spiked funnel"),
    37: (7, 1, True, "saw lift"),
    38: (7, 1, True, "falling block"),
    39: (8, 1, True, "trampoline islands"),
    40: (9, 1, True, "gauntlet"),
    41: (8, 1, True, "vortex and spinner"),
    42: (8, 2, True, "sweeping saw"),
    43: (9, 1, True, "spiked walls"),
    44: (10, 1, True, "spinner and saws"),
}
START, FINISH = 1, 13
PLAYABLE = [n for n in sorted(TEMPLATES) if n not in (START, FINISH)]

# Mode name (the controller's name) -> (seed, hardest rating at level 1 and at level 10,
# middle layers at level 1 and at level 10, layers left out, layer to repeat every few layers).
MODES = {
    "Default01": (101, 2, 7, 5, 11, (), None),
    "Default02": (102, 2, 7, 5, 11, (), None),
    "Default03": (103, 2, 7, 5, 11, (), None),
    # A time budget: short courses with plenty of baskets.
    "TimePlayer": (104, 2, 6, 4, 9, (24,), None),
    # A tap budget: no pits or gates that eat taps.
    "LimitPlayer": (105, 2, 6, 4, 8, (19, 24, 33), None),
    "ThreePointLimit": (106, 2, 7, 5, 10, (), 23),
    # Wall to wall: nothing that traps a ball crossing from side to side.
    "WallToWall": (107, 2, 6, 4, 9, (24, 29, 33), None),
    "HoldPlayer": (108, 2, 6, 4, 9, (), None),
    "FlappyPlayer": (109, 2, 6, 4, 9, (7, 28, 39), 23),
}


def rating(n):
    return TEMPLATES[n][0]


def deadly(n):
    return TEMPLATES[n][2]


def pick(rng, lo, hi, recent, exclude=(), safe=False):
    pool = [n for n in PLAYABLE if lo <= rating(n) <= hi and n not in exclude and n not in recent
            and not (safe and deadly(n))]
    if not pool:  # widen rather than fail
        pool = [n for n in PLAYABLE if rating(n) <= hi and n not in exclude and not (safe and deadly(n))]
    return rng.choice(pool)


def course(rng, middle, lo, hi, exclude=(), breather_every=3, repeat=None):
    """Start layer, `middle` layers rising from easy towards `hi`, the finish."""
    out = [START]
    recent = []
    for k in range(middle):
        if repeat and k % 3 == 1:
            n = repeat
        elif k == 0:
            n = pick(rng, 1, min(hi, 2), recent, exclude, safe=True)
        elif breather_every and k % breather_every == breather_every - 1:
            n = pick(rng, 1, max(2, hi - 3), recent, exclude, safe=True)
        else:
            # The band climbs through the level: the last layers are the hardest.
            top = lo + (hi - lo) * (k + 1) / middle
            n = pick(rng, max(1, round(top) - 2), max(1, round(top)), recent, exclude)
        out.append(n)
        recent = (recent + [n])[-3:]
    out.append(FINISH)
    return out


def lerp(a, b, t):
    return round(a + (b - a) * t)


def standard_levels():
    rng = random.Random(2026)
    levels = {}
    for i in range(1, 31):
        t = (i - 1) / 29
        hi = lerp(2, 8, t)
        levels["Level%02d" % i] = course(rng, lerp(5, 14, t), max(1, hi - 3), hi)
    return levels


def extreme_levels():
    rng = random.Random(4052)
    levels = {}
    for i in range(1, 11):
        t = (i - 1) / 9
        hi = lerp(7, 10, t)
        levels["Extreme%02d" % i] = course(rng, lerp(11, 20, t), hi - 3, hi, breather_every=4)
    return levels


def mode_levels():
    levels = {}
    for mode, (seed, hi0, hi1, n0, n1, exclude, repeat) in MODES.items():
        rng = random.Random(seed)
        for i in range(1, 11):
            t = (i - 1) / 9
            hi = lerp(hi0, hi1, t)
            levels["%sLevel%02d" % (mode, i)] = course(rng, lerp(n0, n1, t), max(1, hi - 3), hi, exclude,
                                                      repeat=repeat)
    return levels


def weighted_pool(top, exclude=(), basket_weight=3):
    """Every playable layer up to rating `top`: gentle basket layers several times over, so
    a basket comes by often and a hard layer only now and then."""
    pool = []
    for n in PLAYABLE:
        if rating(n) > top or n in exclude:
            continue
        r = rating(n)
        w = basket_weight if r <= 2 else 2 if r <= 4 else 1
        if TEMPLATES[n][1] >= 2:
            w += 1
        pool += [n] * w
    return pool


def endless(opening, pool):
    return {"slots": [list(s) for s in opening] + [pool]}


def endless_levels():
    gentle_open = [[START], [2, 3, 4], [9, 14], [5, 6, 7, 8], [10, 11, 12, 20, 23]]
    files = {
        "MainEndless": endless(gentle_open, weighted_pool(7)),
        # The classic bounce: ledges and trampolines up front.
        "MainEndlessClassic": endless([[START], [6, 7], [2, 3, 4], [8, 14], [11, 12, 31]],
                                      weighted_pool(7)),
        # Swish: open baskets for clean shots, fewer hazards.
        "MainEndlessSwish": endless([[START], [2], [3, 4], [5, 9], [14, 31]],
                                    weighted_pool(6, basket_weight=4)),
    }
    for mode, (_, _, hi1, _, _, exclude, repeat) in MODES.items():
        opening = [[START], [n for n in (2, 3, 4, 9, 14) if n not in exclude],
                   [n for n in (5, 6, 7, 8, 10) if n not in exclude]]
        if repeat:
            opening.append([repeat])
        pool = weighted_pool(min(8, hi1 + 1), exclude)
        if repeat:
            pool += [repeat] * 2
        files["%sEndless" % mode] = endless(opening, pool)
    return files


def tutorial():
    # Nothing that can kill the ball: a couple of baskets, then the finish.
    return [START, 14, 2, 9, 3, 4, 5, FINISH]


def plain_text(name, layers):
    return json.dumps({"Name": name, "Endless": False, "Layers": layers}, separators=(",", ":"))


def endless_text(name, plan):
    slots = {str(i): s for i, s in enumerate(plan["slots"])}
    return json.dumps({"Name": name, "Endless": True, "Layers": slots}, separators=(",", ":"))


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    folder = os.path.join(assets, "Levels")
    os.makedirs(folder, exist_ok=True)
    texts = {"TutorialLevel": plain_text("TutorialLevel", tutorial())}
    for group in (standard_levels(), extreme_levels(), mode_levels()):
        for name, layers in group.items():
            texts[name] = plain_text(name, layers)
    for name, plan in endless_levels().items():
        texts[name] = endless_text(name, plan)
    for name, text in texts.items():
        with open(os.path.join(folder, name + ".txt"), "w") as f:
            f.write(text)
    print("wrote %d level files" % len(texts))


if __name__ == "__main__":
    main()
