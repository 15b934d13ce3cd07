"""The shipped levels in map order, as the game reads them: the LevelManager's "levels" list in
assets/templates/GameManager.json, each naming a Level record in assets/settings/ whose "scene" is
the level's scene file in assets/scenes/.

  levels(assets)        -> [{"asset": "levels/Level01", "record": {...}, "scene": "Level01"}, ...]
  level_scenes(assets)  -> ["Level01", ...]

A missing or malformed file raises LevelListError with the file named, so a generator can report it
and stop instead of silently skipping levels.
"""
import json
import os


class LevelListError(Exception):
    pass


def _read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as error:
        raise LevelListError(f"{path}: {error}")


def level_assets(assets):
    """The Level asset names of the LevelManager, in map order."""
    path = os.path.join(assets, "templates", "GameManager.json")
    doc = _read(path)

    def find(objects):
        for o in objects:
            for c in o.get("components", []):
                if c.get("type") == "LevelManager":
                    return c.get("fields", {}).get("levels")
            found = find(o.get("children", []))
            if found is not None:
                return found
        return None

    names = find(doc.get("objects", []))
    if not isinstance(names, list) or not all(isinstance(n, str) for n in names):
        raise LevelListError(f"{path}: no LevelManager with a list of levels")
    return names


def levels(assets):
    out = []
    for name in level_assets(assets):
        path = os.path.join(assets, "settings", name + ".json")
        record = _read(path)
        scene = record.get("scene") if isinstance(record, dict) else None
        if not isinstance(scene, str) or not scene:
            raise LevelListError(f"{path}: the level names no scene")
        out.append({"asset": name, "record": record, "scene": scene})
    return out


def level_scenes(assets):
    return [level["scene"] for level in levels(assets)]
