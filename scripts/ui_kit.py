"""Building blocks of the UI prefabs that scripts/make_popups.py and scripts/make_level_pages.py
write: rect transforms, texts, images, buttons, the popup card with its open and close clips,
in the pages' palette."""
import json, os
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
OUT = os.path.join(ASSETS, "prefabs", "popups")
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

def write(name, comp, background, out=OUT):
    root = node(name, stretch(), [comp], [background])
    with open(os.path.join(out, name + ".json"), "w") as f:
        json.dump(root, f, indent=1)
        f.write("\n")

def lock_picture(name, pos, size, color, anchor=(0.5, 0.5), hole="#00000040", active=None):
    """A padlock: a shackle ring half hidden behind a rounded body with a keyhole."""
    w = size
    shackle = node("Shackle", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, w * 0.22], [w * 0.62, w * 0.62]),
                   [image(color, "ui/shackle", sliced=False)])
    body = node("Body", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -w * 0.16], [w * 0.86, w * 0.62]),
                [image(color, "ui/rounded_small")],
                [node("Keyhole", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [w * 0.16, w * 0.16]),
                      [image(hole, "ui/circle", sliced=False)])])
    return node(name, rt(list(anchor), list(anchor), [0.5, 0.5], pos, [w, w]), [], [shackle, body], active=active)
