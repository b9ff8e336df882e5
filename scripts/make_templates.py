#!/usr/bin/env python3
"""Builds the layer templates, the template list, the environment skins, their sprite
recipes and the course animation clips. Deterministic; python3 standard library only."""
import json
import math
import os
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
A = os.path.join(ROOT, "assets")

WALL_IN = 4.2      # inner face of the side walls
WALL_W = 0.5
HALF_IN = WALL_IN  # usable half width


def course_cap(height=24.0):
    """Walls and a lid beyond the start of the course, on the side it does not grow to."""
    def wall(name, x):
        return {"name": name, "tag": "Wall", "transform": {"position": [x, 0, 0]},
                "components": [{"type": "SpriteRenderer", "sprite": {"sprite": "layer/sidewall"},
                                "sortingOrder": 1, "drawMode": "Sliced", "size": [WALL_W, height]},
                               {"type": "BoxCollider2D", "size": [WALL_W, height], "friction": 0.1}]}
    # The lid is drawn like the walls, so a ball tapped up to it meets a ceiling it can see.
    lid = {"name": "Lid", "tag": "Wall", "transform": {"position": [0, height / 2, 0]},
           "components": [{"type": "SpriteRenderer", "sprite": {"sprite": "layer/sidewall"},
                           "sortingOrder": 1, "drawMode": "Sliced", "size": [2 * WALL_IN + 2 * WALL_W, WALL_W]},
                          {"type": "BoxCollider2D", "size": [2 * WALL_IN + 2 * WALL_W, WALL_W]}]}
    return {"name": "CourseCap", "components": [{"type": "CourseCap", "height": height}],
            "children": [wall("LeftWall", -(WALL_IN + WALL_W / 2)), wall("RightWall", WALL_IN + WALL_W / 2), lid]}


def r3(v):
    return round(v, 3)


def vec(x, y, z=0):
    return [r3(x), r3(y), r3(z)]


class Layer:
    def __init__(self, num, size, title):
        self.num = num
        self.name = "Layer%02d" % num
        self.size = size
        self.title = title
        self.children = []
        self.renderers = []  # paths relative to the root
        self.used = set()

    def path(self, *names):
        return "/" + self.name + "/" + "/".join(names)

    def ref(self, *names):
        return {"ref": self.path(*names)}


def sr(sprite, order=0, mode=None, size=None, color=None):
    c = {"type": "SpriteRenderer", "sprite": {"sprite": sprite}, "sortingOrder": order}
    if mode:
        c["drawMode"] = mode
    if size:
        c["size"] = [r3(size[0]), r3(size[1])]
    if color:
        c["color"] = color
    return c


def box(w, h, trigger=False, offset=None, bounce=None, friction=None, edge=None):
    c = {"type": "BoxCollider2D", "size": [r3(w), r3(h)]}
    if trigger:
        c["isTrigger"] = True
    if offset:
        c["offset"] = [r3(offset[0]), r3(offset[1])]
    if bounce is not None:
        c["bounciness"] = bounce
    if friction is not None:
        c["friction"] = friction
    if edge:
        c["edgeRadius"] = edge
    return c


def circle(r, trigger=False):
    c = {"type": "CircleCollider2D", "radius": r3(r)}
    if trigger:
        c["isTrigger"] = True
    return c


def node(name, pos=(0, 0), rot=0, tag=None, comps=None, children=None, scale=None, active=True):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    t = {"position": vec(pos[0], pos[1])}
    if rot:
        t["rotation"] = r3(rot)
    if scale:
        t["scale"] = [r3(scale[0]), r3(scale[1]), 1]
    o["transform"] = t
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def collect(layer, obj, prefix=""):
    """Registers every sprite renderer under obj for skinning."""
    p = (prefix + "/" if prefix else "") + obj["name"]
    for c in obj.get("components", []):
        if c["type"] == "SpriteRenderer":
            layer.renderers.append(p)
            layer.used.add(c["sprite"]["sprite"])
    for ch in obj.get("children", []):
        collect(layer, ch, p)


def add(layer, obj):
    layer.children.append(obj)
    collect(layer, obj)
    return obj


# ---------------------------------------------------------------- elements

def side_walls(L):
    s = L.size
    x = WALL_IN + WALL_W / 2
    for side, sx in (("Left", -1), ("Right", 1)):
        add(L, node(side + "Wall", (sx * x, 0), tag="Wall",
                    comps=[sr("layer/sidewall", 1, "Sliced", (WALL_W, s)), box(WALL_W, s, friction=0.1)]))
        # Side panel for screens wider than the course; tinted by the skin.
        add(L, node(side + "iPad", (sx * (WALL_IN + WALL_W + 2.0), 0), scale=(4.0, s),
                    comps=[sr("layer/ipad", -3)]))


def basket_node(L, path, x, y, rot=0, burst=False):
    """A basket whose own object sits at `path` (names from the layer root)."""
    hoop = {"type": "BasketScript", "collider": {"ref": "."},
            "ObjectsToAnimate": [L.ref(*path, "Visual")], "ObjectsToHide": []}
    if burst:
        hoop["explosionMat"] = {"texture": "layer/star"}
    rim = lambda side, sx: node(side, (sx * 0.72, 0), tag="Rim", comps=[
        box(0.16, 0.16, edge=0.05, bounce=0.35),
        {"type": "RimScript", "baset": L.ref(*path, "Hoop")}])
    visual_comps = [{"type": "Animation", "clip": {"clip": "anim/LayerBasketSwish"},
                     "clips": [{"clip": "anim/LayerBasketSwish"}], "playAutomatically": False}]
    visual = node("Visual", comps=visual_comps, children=[
        node("Net", (0, -0.42), comps=[sr("layer/net", 5)]),
        node("Ring", (0, 0), comps=[sr("layer/rim", 6)]),
        rim("RimLeft", -1), rim("RimRight", 1)])
    return node(path[-1], (x, y), rot, children=[
        node("Hoop", (0, -0.05), comps=[box(1.1, 0.45, trigger=True), hoop],
             children=[node("Glow", (0, -0.15), comps=[sr("layer/basket_glow", -1)])]),
        visual])


def basket(L, name, x, y, rot=0, burst=False):
    return add(L, basket_node(L, [name], x, y, rot, burst))


def star(L, name, x, y):
    return add(L, node(name, (x, y), comps=[
        sr("layer/star", 2), circle(0.32, trigger=True),
        {"type": "Animation", "clip": {"clip": "anim/LayerStarCollect"}, "playAutomatically": False},
        {"type": "StarScript", "col": {"ref": "."}, "collectAnimation": {"ref": "."}}]))


def platform(L, name, x, y, w, rot=0):
    return add(L, node(name, (x, y), rot, tag="Platform",
                       comps=[sr("layer/platform", 0, "Sliced", (w, 0.3)), box(w, 0.3, friction=0.2)]))


def wall(L, name, x, y, w, h, rot=0):
    return add(L, node(name, (x, y), rot, tag="Wall",
                       comps=[sr("layer/wall", 0, "Sliced", (w, h)), box(w, h, friction=0.1)]))


def tramp(L, name, x, y, w, rot=0):
    return add(L, node(name, (x, y), rot, tag="Tramp",
                       comps=[sr("layer/tramp", 0, "Sliced", (w, 0.32)), box(w, 0.3, bounce=1.05, friction=0)]))


def spikes(L, name, x, y, w, rot=0):
    w = max(0.5, round(w * 2) / 2)
    # The hit box is a little smaller than the picture: grazing a tip is not a death.
    return add(L, node(name, (x, y), rot, tag="obstacle",
                       comps=[sr("layer/obstacle_spike", 0, "Tiled", (w, 0.5)),
                              box(max(0.2, w - 0.16), 0.28, offset=(0, -0.1))]))


def block(L, name, x, y, w, h, rot=0):
    return add(L, node(name, (x, y), rot, tag="obstacle",
                       comps=[sr("layer/obstacle_block", 0, "Sliced", (w, h)), box(w - 0.08, h - 0.08)]))


def saw_node(name, pos, r, spin=200):
    return node(name, pos, tag="obstacle", scale=(2 * r, 2 * r), comps=[
        sr("layer/obstacle_saw", 0), circle(0.42),
        {"type": "Rigidbody2D", "bodyType": "Kinematic", "angularVelocity": spin}])


def saw(L, name, x, y, r=0.5, spin=200):
    return add(L, saw_node(name, (x, y), r, spin))


def spinner(L, name, x, y, length, speed, start=0):
    return add(L, node(name, (x, y), start, comps=[
        {"type": "Rigidbody2D", "bodyType": "Kinematic", "angularVelocity": speed}],
        children=[node("Bar", tag="obstacle", comps=[sr("layer/spinner", 0, "Sliced", (length, 0.3)),
                                                      box(length - 0.1, 0.22)]),
                  node("Hub", comps=[sr("layer/hub", 1)])]))


def mover(L, name, x, y, clip, content, auto=True, initial=(0, 0)):
    """An anchor at (x, y) holding an animated mover; clips move the mover around the anchor.
    A mover that waits for a zone starts in its clip's first pose (`initial`)."""
    return add(L, node(name, (x, y), children=[
        node("Mover", initial, comps=[{"type": "Animation", "clip": {"clip": "anim/" + clip},
                               "clips": [{"clip": "anim/" + clip}], "playAutomatically": auto}],
             children=content)]))


def chain(L, name, x, top, length, swing=True):
    # One renderer a link: a tiled strip loses tiles when the swing turns it.
    count = max(2, round(length / 0.3))
    step = length / count
    link_nodes = [node("Link%d" % (k + 1), (0, length / 2 - step * (k + 0.5)), comps=[sr("layer/chain", 0)])
                  for k in range(count)]
    links = node("Links", (0, -length / 2), tag="Chain", comps=[box(0.18, length)], children=link_nodes)
    weight = node("Weight", (0, -length - 0.1), tag="Chain", comps=[sr("layer/chain_weight", 1), circle(0.2)])
    anchor = node("Pin", comps=[sr("layer/hub", 1)])
    if swing:
        return mover(L, name, x, top, "LayerSwing", [links, weight, anchor])
    return add(L, node(name, (x, top), children=[links, weight, anchor]))


def gate(L, name, x, y, w):
    return add(L, node(name, (x, y), tag="Platform",
                       comps=[sr("layer/gate", 0, "Tiled", (w, 0.36)), box(w, 0.36, friction=0.2)]))


def button(L, name, x, y, hides):
    return add(L, node(name, (x, y), tag="Button", comps=[
        sr("layer/button", 1), box(0.9, 0.45, trigger=True),
        {"type": "LevelButton", "ObjectsToHide": [L.ref(h) for h in hides]}]))


def zone(L, name, tag, x, y, w, h, comps=(), sprite=None):
    cs = [box(w, h, trigger=True)] + list(comps)
    if sprite:
        cs.insert(0, sr(sprite, -1, "Sliced", (w, h)))
    return add(L, node(name, (x, y), tag=tag, comps=cs))


def finish(L, name, y):
    add(L, node(name, (0, y), tag="Finish", comps=[
        sr("layer/finish", 0, "Tiled", (2 * WALL_IN, 0.5)), box(2 * WALL_IN, 0.5, trigger=True)]))
    # A floor under the line, so the ball rests there while the win page opens.
    add(L, node(name + "Floor", (0, y - 1.2), tag="Platform", comps=[
        sr("layer/platform", 0, "Sliced", (2 * WALL_IN, 0.3)), box(2 * WALL_IN, 0.3)]))


def glass(L, name, x, y, rot=0):
    return add(L, node(name, (x, y), rot, comps=[
        sr("layer/glass", 2), box(2.4, 0.4, trigger=True),
        {"type": "SpriteShatter", "target": {"ref": "."}, "columns": 6, "rows": 2, "fragmentMass": 0.1},
        {"type": "ExplosionForce", "force": 1.5, "radius": 2.5, "upwardsModifier": 0.4},
        {"type": "ExplodingLayers", "explosion": {"ref": "."}, "explForce": {"ref": "."},
         "originalObj": {"ref": "."}, "fragmentLifeTime": 0.9}]))


def vortex(L, name, x, y):
    return add(L, node(name, (x, y), scale=(1.1, 1.1), comps=[
        sr("layer/vortex", 0), circle(0.5), {"type": "Vortex"},
        {"type": "Rigidbody2D", "bodyType": "Kinematic", "angularVelocity": -240}]))


def spike_ball(L, name, x, y):
    return add(L, node(name, (x, y), tag="obstacle", comps=[
        sr("layer/obstacle_ball", 1), circle(0.3),
        {"type": "Rigidbody2D", "bodyType": "Dynamic", "mass": 1, "gravityScale": 1}]))


# ---------------------------------------------------------------- templates

LAYERS = []


def layer(num, size, title, difficulty, build):
    L = Layer(num, size, title)
    L.difficulty = difficulty
    side_walls(L)
    build(L)
    LAYERS.append(L)
    return L


def tee(L, side, end_x, name="Tee"):
    """Half of a start: a floor under the ball's first jump, from the wall on `side` (-1 left,
    +1 right) to x = `end_x`, falling towards a low lip at that end. A ball left alone lands on
    the floor and comes to rest against the lip; a tap hops it over the lip into the open part
    beyond, and the course begins. The lip is lower than the ball's radius: it stops a rolling
    ball, but it does not hold back one that a tap lifts while it leans on it."""
    width, tilt, lip = WALL_IN - side * end_x, 4.0, 0.25
    drop = width / 2 * math.sin(math.radians(tilt))
    platform(L, name + "Floor", (side * WALL_IN + end_x) / 2, -2.3, width, side * tilt)
    wall(L, name + "Lip", end_x - side * 0.15, -2.3 - drop + 0.15 + lip / 2, 0.3, lip)


def t01(L):  # the start: two floors under the first jump, whichever way it goes (the side of a
    # tap controller's first push depends on the taps of the run before), the way down between
    # their lips, one hop wide
    tee(L, -1, -2.1, name="TeeLeft")
    tee(L, 1, 2.1, name="TeeRight")
    star(L, "Star", 0, 0.0)


def t45(L):  # the start for the hold ball: its first push is sideways only, so it drops onto the
    # floors 2 units out from the middle; they reach further in, and the hold sets the hop
    tee(L, -1, -1.75, name="TeeLeft")
    tee(L, 1, 1.75, name="TeeRight")
    star(L, "Star", 0, 0.0)


def t46(L):  # the flappy start: straight taps only, so the floor is a gate and its button hangs
    # over the ball, out of reach of the first jump: a tap, and a second one at the top of that
    # jump, open the way
    gate(L, "Gate", 0.0, -2.3, 2 * WALL_IN)
    button(L, "Button", -2.5, 2.2, ["Gate"])
    star(L, "Star", -2.5, 3.2)


def t47(L):  # the start for the limited ball: its first tap is swallowed and it drops straight
    # down from the middle, onto one floor from the right wall past the middle; its first push
    # goes left, over the lip, to the way down on the left
    tee(L, 1, -0.9)
    star(L, "Star", -2.7, 0.0)


def t02(L):
    basket(L, "Basket", 0, -1.0)


def t03(L):
    basket(L, "Basket", -2.0, -1.0)
    star(L, "Star", -2.0, 1.2)


def t04(L):
    basket(L, "Basket", 2.0, -1.0)
    star(L, "Star", 2.0, 1.2)


def t05(L):
    basket(L, "BasketA", -2.2, 1.2)
    basket(L, "BasketB", 2.2, -2.0)


def t06(L):
    platform(L, "LedgeLeft", -2.9, 1.5, 2.6, -12)
    platform(L, "LedgeRight", 2.9, -0.8, 2.6, 12)
    basket(L, "Basket", -1.6, -2.3)


def t07(L):
    tramp(L, "Tramp", -2.6, -2.6, 2.6)
    basket(L, "Basket", 1.8, 0.4)
    star(L, "Star", -2.6, 0.6)


def t08(L):
    chain(L, "ChainLeft", -2.4, 3.0, 2.2)
    chain(L, "ChainRight", 2.4, 3.0, 2.2)
    basket(L, "Basket", 0, -1.8)


def t09(L):
    for i, (x, y) in enumerate([(-3, 2.2), (-1.5, 1.4), (0, 1.0), (1.5, 1.4), (3, 2.2)]):
        star(L, "Star%d" % (i + 1), x, y)
    basket(L, "Basket", 0, -1.8)


def t10(L):
    glass(L, "GlassLeft", -2.6, 1.2)
    glass(L, "GlassRight", 2.6, 1.2)
    basket(L, "Basket", 0, -1.6)


def t11(L):
    basket(L, "Basket", -2.2, -0.8, 30, burst=True)
    platform(L, "Ledge", 2.6, -2.2, 2.6, 15)


def t12(L):
    basket(L, "Basket", 2.2, -0.8, -30, burst=True)
    platform(L, "Ledge", -2.6, -2.2, 2.6, -15)


def t13(L):  # the finish
    star(L, "Star", 0, 1.5)
    finish(L, "Finish", -0.6)


def t14(L):  # a funnel that gathers the ball in the middle; the basket is off its mouth, so the
    # ball must be steered aside into it
    platform(L, "FunnelLeft", -2.7, 0.6, 3.2, -22)
    platform(L, "FunnelRight", 2.7, 0.6, 3.2, 22)
    basket(L, "Basket", 2.0, -2.0)
    star(L, "Star", 0, -1.6)


def t15(L):
    spikes(L, "SpikesLeft", -3.4, -3.25, 1.6)
    spikes(L, "SpikesRight", 3.4, -3.25, 1.6)
    basket(L, "Basket", 0, -0.8)


def t16(L):
    block(L, "Block", 0, 0.2, 2.2, 1.4)
    spikes(L, "BlockSpikes", 0, 1.15, 2.0)
    # Tucked under the block: a ball falling past its sides misses them, one steered in under
    # it scores. Between them more than the ball's width, so it never sits on both inner rims.
    basket(L, "BasketLeft", -1.2, -2.5)
    basket(L, "BasketRight", 1.2, -2.5)


def t17(L):
    mover(L, "Slider", 0, 1.2, "LayerSideToSide", [
        node("Block", tag="obstacle", comps=[sr("layer/spinner", 0, "Sliced", (1.6, 0.34)), box(1.5, 0.26)])])
    basket(L, "Basket", 0, -2.0)


def t18(L):
    saw(L, "Saw", -3.0, 0.6, 0.6)
    basket(L, "Basket", 1.5, -1.4)
    star(L, "Star", 1.5, 1.0)


def t19(L):  # a gate over the way down; the button on the left opens it
    gate(L, "Gate", 0.0, -0.6, 2 * WALL_IN)
    button(L, "Button", -2.8, -0.2, ["Gate"])
    basket(L, "Basket", 1.6, -2.6)
    star(L, "Star", -2.8, 1.5)


def t20(L):  # wake-up: a basket slides in from the right when the ball comes by
    zone(L, "WakeZone", "WakeUp", 0, 3.0, 2 * WALL_IN, 1.0, [
        {"type": "AnimationWakeUp", "ObjectsToAnimate": [L.ref("Arrival", "Mover")]}])
    mover(L, "Arrival", 1.8, -1.6, "LayerSlideInRight",
          [basket_node(L, ["Arrival", "Mover", "Basket"], 0, 0)], auto=False, initial=(4.5, 0))
    star(L, "Star", -2.0, -1.0)


def t21(L):  # moves only while the ball is inside the zone
    zone(L, "PauseZone", "WakeUpWithPause", 0, 0.4, 2 * WALL_IN, 5.0, [
        {"type": "AnimationWakeUp", "ObjectsToAnimate": [L.ref("Sweeper", "Mover")]}])
    mover(L, "Sweeper", 0, 0.8, "LayerSideToSideWide", [
        node("Bar", tag="obstacle", comps=[sr("layer/spinner", 0, "Sliced", (1.8, 0.3)), box(1.7, 0.22)])],
        auto=False, initial=(-2.9, 0))
    basket(L, "Basket", -1.8, -2.2)


def t22(L):  # a saw drops in, then sweeps from side to side for ever
    zone(L, "LoopZone", "LoopAnimation", 0, 3.2, 2 * WALL_IN, 0.8, [
        {"type": "AnimationLoop", "anim": L.ref("DropSaw", "Mover"), "animName": "LayerEnterAndSweep",
         "loopStartTime": 1.0}])
    mover(L, "DropSaw", 0, 0.4, "LayerEnterAndSweep", [saw_node("Saw", (0, 0), 0.45)], auto=False,
          initial=(5.4, 0))
    basket(L, "Basket", 0, -2.4)


def t23(L):  # a three-point zone: taps made inside it do not score
    zone(L, "ThreePoint", "ThreePointLimit", 0, -0.1, 3.4, 1.9, sprite="layer/zone_threepoint")
    basket(L, "Basket", 0, -1.9)
    # The ledges fall towards the walls, short of them by more than the ball's width: a ball
    # landing on them runs off down the wall, past the zone (not into a corner that holds it).
    platform(L, "LedgeLeft", -2.7, 1.8, 1.2, 10)
    platform(L, "LedgeRight", 2.7, 1.8, 1.2, -10)


def t24(L):  # a pit with a high basket: the double-tap hint helps here
    platform(L, "PitFloor", 0, -3.0, 2 * WALL_IN - 2.6, 0)
    wall(L, "PitLeft", -1.9, -2.25, 0.3, 1.5)
    wall(L, "PitRight", 1.9, -2.25, 0.3, 1.5)
    zone(L, "DoubleTapZone", "DoubleTap", 0, -2.2, 3.4, 1.4, sprite="layer/zone_doubletap")
    # Out of the lanes a ball sliding down a wall falls in.
    basket(L, "Basket", -2.4, 0.4)
    basket(L, "Basket2", 2.4, 1.6)


def t25(L):  # spike balls roll down a slope into a vortex that swallows them
    platform(L, "Slope", -1.6, 1.0, 4.4, 18)
    spike_ball(L, "SpikeBall1", -0.2, 2.2)
    spike_ball(L, "SpikeBall2", 0.3, 2.8)
    vortex(L, "Vortex", -3.55, -0.2)
    basket(L, "Basket", 2.4, -1.8)


def t26(L):
    spinner(L, "Spinner", 0, 0.3, 3.2, 70)
    # Out of the lanes a ball sliding down a wall falls in.
    basket(L, "BasketLeft", -2.3, -2.4)
    basket(L, "BasketRight", 2.3, -2.4)


def t27(L):
    platform(L, "StepA", -2.4, 2.0, 2.6, -10)
    spikes(L, "SpikesA", -2.4, 1.66, 2.2, 170)
    platform(L, "StepB", 2.4, 0.0, 2.6, 10)
    spikes(L, "SpikesB", 2.4, -0.34, 2.2, 190)
    basket(L, "Basket", -1.8, -2.3)


def t28(L):  # an upside-down basket: it scores a ball that passes through it upward
    basket(L, "Basket", 0, 0.6, 180, burst=True)
    tramp(L, "Tramp", 0, -2.6, 2.4)
    star(L, "Star", 0, 2.6)


def t29(L):  # a narrow channel
    wall(L, "ChannelLeft", -1.6, 0.4, 0.4, 3.6)
    wall(L, "ChannelRight", 1.6, 0.4, 0.4, 3.6)
    # Roofs over the outer lanes tip the ball into the channel.
    platform(L, "RoofLeft", -2.83, 2.63, 2.9, -15.3)
    platform(L, "RoofRight", 2.83, 2.63, 2.9, 15.3)
    saw(L, "Saw", -3.0, -2.6, 0.4)
    # Beside the channel's mouth, not under it: a ball that drops out of it falls past.
    basket(L, "Basket", 2.4, -2.5)
    star(L, "Star", 0, 1.6)


def t30(L):
    mover(L, "SliderA", 0, 1.6, "LayerSideToSide", [
        node("Block", tag="obstacle", comps=[sr("layer/spinner", 0, "Sliced", (1.4, 0.34)), box(1.3, 0.26)])])
    mover(L, "SliderB", 0, -0.8, "LayerSideToSideReverse", [
        node("Block", tag="obstacle", comps=[sr("layer/spinner", 0, "Sliced", (1.4, 0.34)), box(1.3, 0.26)])])
    basket(L, "Basket", 0, -2.8)


def t31(L):
    basket(L, "BasketLeft", -2.4, 0.8, 45)
    basket(L, "BasketRight", 2.4, -1.6, -45, burst=True)
    star(L, "Star", 0, -0.4)


def t32(L):
    chain(L, "Chain1", -2.6, 3.2, 2.6)
    chain(L, "Chain2", 0, 3.2, 2.0)
    chain(L, "Chain3", 2.6, 3.2, 2.6)
    spikes(L, "FloorSpikesLeft", -3.2, -3.25, 1.8)
    spikes(L, "FloorSpikesRight", 3.2, -3.25, 1.8)
    basket(L, "Basket", 0, -1.8)


def t33(L):  # two gates, two buttons
    gate(L, "GateTop", 0.0, 1.0, 2 * WALL_IN)
    button(L, "ButtonTop", 2.9, 1.4, ["GateTop"])
    gate(L, "GateBottom", 0.0, -1.8, 2 * WALL_IN)
    button(L, "ButtonBottom", -2.9, -1.4, ["GateBottom"])
    saw(L, "Saw", -0.1, -3.4, 0.4)
    basket(L, "Basket", 1.8, -3.2)


def t34(L):
    saw(L, "SawLeft", -2.4, 0.8, 0.55)
    saw(L, "SawRight", 2.4, 0.8, 0.55, -200)
    basket(L, "Basket", 0, -1.6)
    star(L, "Star", 0, 1.8)


def t35(L):
    spinner(L, "SpinnerLeft", -2.1, 0.8, 2.4, 90)
    spinner(L, "SpinnerRight", 2.1, -1.2, 2.4, -90, 90)
    basket(L, "Basket", -1.6, -3.0)


def t36(L):  # a funnel of spiked slopes, the basket in the gap
    platform(L, "SlopeLeft", -2.6, 0.8, 3.0, -25)
    spikes(L, "SpikesLeft", -2.75, 0.45, 2.4, 155)
    platform(L, "SlopeRight", 2.6, 0.8, 3.0, 25)
    spikes(L, "SpikesRight", 2.75, 0.45, 2.4, 205)
    # Off the funnel's mouth: the ball must be steered aside into it.
    basket(L, "Basket", -2.3, -2.4)
    saw(L, "Saw", 2.7, -3.0, 0.4)


def t37(L):
    mover(L, "Lift", -2.4, 0.2, "LayerUpDown", [saw_node("Saw", (0, 0), 0.5)])
    basket(L, "Basket", 1.8, -0.6, -25)
    spikes(L, "Spikes", 2.6, -3.2, 2.4)


def t38(L):  # wake-up: a spiked block drops when the ball comes by
    zone(L, "WakeZone", "WakeUp", 0, 3.2, 2 * WALL_IN, 0.8, [
        {"type": "AnimationWakeUp", "ObjectsToAnimate": [L.ref("Dropper", "Mover")]}])
    mover(L, "Dropper", 1.8, 2.2, "LayerDropIn", [
        node("Block", tag="obstacle", comps=[sr("layer/obstacle_block", 0, "Sliced", (1.6, 0.6)), box(1.5, 0.5)]),
        node("Spikes", (0, -0.5), tag="obstacle", comps=[sr("layer/obstacle_spike", 0, "Tiled", (1.5, 0.5)),
                                                        box(1.3, 0.28, offset=(0, -0.1))], rot=180)], auto=False)
    basket(L, "Basket", -2.0, -2.0)


def t39(L):  # islands of trampolines over a spiked floor
    spikes(L, "FloorLeft", -2.7, -3.25, 3.0)
    spikes(L, "FloorRight", 2.7, -3.25, 3.0)
    tramp(L, "TrampLeft", -2.7, -2.2, 1.6)
    tramp(L, "TrampRight", 2.7, -2.2, 1.6)
    basket(L, "Basket", 0, 0.6)
    star(L, "Star", 0, 2.6)


def t40(L):
    mover(L, "SliderA", 0, 1.8, "LayerSideToSide", [
        node("Block", tag="obstacle", comps=[sr("layer/spinner", 0, "Sliced", (1.2, 0.34)), box(1.1, 0.26)])])
    mover(L, "SliderB", 0, -0.2, "LayerSideToSideReverse", [
        node("Block", tag="obstacle", comps=[sr("layer/spinner", 0, "Sliced", (1.2, 0.34)), box(1.1, 0.26)])])
    saw(L, "Saw", 0, -2.4, 0.45)
    basket(L, "Basket", -2.8, -2.6)


def t41(L):
    spinner(L, "Spinner", 1.6, 1.0, 2.6, 110)
    platform(L, "Slope", -1.7, 2.2, 3.6, 15)
    spike_ball(L, "SpikeBall", -0.6, 3.1)
    vortex(L, "Vortex", -3.55, 1.0)
    basket(L, "Basket", -2.2, -2.2, 20)


def t42(L):  # a swinging saw on a loop after it has dropped in
    zone(L, "LoopZone", "LoopAnimation", 0, 3.6, 2 * WALL_IN, 0.8, [
        {"type": "AnimationLoop", "anim": L.ref("Sweep", "Mover"), "animName": "LayerEnterAndSweep",
         "loopStartTime": 1.0}])
    mover(L, "Sweep", 0, 0.8, "LayerEnterAndSweep", [saw_node("Saw", (0, 0), 0.55)], auto=False,
          initial=(5.4, 0))
    basket(L, "BasketLeft", -2.0, -2.4, 20)
    basket(L, "BasketRight", 2.0, -2.4, -20)


def t43(L):  # spiked walls both sides all the way down
    # A hair off 90 degrees: quads turned exactly 90 degrees are drawn with their picture unturned.
    spikes(L, "WallSpikesLeft1", -3.95, 1.6, 2.5, -89.5)
    spikes(L, "WallSpikesRight1", 3.95, -0.4, 2.5, 89.5)
    spikes(L, "WallSpikesLeft2", -3.95, -2.4, 2.0, -89.5)
    mover(L, "Slider", 0, 0.4, "LayerSideToSide", [
        node("Block", tag="obstacle", comps=[sr("layer/spinner", 0, "Sliced", (1.0, 0.34)), box(0.9, 0.26)])])
    basket(L, "Basket", 1.4, -2.2)


def t44(L):
    spinner(L, "Spinner", 0, 1.4, 3.0, -120)
    saw(L, "SawLeft", -3.2, -0.8, 0.5)
    saw(L, "SawRight", 3.2, -0.8, 0.5, -200)
    basket(L, "Basket", 0, -2.0, 35, burst=True)
    spikes(L, "Spikes", 2.9, -3.7, 2.0)


CATALOGUE = [
    (1, 7, "Start (two floors)", 0, t01),
    (2, 6, "Centre basket", 1, t02),
    (3, 6, "Left basket", 1, t03),
    (4, 6, "Right basket", 1, t04),
    (5, 7, "Two baskets", 2, t05),
    (6, 7, "Ledges", 2, t06),
    (7, 7, "Trampoline", 2, t07),
    (8, 7, "Swinging chains", 2, t08),
    (9, 7, "Star arc", 1, t09),
    (10, 7, "Glass panes", 2, t10),
    (11, 7, "Basket turned left", 3, t11),
    (12, 7, "Basket turned right", 3, t12),
    (13, 6, "Finish", 0, t13),
    (14, 7, "Funnel", 1, t14),
    (15, 7, "Corner spikes", 3, t15),
    (16, 7, "Spiked block", 4, t16),
    (17, 7, "Sliding block", 4, t17),
    (18, 7, "Wall saw", 4, t18),
    (19, 7, "Button and gate", 4, t19),
    (20, 7, "Basket slides in", 3, t20),
    (21, 7, "Sweeper in the zone", 5, t21),
    (22, 8, "Saw drops and sweeps", 5, t22),
    (23, 7, "Three-point zone", 3, t23),
    (24, 7, "Pit", 3, t24),
    (25, 7, "Vortex", 5, t25),
    (26, 7, "Spinner", 6, t26),
    (27, 7, "Spiked steps", 5, t27),
    (28, 7, "Upside-down basket", 6, t28),
    (29, 7, "Channel", 6, t29),
    (30, 7, "Two sliders", 6, t30),
    (31, 7, "Tilted pair", 5, t31),
    (32, 7, "Chains over spikes", 6, t32),
    (33, 8, "Two gates", 6, t33),
    (34, 7, "Saw pair", 7, t34),
    (35, 8, "Twin spinners", 8, t35),
    (36, 8, "Spiked funnel", 7, t36),
    (37, 7, "Saw lift", 7, t37),
    (38, 8, "Falling block", 7, t38),
    (39, 7, "Trampoline islands", 8, t39),
    (40, 7, "Gauntlet", 9, t40),
    (41, 8, "Vortex and spinner", 8, t41),
    (42, 8, "Sweeping saw", 8, t42),
    (43, 7, "Spiked walls", 9, t43),
    (44, 8, "Spinner and saws", 10, t44),
    (45, 7, "Hold start", 0, t45),
    (46, 7, "Flappy start", 0, t46),
    (47, 7, "Limited start", 0, t47),
]


def build_layers():
    for num, size, title, diff, fn in CATALOGUE:
        layer(num, size, title, diff, fn)
    out = os.path.join(A, "prefabs", "layers")
    os.makedirs(out, exist_ok=True)
    for L in LAYERS:
        doc = {"name": L.name, "tag": "layer", "transform": {"position": [0, 0, 0]},
               "components": [{"type": "LayerPrefab", "LayerSize": L.size,
                               "elementsInLayer": [{"ref": "./" + p} for p in L.renderers]}],
               "children": L.children}
        write_json(os.path.join(out, L.name + ".json"), doc)
    loader = {"name": "LevelLoader", "components": [{
        "type": "LevelLoader", "StaringLayersNr": 3,
        "Layers": [{"prefab": "prefabs/layers/" + L.name, "component": "LayerPrefab"} for L in LAYERS]}],
        "children": [course_cap()]}
    write_json(os.path.join(A, "prefabs", "world", "LevelLoader.json"), loader)
    used = set()
    for L in LAYERS:
        used |= L.used
    return sorted(used)


def write_json(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


# ---------------------------------------------------------------- sprites

def course_sprites():
    """The course elements. Their names are the keys every skin supplies."""
    red, dark = "#E5383BFF", "#3A0B12FF"
    s = []
    s.append({"name": "layer/wall", "shape": "RoundedRect", "width": 48, "height": 48, "radius": 10,
              "fill": "#3C4A63FF", "outline": "#27314AFF", "outlineWidth": 4})
    # Square ends, so the side walls of one layer run on into the next without a seam.
    s.append({"name": "layer/sidewall", "shape": "Rect", "width": 40, "height": 40, "padding": 0,
              "fill": "#3C4A63FF",
              "layers": [{"shape": "Rect", "width": 4, "height": 40, "padding": 0, "fill": "#6A7C9CFF",
                          "offset": [x, 0]} for x in (-18, 18)]})
    s.append({"name": "layer/platform", "shape": "RoundedRect", "width": 48, "height": 30, "radius": 12,
              "fill": "#4C6B8AFF", "outline": "#2C3F55FF", "outlineWidth": 3,
              "layers": [{"shape": "Rect", "width": 48, "height": 6, "fill": "#FFFFFF40", "offset": [0, 6],
                          "clip": True}]})
    s.append({"name": "layer/tramp", "shape": "RoundedRect", "width": 48, "height": 32, "radius": 12,
              "fill": "#2DC86BFF", "outline": "#146B3AFF", "outlineWidth": 3,
              "layers": [{"shape": "Rect", "width": 48, "height": 5, "fill": "#E9FFE8FF", "offset": [0, 7],
                          "clip": True}]})
    s.append({"name": "layer/basket_glow", "shape": "SoftDot", "width": 200, "height": 120, "fill": "#FFB347A0"})
    s.append({"name": "layer/rim", "shape": "Capsule", "width": 164, "height": 26,
              "fill": "#FF6B1AFF", "outline": "#8C2F00FF", "outlineWidth": 3})
    net_layers = []
    # Dark strands under light ones, so the net reads on light and dark skins alike.
    for width, colour in ((7, "#46505EE0"), (3, "#F4F7FBFF")):
        for i in range(-4, 5):
            for rot in (28, -28):
                net_layers.append({"shape": "Rect", "width": width, "height": 140, "fill": colour,
                                   "offset": [i * 16, 0], "rotation": rot})
        net_layers.append({"shape": "Rect", "width": 128, "height": width, "fill": colour, "offset": [0, -42]})
    net_layers.append({"shape": "Triangle", "width": 70, "height": 110, "fill": "#000000FF", "offset": [-60, -20],
                       "rotation": 160, "erase": True})
    net_layers.append({"shape": "Triangle", "width": 70, "height": 110, "fill": "#000000FF", "offset": [60, -20],
                       "rotation": -160, "erase": True})
    s.append({"name": "layer/net", "shape": "Rect", "width": 128, "height": 92, "padding": 0,
              "fill": "#FFFFFF22", "layers": net_layers})
    s.append({"name": "layer/obstacle_spike", "shape": "Triangle", "width": 50, "height": 50, "padding": 2,
              "fill": red, "outline": dark, "outlineWidth": 4,
              "layers": [{"shape": "Triangle", "width": 14, "height": 18, "fill": "#FFD2D2C0", "offset": [-4, 0]}]})
    s.append({"name": "layer/obstacle_block", "shape": "RoundedRect", "width": 64, "height": 64, "radius": 10,
              "fill": "#8E1424FF", "outline": dark, "outlineWidth": 5, "border": 18,
              "layers": [{"shape": "RoundedRect", "width": 40, "height": 40, "radius": 6, "fill": "#C81E32FF"}]})
    s.append({"name": "layer/obstacle_saw", "shape": "Star", "size": 128, "points": 14, "innerRatio": 0.78,
              "pixelsPerUnit": 128, "fill": red, "outline": dark, "outlineWidth": 5,
              "layers": [{"shape": "Circle", "size": 56, "fill": "#3A0B12FF"},
                         {"shape": "Circle", "size": 22, "fill": "#FFB3B3FF"}]})
    s.append({"name": "layer/obstacle_ball", "shape": "Star", "size": 64, "points": 10, "innerRatio": 0.66,
              "fill": "#B3122BFF", "outline": dark, "outlineWidth": 3,
              "layers": [{"shape": "Circle", "size": 24, "fill": "#3A0B12FF"}]})
    s.append({"name": "layer/spinner", "shape": "Capsule", "width": 120, "height": 30,
              "fill": red, "outline": dark, "outlineWidth": 4, "border": 15,
              "layers": [{"shape": "Rect", "width": 16, "height": 40, "fill": "#3A0B12FF", "offset": [-30, 0],
                          "rotation": 30, "clip": True},
                         {"shape": "Rect", "width": 16, "height": 40, "fill": "#3A0B12FF", "offset": [30, 0],
                          "rotation": 30, "clip": True}]})
    s.append({"name": "layer/hub", "shape": "Circle", "size": 30, "fill": "#FFFFFFFF", "outline": "#3A3F4BFF",
              "outlineWidth": 5})
    s.append({"name": "layer/chain", "shape": "Capsule", "width": 20, "height": 34, "padding": 0,
              "fill": "#9AA3B2FF", "outline": "#3F4756FF", "outlineWidth": 4,
              "layers": [{"shape": "Rect", "width": 6, "height": 16, "padding": 0, "fill": "#8D96A6FF",
                          "offset": [0, 17]},
                         {"shape": "Rect", "width": 6, "height": 16, "padding": 0, "fill": "#8D96A6FF",
                          "offset": [0, -17]},
                         {"shape": "Capsule", "width": 6, "height": 16, "fill": "#3F4756FF"}]})
    s.append({"name": "layer/chain_weight", "shape": "Circle", "size": 40, "fill": "#5B6270FF",
              "outline": "#2F343DFF", "outlineWidth": 4})
    s.append({"name": "layer/button", "shape": "RoundedRect", "width": 90, "height": 40, "radius": 14,
              "fill": "#FFC83DFF", "outline": "#7A5200FF", "outlineWidth": 4,
              "layers": [{"shape": "Triangle", "width": 22, "height": 16, "fill": "#7A5200FF", "rotation": 180}]})
    s.append({"name": "layer/gate", "shape": "Rect", "width": 48, "height": 36, "padding": 0, "fill": "#FFC83DFF",
              "layers": [{"shape": "Rect", "width": 14, "height": 80, "fill": "#2B2B2BFF", "rotation": 40,
                          "clip": True},
                         {"shape": "Rect", "width": 48, "height": 4, "fill": "#2B2B2BFF", "offset": [0, 16]},
                         {"shape": "Rect", "width": 48, "height": 4, "fill": "#2B2B2BFF", "offset": [0, -16]}]})
    s.append({"name": "layer/star", "shape": "Star", "size": 80, "points": 5, "innerRatio": 0.48,
              "fill": "#FFD23FFF", "outline": "#B07800FF", "outlineWidth": 4})
    s.append({"name": "layer/vortex", "shape": "Circle", "size": 128, "fill": "#5B2A9AFF",
              "layers": [{"shape": "Ring", "size": 104, "thickness": 10, "fill": "#B68CFFFF"},
                         {"shape": "Ring", "size": 70, "thickness": 8, "fill": "#D9C4FFFF"},
                         {"shape": "Rect", "width": 10, "height": 60, "fill": "#D9C4FFFF", "offset": [18, 18],
                          "rotation": 45},
                         {"shape": "Rect", "width": 10, "height": 60, "fill": "#D9C4FFFF", "offset": [-18, -18],
                          "rotation": 45},
                         {"shape": "Circle", "size": 28, "fill": "#1A0A33FF"}]})
    s.append({"name": "layer/finish", "shape": "Rect", "width": 50, "height": 50, "padding": 0, "fill": "#FFFFFFFF",
              "layers": [{"shape": "Rect", "width": 25, "height": 25, "padding": 0, "fill": "#1E1E24FF",
                          "offset": [-12.5, 12.5]},
                         {"shape": "Rect", "width": 25, "height": 25, "padding": 0, "fill": "#1E1E24FF",
                          "offset": [12.5, -12.5]}]})
    s.append({"name": "layer/zone_threepoint", "shape": "RoundedRect", "width": 64, "height": 64, "radius": 14,
              "fill": "#3D8BFF30", "outline": "#3D8BFFB0", "outlineWidth": 3})
    s.append({"name": "layer/zone_doubletap", "shape": "RoundedRect", "width": 64, "height": 64, "radius": 14,
              "fill": "#FFFFFF18", "outline": "#FFFFFF70", "outlineWidth": 2})
    s.append({"name": "layer/glass", "shape": "RoundedRect", "width": 240, "height": 40, "radius": 8,
              "fill": "#8FE3FF90", "outline": "#E8FBFFE0", "outlineWidth": 3,
              "layers": [{"shape": "Rect", "width": 10, "height": 60, "fill": "#FFFFFFB0", "offset": [-70, 0],
                          "rotation": 30, "clip": True},
                         {"shape": "Rect", "width": 6, "height": 60, "fill": "#FFFFFF90", "offset": [-56, 0],
                          "rotation": 30, "clip": True}]})
    s.append({"name": "layer/ipad", "shape": "Rect", "size": 20, "padding": 0, "pixelsPerUnit": 20,
              "fill": "#FFFFFFFF"})
    return s


SKINS = {
    # name: (walls fill, walls trim, fore colour, bg base, bg spot, ipad colour, vignette)
    "Classic": ("#CBD5E1FF", "#94A3B8FF", "#64748BC0", "#F1F5F9FF", "#E2E8F0FF", "#DCE3ECFF", False),
    "Night": ("#26305AFF", "#3B4A86FF", "#0E1430D0", "#141A33FF", "#263060FF", "#1B2244FF", True),
    "Candy": ("#F9A8D4FF", "#F472B6FF", "#DB2777B0", "#FFE4F1FF", "#FFF6FBFF", "#FBCFE8FF", False),
    "Neon": ("#111827FF", "#22D3EEFF", "#A21CAFC0", "#0B0F1AFF", "#1E1B4BFF", "#0F172AFF", True),
}


def skin_sprites(name):
    wall, trim, fore, bg, spot, _, _ = SKINS[name]
    p = "skin/%s/" % name
    s = []
    # Wall tiles: 1 x 5.12 units (50 x 256 px at 50 px a unit), stacked without seams. The
    # backdrop's wall column stands inside the course walls, so the tiles are kept faint:
    # pillars behind the course, not walls the ball seems to pass through.
    faint = lambda c, a: c[:7] + a
    for i, offs in enumerate(([-64, 0, 64], [-96, -32, 32, 96])):
        layers = [{"shape": "Rect", "width": 50, "height": 4, "padding": 0, "fill": faint(trim, "70"),
                   "offset": [0, y]} for y in offs]
        layers += [{"shape": "Rect", "width": 4, "height": 256, "padding": 0, "fill": faint(trim, "90"),
                    "offset": [x, 0]} for x in (-21, 21)]
        s.append({"name": p + "wall%d" % (i + 1), "shape": "Rect", "width": 50, "height": 256, "padding": 0,
                  "pixelsPerUnit": 50, "fill": faint(wall, "48"), "layers": layers})
    # Foreground pieces: about 0.5 x 7 units, see-through.
    s.append({"name": p + "fore1", "shape": "Capsule", "width": 24, "height": 350, "pixelsPerUnit": 50,
              "fill": faint(fore, "60")})
    s.append({"name": p + "fore2", "shape": "Capsule", "width": 16, "height": 350, "pixelsPerUnit": 50,
              "fill": faint(fore, "60"), "layers": [{"shape": "Circle", "size": 22, "fill": faint(fore, "70"),
                                                    "offset": [0, 120]},
                                                   {"shape": "Circle", "size": 22, "fill": faint(fore, "70"),
                                                    "offset": [0, -80]}]})
    # Background tiles: 10 x 5 units (200 x 100 px at 20 px a unit).
    dots = [(-80, 30), (-30, -25), (20, 35), (70, -10), (-60, -40), (45, 5)]
    for i in range(2):
        layers = [{"shape": "SoftDot", "size": 26 if (k + i) % 2 else 16, "fill": spot,
                   "offset": [x if i == 0 else -x, y]} for k, (x, y) in enumerate(dots)]
        s.append({"name": p + "bg%d" % (i + 1), "shape": "Rect", "width": 200, "height": 100, "padding": 0,
                  "pixelsPerUnit": 20, "fill": bg, "layers": layers})
    if name == "Neon":
        # A faint grid instead of spots.
        s[-2]["layers"] = [{"shape": "Rect", "width": 2, "height": 100, "padding": 0, "fill": "#22D3EE40",
                            "offset": [x, 0]} for x in range(-80, 100, 40)] + \
                          [{"shape": "Rect", "width": 200, "height": 2, "padding": 0, "fill": "#A21CAF40",
                            "offset": [0, y]} for y in (-25, 25)]
        s[-1]["layers"] = [{"shape": "Rect", "width": 2, "height": 100, "padding": 0, "fill": "#22D3EE40",
                            "offset": [x, 0]} for x in range(-80, 100, 40)] + \
                          [{"shape": "Rect", "width": 200, "height": 2, "padding": 0, "fill": "#A21CAF40",
                            "offset": [0, y]} for y in (-45, 5)]
    if name == "Night":
        # Starry tiles: small bright dots scattered by a fixed sequence.
        seed = 12345
        for tile in s[-2:]:
            stars = []
            for k in range(14):
                seed = (seed * 1103515245 + 12345) % 2147483648
                x = seed % 190 - 95
                seed = (seed * 1103515245 + 12345) % 2147483648
                y = seed % 90 - 45
                stars.append({"shape": "SoftDot", "size": 4 + k % 5, "fill": "#E6ECFFD0", "offset": [x, y]})
            tile["layers"] = stars
    return s


def build_skins(used):
    course = course_sprites()
    names = {c["name"] for c in course}
    missing = [u for u in used if u not in names]
    if missing:
        raise SystemExit("templates use sprites without recipes: %s" % missing)
    children = []
    for name in SKINS:
        recipes = skin_sprites(name)
        if name == "Classic":
            recipes = course + recipes
        write_json(os.path.join(A, "sprites", "skin_%s.json" % name.lower()), {"sprites": recipes})
        p = "skin/%s/" % name
        _, _, _, _, _, ipad, vignette = SKINS[name]
        comp = {"type": "EnvironmentSkin",
                "WallsSkin": [{"sprite": p + "wall1"}, {"sprite": p + "wall2"}],
                "ForegroundSkin": [{"sprite": p + "fore1"}, {"sprite": p + "fore2"}],
                "MovableBgSkin": [{"sprite": p + "bg1"}, {"sprite": p + "bg2"}],
                "BackgroundSkin": None,
                "AvailableVigniete": vignette,
                "WallsInFront": False,
                "iPadLeteralColor": ipad,
                "starController": None,
                "starUIController": None,
                "sprites": [{"sprite": u} for u in used]}
        children.append({"name": name, "components": [comp]})
    write_json(os.path.join(A, "prefabs", "world", "EnvironmentSkins.json"),
               {"name": "EnvironmentSkins", "children": children})


# ---------------------------------------------------------------- clips

def clip(name, length, wrap, curves):
    write_json(os.path.join(A, "anim", name + ".json"),
               {"name": name, "length": length, "wrapMode": wrap, "curves": curves})


def smooth(prop, keys, path=""):
    return {"path": path, "property": prop, "keys": [{"t": t, "v": v} for t, v in keys]}


def linear(prop, keys, path=""):
    return {"path": path, "property": prop, "keys": [[t, v] for t, v in keys]}


def build_clips():
    clip("LayerBasketSwish", 0.45, "Once", [
        smooth("scale.y", [(0, 1), (0.1, 1.35), (0.25, 0.85), (0.45, 1)], "Net"),
        smooth("scale.x", [(0, 1), (0.1, 0.85), (0.25, 1.08), (0.45, 1)], "Net"),
        smooth("scale.x", [(0, 1), (0.12, 1.12), (0.45, 1)], "Ring"),
    ])
    clip("LayerStarCollect", 0.35, "Once", [
        smooth("scale.x", [(0, 1), (0.35, 1.8)]), smooth("scale.y", [(0, 1), (0.35, 1.8)]),
        linear("color.a", [(0, 1), (0.35, 0)]),
    ])
    clip("LayerSideToSide", 3.0, "Loop", [smooth("position.x", [(0, -2.2), (1.5, 2.2), (3.0, -2.2)])])
    clip("LayerSideToSideReverse", 3.0, "Loop", [smooth("position.x", [(0, 2.2), (1.5, -2.2), (3.0, 2.2)])])
    clip("LayerSideToSideWide", 3.6, "Loop", [smooth("position.x", [(0, -2.9), (1.8, 2.9), (3.6, -2.9)])])
    clip("LayerUpDown", 2.4, "Loop", [smooth("position.y", [(0, -1.4), (1.2, 1.4), (2.4, -1.4)])])
    clip("LayerSwing", 2.2, "Loop", [smooth("rotation", [(0, -22), (1.1, 22), (2.2, -22)])])
    clip("LayerSlideInRight", 0.7, "Once", [smooth("position.x", [(0, 4.5), (0.7, 0)])])
    clip("LayerDropIn", 0.5, "Once", [
        {"path": "", "property": "position.y", "keys": [{"t": 0, "v": 0, "out": 0}, {"t": 0.5, "v": -3.0, "in": -12}]}])
    # Comes in from behind the right wall over the first second, then sweeps; the loop
    # restarts at 1 s, where x is back at 0.
    clip("LayerEnterAndSweep", 4.0, "Once", [
        smooth("position.x", [(0, 5.4), (1.0, 0), (1.75, -2.6), (3.25, 2.6), (4.0, 0)]),
    ])


if __name__ == "__main__":
    used = build_layers()
    build_skins(used)
    build_clips()
    print("templates: %d, sprite keys: %d" % (len(LAYERS), len(used)))
