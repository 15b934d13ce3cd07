#!/usr/bin/env python3
"""Writes the hand-made part of a level scene: the objects every level holds besides the generated ones.

  tools/new_level.py --all [--check]        every level of the game manager's level list
  tools/new_level.py Level16 ... [--check]  the named scenes (new ones are created)

The skeleton is the game-manager object (a copy that finds the live one removes itself), the level
controller, the "EnemySpawnPoints" holder that generate_enemies.py fills, the level interface, the
monster selector and the camera rig (on the city's MonsterStart spot, facing its MonsterLooksAt), the controls tutor and the level's goals (what
the HUD's goal arrow points at). These keep ids 1..11; the generators
add their roots above them (the city from 10000, enemies from 80000, loot from 90000), so this tool
can run first, on a scene of any age, and leaves everything else in the scene as it is.

Run order for a new level: write tools/city_layouts/<scene>.json and assets/settings/levels/<scene>.json,
add the level to assets/templates/GameManager.json and to PLAN in tools/generate_enemies.py, then
this tool, then the generators in their usual order. --check changes nothing and exits 1 when a
file would change. A line per scene on stdout; problems on stderr with exit status 2.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_list  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKELETON_IDS = 999  # hand-made objects stay at or below this id


def skeleton(start):
    x, z, yaw = start
    # The monster and its camera face the same way, so the first frame already shows what lies ahead.
    turned = {"rotation": [0, yaw, 0]} if yaw else {}
    return [
        {"template": "GameManager", "id": 1},
        {"id": 2, "name": "LevelController", "components": [{"type": "LevelController", "id": 3}]},
        {"id": 4, "name": "EnemySpawnPoints"},
        {"template": "IngameUI", "id": 5},
        dict({"template": "MonsterSelector", "id": 6, "position": [x, 0, z]}, **turned),
        dict({"template": "GameCamera", "id": 7, "position": [x + 4, 2, z + 1]}, **turned),
        {"template": "ControlsTutor", "id": 8},
        {"id": 10, "name": "LevelGoals", "components": [{"type": "LevelGoals", "id": 11}]},
    ]


def monster_start(objects):
    """Where the monster and its camera rig stand and the way they face (degrees about the up axis):
    the spot the city generator keeps clear for it (City/CitySpots/MonsterStart), turned towards
    City/CitySpots/MonsterLooksAt; the origin facing north while the scene has no city yet (run
    again after it)."""
    spots = {}
    for root in objects:
        if isinstance(root, dict) and root.get("name") == "City":
            for group in root.get("children", []):
                if group.get("name") == "CitySpots":
                    for spot in group.get("children", []):
                        spots[spot.get("name")] = spot.get("position", [0, 0, 0])
    if "MonsterStart" not in spots:
        return 0, 0, 0
    x, _, z = spots["MonsterStart"]
    yaw = 0.0
    if "MonsterLooksAt" in spots:
        lx, _, lz = spots["MonsterLooksAt"]
        if (lx, lz) != (x, z):
            yaw = round(math.degrees(math.atan2(lx - x, lz - z)), 1)
    return x, z, yaw


def with_skeleton(scene):
    """The scene with its skeleton objects in place: each replaced by its standard form, the
    spawn-point holder keeping its children; the other roots follow in their order."""
    objects = scene.get("objects", [])
    by_id = {o.get("id"): o for o in objects if isinstance(o, dict)}
    fresh = skeleton(monster_start(objects))
    ids = {o["id"] for o in fresh}
    out = []
    for o in fresh:
        old = by_id.get(o["id"])
        if o.get("name") == "EnemySpawnPoints" and old is not None and old.get("children"):
            o["children"] = old["children"]
        out.append(o)
    out += [o for o in objects if not (isinstance(o, dict) and o.get("id") in ids)]
    doc = {"format_version": scene.get("format_version", 1)}
    doc.update({k: v for k, v in scene.items() if k not in ("format_version", "objects")})
    doc["objects"] = out
    return doc


def run(scenes, assets, check):
    changed = []
    for name in scenes:
        path = os.path.join(assets, "scenes", name + ".json")
        old_text = None
        scene = {"format_version": 1, "objects": []}
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old_text = f.read()
            try:
                scene = json.loads(old_text)
            except ValueError as error:
                raise level_list.LevelListError(f"{path}: {error}")
        text = json.dumps(with_skeleton(scene), indent=2) + "\n"
        if text == old_text:
            print(f"{name}: skeleton as it is")
            continue
        changed.append(path)
        if check:
            print(f"would change {os.path.relpath(path, ROOT)}")
            continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        print(f"{name}: skeleton {'written' if old_text is None else 'refreshed'}")
    return changed


def main(argv):
    usage = "usage: new_level.py [--assets DIR] [--check] (--all | SCENE ...)"
    assets = os.path.join(ROOT, "assets")
    everything = check = False
    scenes = []
    i = 0
    while i < len(argv):
        arg = argv[i]
        if arg in ("-h", "--help"):
            print(usage)
            print(__doc__.strip())
            return 0
        if arg == "--assets":
            if i + 1 >= len(argv):
                print("new_level.py: --assets needs a folder", file=sys.stderr)
                return 2
            assets = argv[i + 1]
            i += 2
            continue
        if arg == "--all":
            everything = True
        elif arg == "--check":
            check = True
        elif arg.startswith("-"):
            print(f"new_level.py: unknown option {arg}", file=sys.stderr)
            return 2
        elif not arg.isidentifier():
            print(f"new_level.py: {arg} is not a plain scene name", file=sys.stderr)
            return 2
        else:
            scenes.append(arg)
        i += 1
    try:
        if everything:
            scenes = level_list.level_scenes(assets) + [s for s in scenes if s not in level_list.level_scenes(assets)]
        if not scenes:
            print(f"new_level.py: nothing to do ({usage})", file=sys.stderr)
            return 2
        changed = run(scenes, assets, check)
    except level_list.LevelListError as error:
        print(f"new_level.py: {error}", file=sys.stderr)
        return 2
    return 1 if check and changed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
