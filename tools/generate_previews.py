#!/usr/bin/env python3
"""Draws each level's preview picture, the plan the map shows for the selected level, from the level's
own scene: a view from above of its ground, roads, water, park, buildings and props, in day or night
colours, with the monster's start marked.

  tools/generate_previews.py           every level of the level list
  tools/generate_previews.py --check   exit status 1 when a committed preview differs from what it would draw

The level list is the GameManager template's "levels"; each record's "previewImage" names the picture
(under assets/sprites/) and its "scene" the scene file. Run it again after generate_city.py: the same
scene always gives the same bytes. Problems go to stderr with exit status 2.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate_sprites import Canvas, rgb  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
W, H = 240, 160

DAY = {"ground": "#7cb65a", "road": "#5b5f66", "crossing": "#8a8e96", "water": "#3f8fd8", "lawn": "#5fa548",
       "tree": "#2f7a36", "building": "#d9c6a5", "tall": "#b7a48c", "roof": "#8d5a44", "prop": "#f2d14b",
       "start": "#e8453c", "edge": "#2c2f36", "wall": "#9a3f34"}
NIGHT = {"ground": "#2d4a3a", "road": "#2a2d35", "crossing": "#3c404a", "water": "#1d3c66", "lawn": "#28503a",
         "tree": "#173a27", "building": "#4b4f66", "tall": "#3c3f55", "roof": "#2c2d3d", "prop": "#ffd766",
         "start": "#ff6a5a", "edge": "#0f1117", "wall": "#6b3b4a", "window": "#ffd55c"}
TALL = ("Tower", "HighRise", "Office", "Skyscraper")


class PreviewError(Exception):
    pass


def load_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        raise PreviewError(f"{os.path.relpath(path, ROOT)}: {e}")


def level_records():
    manager = load_json(os.path.join(ASSETS, "templates", "GameManager.json"))
    found = []

    def walk(node):
        if isinstance(node, dict):
            if isinstance(node.get("levels"), list):
                found.extend(node["levels"])
            for v in node.values():
                walk(v)
        elif isinstance(node, list):
            for v in node:
                walk(v)
    walk(manager)
    if not found:
        raise PreviewError("templates/GameManager.json: no level list")
    return [load_json(os.path.join(ASSETS, "settings", name + ".json")) for name in found]


def city_root(scene):
    for obj in scene.get("objects", []):
        if obj.get("name") == "City":
            return obj
    raise PreviewError("no City root")


def children(node, name):
    for c in node.get("children", []):
        if c.get("name") == name:
            return c.get("children", [])
    return []


def draw(record, scene):
    colours = NIGHT if record.get("dayTime") == "Night" else DAY
    c = lambda k: rgb(colours[k])  # noqa: E731
    city = city_root(scene)
    # The plan is cropped to the built-up middle: the buildings' and props' spread with a margin (the
    # ground of a bounded level reaches far beyond it), so the map's card shows the city large.
    reach = 0.0
    for group in ("Buildings", "Props"):
        for o in children(city, group):
            p = o.get("position", [0, 0, 0])
            reach = max(reach, abs(p[0]) * H / W, abs(p[2]))
    size = max(60.0, 2.0 * reach + 24.0)
    k = min(W, H) / size

    def at(x, z):
        return W / 2 + x * k, H / 2 - z * k

    def box(x, z, sx, sz, colour, radius=0.0):
        ax, ay = at(x - sx / 2, z + sz / 2)
        bx, by = at(x + sx / 2, z - sz / 2)
        picture.rect(ax, ay, bx, by, colour, radius)

    picture = Canvas(W, H)
    picture.rect(0, 0, W, H, c("ground"))
    for water in children(city, "Water"):
        p, s = water.get("position", [0, 0, 0]), water.get("scale", [1, 1, 1])
        box(p[0], p[2], s[0] * 10.0, s[2] * 10.0, c("water"))
    for lawn in children(city, "Park"):
        p, s = lawn.get("position", [0, 0, 0]), lawn.get("scale")
        if s:
            box(p[0], p[2], s[0], s[2], c("lawn"))
        else:
            x, y = at(p[0], p[2])
            picture.circle(x, y, 1.6, c("tree"))
    for road in children(city, "Roads"):
        p, s = road.get("position", [0, 0, 0]), road.get("scale", [1, 1, 1])
        box(p[0], p[2], s[0], s[2], c("crossing" if road.get("name", "").startswith("Crossing") else "road"))
    for building in children(city, "Buildings"):
        p, kind = building.get("position", [0, 0, 0]), building.get("template", "")
        tall = any(t in kind for t in TALL)
        side = 8.0 if tall else 7.0
        box(p[0], p[2], side, side, c("edge"), 1.0)
        box(p[0], p[2], side - 1.6, side - 1.6, c("tall" if tall else "building"), 0.8)
        if "window" in colours:
            x, y = at(p[0], p[2])
            picture.rect(x - 1.2, y - 1.2, x + 1.2, y + 1.2, c("window"))
        else:
            box(p[0], p[2], side * 0.45, side * 0.45, c("roof"), 0.5)
    for prop in children(city, "Props"):
        p = prop.get("position", [0, 0, 0])
        x, y = at(p[0], p[2])
        picture.circle(x, y, 1.4, c("prop"))
    for wall in children(city, "ArenaWalls"):
        p, s = wall.get("position", [0, 0, 0]), wall.get("scale", [1, 1, 1])
        box(p[0], p[2], max(s[0], 1.5), max(s[2], 1.5), c("wall"))
    for spot in children(city, "CitySpots"):
        if spot.get("name") == "MonsterStart":
            p = spot.get("position", [0, 0, 0])
            x, y = at(p[0], p[2])
            picture.circle(x, y, 4.0, c("edge"))
            picture.circle(x, y, 3.0, c("start"))
    picture.frame(0, 0, W, H, 3.0, c("edge"), 6.0)
    return picture.png()


def main():
    args = sys.argv[1:]
    if any(a not in ("--check",) for a in args):
        print(f"generate_previews: unknown option {next(a for a in args if a != '--check')}", file=sys.stderr)
        return 2
    check = "--check" in args
    stale = []
    try:
        for record in level_records():
            name, scene_name = record.get("previewImage", ""), record.get("scene", "")
            if not name:
                continue
            scene = load_json(os.path.join(ASSETS, "scenes", scene_name + ".json"))
            try:
                data = draw(record, scene)
            except PreviewError as e:
                raise PreviewError(f"scenes/{scene_name}: {e}")
            path = os.path.join(ASSETS, "sprites", name + ".png")
            old = open(path, "rb").read() if os.path.exists(path) else None
            if check:
                if old != data:
                    stale.append(name)
                continue
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if old != data:
                with open(path, "wb") as f:
                    f.write(data)
            print(f"{name}.png {W}x{H} from {scene_name}")
    except PreviewError as e:
        print(f"generate_previews: {e}", file=sys.stderr)
        return 2
    for name in stale:
        print(f"stale: {name}.png", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
