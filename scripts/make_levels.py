#!/usr/bin/env python3
"""Writes the course files under assets/Levels/ from the layer templates' difficulty ratings
and what the templates hold (their obstacles, baskets and floors, read from the prefabs).

    python3 scripts/make_levels.py [ASSETS_DIR]

Deterministic (fixed seeds); python3 standard library only. Re-run after changing the
templates (scripts/make_templates.py), the table below or the rules, and commit the files it
writes. The rules and the level names are documented in docs/course-content.md.
"""
import json
import os
import random
import sys

# Layer number -> (difficulty 0..10, baskets, deadly, note). Number n is
# assets/prefabs/layers/LayerNN.json and entry n of prefabs/world/LevelLoader.json. What counts
# as deadly when levels are drawn is read from the prefabs (hazard points, below); the flag here
# is a note for the reader.
TEMPLATES = {
    1: (0, 0, False, "start"),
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
    45: (0, 0, False, "hold start"),
    46: (0, 0, False, "flappy start"),
    47: (0, 0, False, "limited start"),
}
START, FINISH = 1, 13
# The start a course opens with, by how its controller's first jump goes. The side of a tap
# controller's first push is the other side of its last push in the run before, so a start
# holds the ball whichever way it goes: the start (layer 1) has two floors falling towards lips
# around the way down; the hold ball is first pushed sideways only and drops nearer the middle,
# so its floors reach further in (45); the limited ball's first tap is swallowed and it drops
# straight down from the middle onto one floor (47); the flappy ball only goes straight up, so
# its floor is a gate whose button hangs over it (46).
STARTS = {"HoldPlayer": 45, "FlappyPlayer": 46, "LimitPlayer": 47}
STARTS_ALL = (START, 45, 46, 47)
PLAYABLE = [n for n in sorted(TEMPLATES) if n not in STARTS_ALL + (FINISH,)]

# Mode name (the controller's name) -> (seed, hardest rating at level 1 and at level 10,
# middle layers at level 1 and at level 10, layers left out, layers to come back every third
# place).
MODES = {
    "Default01": (101, 3, 8, 5, 11, (), None),
    "Default02": (102, 3, 8, 5, 11, (), None),
    "Default03": (103, 3, 8, 5, 11, (), None),
    # A time budget (5 s between baskets): short courses, a basket in every layer, nothing that
    # holds the ball back (pits, gates, slow wake-ups).
    "TimePlayer": (104, 3, 7, 4, 9, (19, 20, 24, 33), None),
    # A tap budget: no pits or gates that eat taps.
    "LimitPlayer": (105, 3, 7, 4, 8, (19, 24, 33), None),
    "ThreePointLimit": (106, 3, 8, 5, 10, (), (23,)),
    # Wall to wall: nothing that traps a ball crossing from side to side; open layers with
    # ledges to bounce off come back.
    "WallToWall": (107, 3, 7, 4, 9, (19, 24, 29, 33), (6, 11, 12)),
    # Hold to charge: ledges, steps and pits with high baskets, where a longer hold pays.
    "HoldPlayer": (108, 3, 7, 4, 9, (), (6, 24, 5)),
    # Flappy: straight taps, so nothing that roofs the ball's column over a basket (see
    # flappy_column) and the three-point zone every third layer.
    "FlappyPlayer": (109, 3, 7, 4, 9, (7, 28, 39), (23,)),
}


def rating(n):
    return TEMPLATES[n][0]


def layer_doc(n, assets):
    with open(os.path.join(assets, "prefabs", "layers", "Layer%02d.json" % n)) as f:
        return json.load(f)


def hazard(n, assets):
    """Hazard points of a template, as `zorbly level difficulty` counts them: 1 for every
    standing obstacle (a solid collider tagged obstacle), 2 for every moving one (under a clip,
    or on a kinematic or dynamic body)."""
    points = 0

    def walk(o, moving):
        nonlocal points
        comps = o.get("components", [])
        moving = moving or any(c["type"] == "Animation" for c in comps) or any(
            c["type"] == "Rigidbody2D" and c.get("bodyType", "Dynamic") != "Static" for c in comps)
        if o.get("tag") == "obstacle" and any(
                c["type"] in ("BoxCollider2D", "CircleCollider2D") and not c.get("isTrigger") for c in comps):
            points += 2 if moving else 1
        for ch in o.get("children", []):
            walk(ch, moving)

    for ch in layer_doc(n, assets).get("children", []):
        walk(ch, False)
    return points


# Templates whose slopes gather a falling ball and let it out in the middle of the course.
CENTRE_EXIT = (14, 29, 36)


def centre_basket(n, assets):
    """The template has an upright-ish basket near the middle, where a ball let out of a
    funnel above falls straight in."""
    def walk(o, x, rot):
        x += o["transform"]["position"][0]
        rot = (rot + o["transform"].get("rotation", 0)) % 360
        for c in o.get("components", []):
            if c["type"] == "BasketScript" and abs(x) < 1.0 and not 90 < rot < 270:
                return True
        return any(walk(ch, x, rot) for ch in o.get("children", []))
    return any(walk(ch, 0.0, 0) for ch in layer_doc(n, assets).get("children", []))


def flappy_column(n, assets, column=-2.5, ball=0.4):
    """What a flappy ball meets in its start column (x = -2.5), rising and falling there unless
    something knocks it aside: "clear" when no solid piece but the side walls reaches into the
    column (boxes and round saws alike, however deep in the template, judged where they stand),
    "deadly" when only obstacles do (the ball cannot pass them: it dies there), "blocked" when a
    floor, wall or trampoline does (the ball would be held there alive)."""
    found = "clear"

    def walk(o, x, scale):
        nonlocal found
        t = o.get("transform", {})
        sc = t.get("scale") or [1, 1, 1]
        x += t.get("position", [0, 0, 0])[0] * scale
        scale *= abs(sc[0])
        if o.get("name") in ("LeftWall", "RightWall"):
            return
        tag = o.get("tag")
        if tag in ("Platform", "Wall", "Tramp", "obstacle"):
            for c in o.get("components", []):
                if c.get("isTrigger"):
                    continue
                if c["type"] == "BoxCollider2D":
                    w, h = (c.get("size") or [1, 1])[:2]
                    # A piece turned more than 45 degrees lies across on its long side.
                    half = (h if 45 <= abs(t.get("rotation", 0)) % 180 <= 135 else w) / 2 * scale
                elif c["type"] == "CircleCollider2D":
                    half = c.get("radius", 0.5) * scale
                else:
                    continue
                if x - half - ball < column < x + half + ball:
                    found = "blocked" if tag != "obstacle" else ("deadly" if found == "clear" else found)
        for ch in o.get("children", []):
            walk(ch, x, scale)

    for ch in layer_doc(n, assets).get("children", []):
        walk(ch, 0.0, 1.0)
    return found


class Picker:
    """Draws templates by rating band; prefers ones no course has used yet, so every template
    turns up somewhere, and never repeats one within three places."""

    def __init__(self, rng, used):
        self.rng, self.used = rng, used

    def pick(self, lo, hi, recent, allowed, deadly):
        def pool(lo_, hi_):
            return [n for n in allowed
                    if lo_ <= rating(n) <= hi_ and n not in recent and (HAZARD[n] > 0) == deadly]

        cands = pool(lo, hi)
        widen = 1
        while not cands and widen < 11:
            cands = pool(lo - widen, hi + widen)
            widen += 1
        fresh = [n for n in cands if n not in self.used]
        n = self.rng.choice(fresh or cands)
        self.used.add(n)
        return n


def course(picker, start, middle, deadly, lo, hi, allowed, repeat=None):
    """The start, `middle` layers, the finish. `deadly` of the middle layers hold obstacles,
    spread evenly and never the first; the rating band climbs from `lo` to `hi` through the
    level, so the last layers are the hardest. Layers in `repeat` come back every third place."""
    deadly = min(deadly, middle - 1)
    # Evenly spread over places 1 .. middle - 1, the last one at the end.
    spots = {middle - 1 - (j * (middle - 1)) // deadly for j in range(deadly)} if deadly else set()
    out, recent = [start], []
    for k in range(middle):
        top = lo + (hi - lo) * (k + 1) / middle
        # A layer that lets the ball out in the middle is not followed by a basket there.
        here = [n for n in allowed if not CENTRE_BASKET[n]] if out[-1] in CENTRE_EXIT else allowed
        if repeat and k % 3 == 1 and k not in spots and repeat[(k // 3) % len(repeat)] in here:
            n = repeat[(k // 3) % len(repeat)]
        elif k in spots:
            n = picker.pick(round(top) - 2, round(top), recent, here, True)
        else:
            n = picker.pick(1, max(2, round(top) - 1), recent, here, False)
        out.append(n)
        recent = (recent + [n])[-3:]
    out.append(FINISH)
    return out


def lerp(a, b, t):
    return round(a + (b - a) * t)


def level_hazard(layers):
    return sum(HAZARD[n] for n in layers)


def climbing(make, count, first, last):
    """Levels 1..count from make(i, attempt): level i aims at hazard points climbing evenly from
    `first` (at the first level with a deadly layer) to `last`, never below the level before and
    never the same three times running. Of up to 40 draws the one nearest that aim is kept."""
    levels, prev, flat = [], 0, 0
    for i in range(1, count + 1):
        aim = first + (last - first) * (i - 1) / max(1, count - 1)
        want = max(aim, prev + (1 if flat >= 1 else 0))
        best, best_cost = None, None
        for attempt in range(40):
            layers = make(i, attempt)
            h = level_hazard(layers)
            if h == 0 and aim < 1:
                best = layers
                break
            cost = (100 if h < want else 0) + abs(h - want)
            if best is None or cost < best_cost:
                best, best_cost = layers, cost
        levels.append(best)
        h = level_hazard(best)
        flat = flat + 1 if h == prev else 0
        prev = h
    return levels


def push(attempt):
    """Later draws of a level that stays under its aim: a rating band one higher after every
    ten draws, one more deadly layer after twenty."""
    return attempt // 10, attempt // 20


def standard_levels(used):
    # Level i of 30: 5 to 14 middle layers; no deadly layer in levels 1 and 2, one in level 3,
    # then steadily more, up to 60 % of the middle layers at level 30; ratings 3 to 8.
    def make(i, attempt):
        t = (i - 1) / 29
        middle = lerp(5, 14, t)
        deadly = 0 if i < 3 else max(1, round(1 + (i - 3) / 27 * (0.6 * middle - 1)))
        picker = Picker(random.Random(2026 * 100 + i * 7 + attempt), used)
        return course(picker, START, middle, deadly + push(attempt)[1], 1, lerp(3, 8, t) + push(attempt)[0], PLAYABLE)
    return {"Level%02d" % (i + 1): l for i, l in enumerate(climbing(make, 30, -1.0, 24))}


def extreme_levels(used):
    # 11 to 20 middle layers, 70 % to 80 % of them deadly, ratings 6 to 10.
    def make(i, attempt):
        t = (i - 1) / 9
        middle = lerp(11, 20, t)
        deadly = round(middle * (0.7 + 0.1 * t))
        picker = Picker(random.Random(4052 * 100 + i * 7 + attempt), used)
        return course(picker, START, middle, deadly + push(attempt)[1], 5, lerp(8, 10, t) + push(attempt)[0], PLAYABLE)
    return {"Extreme%02d" % (i + 1): l for i, l in enumerate(climbing(make, 10, 26, 60))}


def mode_allowed(mode, exclude, endless=False):
    """The templates a mode's courses draw from. A flappy level must be finishable, so its
    column is clear all the way down; the flappy endless course also takes templates with an
    obstacle in the column, which the flappy ball cannot pass: there a run ends at the latest,
    however it is played (a floor across the column would hold the ball alive instead)."""
    allowed = [n for n in PLAYABLE if n not in exclude]
    if mode == "FlappyPlayer":
        ok = ("clear", "deadly") if endless else ("clear",)
        allowed = [n for n in allowed if FLAPPY_COLUMN[n] in ok]
    return allowed


def mode_levels(used):
    levels = {}
    for mode, (seed, hi0, hi1, n0, n1, exclude, repeat) in MODES.items():
        allowed = mode_allowed(mode, exclude)

        def make(i, attempt):
            t = (i - 1) / 9
            middle = lerp(n0, n1, t)
            deadly = 0 if i == 1 else max(1, round(middle * 0.5 * t))
            picker = Picker(random.Random(seed * 100 + i * 7 + attempt), used)
            return course(picker, STARTS.get(mode, START), middle, deadly + push(attempt)[1], 1,
                          lerp(hi0, hi1, t) + push(attempt)[0], allowed, repeat)
        for i, l in enumerate(climbing(make, 10, -1.5, 14)):
            levels["%sLevel%02d" % (mode, i + 1)] = l
    return levels


def weighted_pool(top, allowed=None, basket_weight=3):
    """Every playable layer up to rating `top`: gentle basket layers several times over, so
    a basket comes by often and a hard layer only now and then."""
    pool = []
    for n in (allowed or PLAYABLE):
        if rating(n) > top:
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
        allowed = mode_allowed(mode, exclude)
        pool_allowed = mode_allowed(mode, exclude, endless=True)
        opening = [[STARTS.get(mode, START)], [n for n in (2, 3, 4, 9, 14) if n in allowed],
                   [n for n in (5, 6, 7, 8, 10) if n in allowed]]
        if repeat:
            opening.append([repeat[0]])
        pool = weighted_pool(min(8, hi1 + 1), pool_allowed)
        for n in repeat or ():
            pool += [n] * 2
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


HAZARD, FLAPPY_COLUMN, CENTRE_BASKET = {}, {}, {}


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    # The templates' own content decides what is deadly and what suits the flappy ball.
    templates = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    for n in TEMPLATES:
        HAZARD[n] = hazard(n, templates)
        FLAPPY_COLUMN[n] = flappy_column(n, templates)
        CENTRE_BASKET[n] = centre_basket(n, templates)
    folder = os.path.join(assets, "Levels")
    os.makedirs(folder, exist_ok=True)
    texts = {"TutorialLevel": plain_text("TutorialLevel", tutorial())}
    used = set()
    for group in (standard_levels(used), extreme_levels(used), mode_levels(used)):
        for name, layers in group.items():
            texts[name] = plain_text(name, layers)
    unused = [n for n in PLAYABLE if n not in used]
    if unused:
        raise SystemExit("templates no level uses: %s" % unused)
    for name, plan in endless_levels().items():
        texts[name] = endless_text(name, plan)
    for name, text in texts.items():
        with open(os.path.join(folder, name + ".txt"), "w") as f:
            f.write(text)
    print("wrote %d level files" % len(texts))


if __name__ == "__main__":
    main()
