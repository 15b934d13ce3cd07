#!/usr/bin/env python3
"""Writes the enemies' and the boss's templates, and places enemy spawn points and the boss in the levels.

  tools/generate_enemies.py --templates      the enemy, platform, marker, bullet and boss templates
  tools/generate_enemies.py --scenes         the spawn points (and bosses) of every level in PLAN
  tools/generate_enemies.py --all            both

Spawn points go under the scene's root object "EnemySpawnPoints" (made when missing; only its
children are rewritten), one per enemy spot the city generator reserved (City/CitySpots/
EnemySpawnSpots), each facing the city's monster start. A boss level gets one "BossManager" root
(an instance of the BossManager template) on its first enemy spot. Run it again after
generate_city.py or a merge: the rest of each scene is kept as it is, and the same input always gives
the same file. A line per scene on stdout; problems on stderr with exit status 2. --check changes
nothing and exits 1 when a file would change.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import city_templates as T  # noqa: E402
import enemy_templates as E  # noqa: E402
import level_list  # noqa: E402
from scene_json import write_checked  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def point(kind, mode="none", start=False, respawn=0.0, day=True, night=True, normal=True, hm1=True):
    return {"enemyType": kind, "spawnMode": mode, "spawnOnStart": start, "respawnPeriod": respawn,
            "activeDay": day, "activeNight": night, "activeNormal": normal, "activeHM1": hm1}


# Per level: one entry per reserved enemy spot, in spot order (extra spots stay empty). Points that are
# off in normal and hard mode 1 make the hard modes harder; hard mode 2 takes every point.
PLAN = {
    "Level01": {"points": [point("apc"), point("apcMini"), point("tank", "airdrop"), point("turret", normal=False),
                           point("apc", "airdrop", normal=False, hm1=False), point("apcMini", normal=False)]},
    "Level02": {"points": [point("tank"), point("apc", "airdrop"), point("apcMini"), point("turret", start=True),
                           point("apc", normal=False), point("tank", "airdrop", normal=False, hm1=False)]},
    "Level03": {"points": [point("apc"), point("tank", "airdrop"), point("turret", start=True), point("apcMini"),
                           point("apc", "airdrop", normal=False), point("tank", normal=False, hm1=False),
                           point("apcMini", respawn=15.0, normal=False, hm1=False)]},
    "Level04": {"points": [point("tank"), point("apc", "airdrop"), point("turret", start=True), point("apcMini", normal=False),
                           point("tank", "airdrop"), point("apc", normal=False), point("turret", normal=False),
                           point("apcMini", "airdrop", respawn=15.0, normal=False, hm1=False)]},
    "Level05": {"points": [], "boss": True},
    "Level06": {"points": [point("apc"), point("tank", "airdrop"), point("turret", start=True), point("apcMini", normal=False),
                           point("apc", "airdrop"), point("tank", normal=False), point("turret", start=True, normal=False),
                           point("apcMini", "airdrop", respawn=15.0, normal=False, hm1=False)]},
    "Level07": {"points": [point("tank"), point("apc", "airdrop"), point("turret", start=True), point("apcMini", normal=False),
                           point("tank", "airdrop"), point("apc", normal=False), point("turret", normal=False),
                           point("tank", "airdrop", normal=False, hm1=False),
                           point("apcMini", respawn=12.0, normal=False, hm1=False)]},
    "Level08": {"points": [point("apc", normal=False), point("tank", "airdrop"), point("turret", start=True), point("apcMini", "airdrop", normal=False),
                           point("tank"), point("turret", start=True), point("apc", "airdrop", normal=False),
                           point("tank", normal=False), point("apc", normal=False, hm1=False),
                           point("apcMini", "airdrop", respawn=12.0, normal=False, hm1=False)]},
    "Level09": {"points": [point("tank"), point("apc", "airdrop", normal=False), point("turret", start=True), point("apc", normal=False),
                           point("tank", "airdrop"), point("turret", start=True), point("apcMini", normal=False),
                           point("tank", "airdrop", normal=False), point("turret", normal=False, hm1=False),
                           point("apc", respawn=12.0, normal=False, hm1=False)]},
    "Level10": {"points": [], "boss": True},
    "Level11": {"points": [point("tank"), point("apc", "airdrop", normal=False), point("turret", start=True), point("tank", "airdrop"),
                           point("apc", normal=False), point("turret", start=True), point("apcMini", "airdrop", normal=False),
                           point("tank", normal=False), point("apc", "airdrop", normal=False),
                           point("turret", normal=False, hm1=False), point("tank", respawn=12.0, normal=False, hm1=False)]},
    "Level12": {"points": [point("tank", "airdrop"), point("apc", normal=False), point("turret", start=True), point("tank"),
                           point("apc", "airdrop", normal=False), point("turret", start=True, normal=False), point("tank", "airdrop"),
                           point("apc", normal=False), point("tank", normal=False), point("turret", normal=False, hm1=False),
                           point("apc", "airdrop", respawn=10.0, normal=False, hm1=False)]},
    "Level13": {"points": [point("tank"), point("apc", "airdrop", normal=False), point("turret", start=True), point("tank", "airdrop"),
                           point("apc", normal=False), point("turret", start=True), point("tank", normal=False),
                           point("apcMini", "airdrop", normal=False), point("tank", "airdrop", normal=False), point("apc", normal=False),
                           point("turret", normal=False, hm1=False), point("tank", respawn=10.0, normal=False, hm1=False)]},
    "Level14": {"points": [point("tank", "airdrop"), point("tank"), point("turret", start=True), point("apc", "airdrop", normal=False),
                           point("tank"), point("turret", start=True, normal=False), point("apc", normal=False), point("tank", "airdrop", normal=False),
                           point("turret", start=True, normal=False), point("tank", normal=False),
                           point("apc", "airdrop", normal=False, hm1=False),
                           point("tank", "airdrop", respawn=10.0, normal=False, hm1=False)]},
    "Level15": {"points": [], "boss": True},
}


# How hard a level's enemies hit, as a share of their weapons' damage (the same share in every mode):
# the first level's at FIRST_DAMAGE, each later one DAMAGE_STEP more, so difficulty rises with the map.
FIRST_DAMAGE = 0.7
DAMAGE_STEP = 0.05


def level_damage(number):
    """The damage share of the level at 1-based position `number` in the map order."""
    return round(FIRST_DAMAGE + DAMAGE_STEP * (number - 1), 3)


class GenerateError(Exception):
    pass


# The ids of the spawn points and the boss manager in a level scene: above the city's (10000..79999)
# and below the loot's (90000), so a rerun in any order after a merge gives the same file.
ENEMY_IDS = 80000
ENEMY_IDS_END = 90000
CHECK = {"on": False, "changed": []}


def write_json(path, doc):
    """Writes `doc`, or under --check only notes that the file would change."""
    write_checked(path, doc, CHECK, ROOT)


def max_id(node):
    best = node.get("id", 0) if isinstance(node, dict) and isinstance(node.get("id", 0), int) else 0
    values = node.values() if isinstance(node, dict) else node if isinstance(node, list) else []
    for value in values:
        if isinstance(value, (dict, list)):
            best = max(best, max_id(value))
    return best


def all_ids(node):
    if isinstance(node, dict):
        if isinstance(node.get("id"), int):
            yield node["id"]
        for value in node.values():
            if isinstance(value, (dict, list)):
                yield from all_ids(value)
    elif isinstance(node, list):
        for value in node:
            yield from all_ids(value)


def find_path(objects, names, offset=(0.0, 0.0, 0.0)):
    """The object at a name path below the scene roots and its world position (no rotations on the way)."""
    for o in objects:
        if o.get("name") != names[0]:
            continue
        if o.get("rotation") or o.get("scale"):
            raise GenerateError(f"{names[0]} must not be rotated or scaled")
        p = [a + b for a, b in zip(offset, o.get("position", [0, 0, 0]))]
        if len(names) == 1:
            return o, p
        return find_path(o.get("children", []), names[1:], p)
    return None, None


def spawn_point(ids, name, position, yaw, fields):
    marker = {"template": "EnemyHighlight", "id": ids(), "name": "Highlight"}
    component = {"type": "EnemySpawnPoint", "id": ids(), "fields": dict(
        fields, apcMiniTemplate="EnemyApcMini", apcTemplate="EnemyApc", tankTemplate="EnemyTank",
        turretTemplate="EnemyTurret", landingTemplate="EnemyLandingPlatform", highlightObject=marker["id"])}
    o = {"id": ids(), "name": name, "position": T.r3(position)}
    if abs(yaw) > 1e-9:
        o["rotation"] = T.r3([0, yaw, 0])
    o["components"] = [component]
    o["children"] = [marker]
    return o


def place(scene_name, assets, number):
    plan = PLAN[scene_name]
    path = os.path.join(assets, "scenes", scene_name + ".json")
    try:
        with open(path, encoding="utf-8") as f:
            scene = json.load(f)
    except (OSError, ValueError) as error:
        raise GenerateError(f"{path}: {error}")
    objects = scene.setdefault("objects", [])
    spots_root, spots_at = find_path(objects, ["City", "CitySpots", "EnemySpawnSpots"])
    _, start = find_path(objects, ["City", "CitySpots", "MonsterStart"])
    if spots_root is None or start is None:
        raise GenerateError(f"{path}: no City/CitySpots with EnemySpawnSpots and MonsterStart (run generate_city.py)")
    spots = [[a + b for a, b in zip(spots_at, s.get("position", [0, 0, 0]))] for s in spots_root.get("children", [])]
    if len(spots) < len(plan["points"]) or (plan.get("boss") and not spots):
        raise GenerateError(f"{path}: {len(spots)} enemy spots reserved, the plan needs {max(len(plan['points']), 1)}")

    holder = next((o for o in objects if o.get("name") == "EnemySpawnPoints" and "template" not in o), None)
    if holder is None:
        holder = {"id": 0, "name": "EnemySpawnPoints"}
        objects.append(holder)
    holder.pop("children", None)
    boss_at = next((k for k, o in enumerate(objects) if o.get("template") == "BossManager"), len(objects))
    objects[:] = [o for o in objects if not (o.get("template") == "BossManager")]
    if not holder["id"]:
        holder["id"] = max_id(objects) + 1
    clash = [o.get("name") or o.get("template") for o in objects
             if any(ENEMY_IDS <= i < ENEMY_IDS_END for i in all_ids(o))]
    if clash:
        raise GenerateError(f"{path}: {', '.join(map(str, clash))} use ids of the enemies' range "
                            f"{ENEMY_IDS}..{ENEMY_IDS_END - 1}")
    ids = T.Ids(ENEMY_IDS)

    def yaw_towards_start(p):
        return round(math.degrees(math.atan2(start[0] - p[0], start[2] - p[2])), 1)

    points = [spawn_point(ids, f"EnemySpawnPoint{k}", spots[k], yaw_towards_start(spots[k]),
                          dict(fields, damageScale=level_damage(number)))
              for k, fields in enumerate(plan["points"])]
    if points:
        holder["children"] = points
    summary = f"{scene_name}: spawn points {len(points)}"
    if plan.get("boss"):
        p = spots[0]
        boss = {"template": "BossManager", "id": ids(), "name": "BossManager", "position": T.r3(p)}
        if abs(yaw_towards_start(p)) > 1e-9:
            boss["rotation"] = T.r3([0, yaw_towards_start(p), 0])
        objects.insert(min(boss_at, len(objects)), boss)  # where it was, so a rerun keeps the file
        summary += ", boss manager"
    write_json(path, scene)
    print(summary)


def generate_templates(assets):
    for name, doc in E.all_templates().items():
        write_json(os.path.join(assets, "templates", name + ".json"), doc)
    for name, doc in E.all_materials().items():
        write_json(os.path.join(assets, "materials", name + ".json"), doc)
    print(f"templates: {len(E.all_templates())}, materials: {len(E.all_materials())}")


def main(argv):
    usage = "usage: generate_enemies.py [--assets DIR] [--check] (--templates | --scenes | --all)"
    assets = os.path.join(ROOT, "assets")
    templates = scenes = False
    i = 0
    while i < len(argv):
        arg = argv[i]
        if arg in ("-h", "--help"):
            print(usage)
            print(__doc__.strip())
            return 0
        if arg == "--assets":
            if i + 1 >= len(argv):
                print("generate_enemies.py: --assets needs a folder", file=sys.stderr)
                return 2
            assets = argv[i + 1]
            i += 2
            continue
        if arg == "--templates":
            templates = True
        elif arg == "--scenes":
            scenes = True
        elif arg == "--all":
            templates = scenes = True
        elif arg == "--check":
            CHECK["on"] = True
        else:
            print(f"generate_enemies.py: unknown argument {arg} ({usage})", file=sys.stderr)
            return 2
        i += 1
    if not templates and not scenes:
        print(f"generate_enemies.py: nothing to do ({usage})", file=sys.stderr)
        return 2
    try:
        if templates:
            generate_templates(assets)
        if scenes:
            try:
                listed = level_list.level_scenes(assets)
            except level_list.LevelListError as error:
                raise GenerateError(str(error))
            unplanned = [s for s in listed if s not in PLAN]
            if unplanned:
                raise GenerateError(f"no PLAN entry for {', '.join(unplanned)}")
            for number, name in enumerate(listed, 1):
                place(name, assets, number)
    except GenerateError as error:
        print(f"generate_enemies.py: {error}", file=sys.stderr)
        return 2
    return 1 if CHECK["changed"] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
