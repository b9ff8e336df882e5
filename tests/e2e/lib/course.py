# Shared by the end-to-end checks written in Python: what the shipped course data says.
import glob
import json


def ball_limit_x(src, slack=0.05):
    """How far from the centre the ball's centre can be: the inner faces of every template's
    side walls (all courses and directions use the same templates), less the ball's radius,
    plus a little slack for a ball pressed into a wall."""
    inner = []
    for f in glob.glob(f"{src}/assets/prefabs/layers/Layer*.json"):
        for c in json.load(open(f)).get("children", []):
            if c["name"] in ("LeftWall", "RightWall"):
                box = next(k for k in c["components"] if k["type"] == "BoxCollider2D")
                inner.append(abs(c["transform"]["position"][0]) - box["size"][0] / 2)
    player = json.load(open(f"{src}/assets/prefabs/player/DefaultPlayer.json"))
    radius = next(k for k in player["components"] if k["type"] == "CircleCollider2D")["radius"]
    return min(inner) - radius + slack
