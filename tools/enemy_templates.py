"""Object templates and materials of the enemies and the boss, built from boxes, cylinders and spheres.

An enemy is a destructible prop of type Enemies (intact look = the Enemy's enemyBase, loose pieces,
dust) that stays as a wreck when broken, with an Enemy record of its weapon numbers and a weapon: a
turret with an aim constraint, a barrel with a look-at constraint, a muzzle, a muzzle flash and a
range sphere (trigger) on the weapon's own object, apart from the prop's solid box. Written by
generate_enemies.py --templates; the files can be tuned by hand afterwards.
"""
import city_templates as T
from city_templates import Ids, comp, obj, shape

MATERIALS = {
    "EnemyArmour": ([0.33, 0.38, 0.22, 1], False),
    "EnemyArmourDark": ([0.20, 0.23, 0.14, 1], False),
    "EnemyMuzzleFlash": ([1.0, 0.85, 0.30, 1], False),
    "EnemyTracer": ([1.0, 0.55, 0.15, 1], False),
    "EnemyParachute": ([0.95, 0.55, 0.15, 1], False),
    "EnemyMarker": ([0.95, 0.15, 0.10, 1], False),
}

BULLET_SPEED = 22.0

# name: (type, body size [x, y, z], turret height, barrel length, weapon numbers, range radius)
ENEMIES = {
    "EnemyApcMini": ("apcMini", [1.0, 0.8, 1.6], 0.95, 0.6,
                     {"bulletDamageNormal": 0.01, "bulletDamageHM1": 0.015, "bulletDamageHM2": 0.02,
                      "bulletScatter": 3.0, "shotsPerMinute": 90, "shotsInClip": 6, "reloadTime": 3}, 20.0),
    "EnemyApc": ("apc", [1.3, 1.0, 2.2], 1.2, 0.8,
                 {"bulletDamageNormal": 0.015, "bulletDamageHM1": 0.02, "bulletDamageHM2": 0.03,
                  "bulletScatter": 2.5, "shotsPerMinute": 60, "shotsInClip": 8, "reloadTime": 3}, 24.0),
    "EnemyTank": ("tank", [1.6, 0.9, 2.6], 1.2, 1.4,
                  {"bulletDamageNormal": 0.04, "bulletDamageHM1": 0.06, "bulletDamageHM2": 0.08,
                   "bulletScatter": 1.5, "shotsPerMinute": 20, "shotsInClip": 3, "reloadTime": 4}, 34.0),
    "EnemyTurret": ("turret", [1.2, 1.4, 1.2], 1.6, 1.0,
                    {"bulletDamageNormal": 0.008, "bulletDamageHM1": 0.012, "bulletDamageHM2": 0.016,
                     "bulletScatter": 4.0, "shotsPerMinute": 120, "shotsInClip": 10, "reloadTime": 4}, 30.0),
}
TEMPLATE_OF_TYPE = {kind: name for name, (kind, *_rest) in ENEMIES.items()}


def enemy_template(name):
    kind, size, turret_y, barrel_length, numbers, reach = ENEMIES[name]
    sx, sy, sz = size
    turret_ids = {}

    def intact(ids):
        if kind == "turret":
            parts = [shape(ids, "Base", "Cylinder", "EnemyArmourDark", [0, sy / 2, 0], [sx, sy / 2, sz])]
        else:
            parts = [shape(ids, "Hull", "Cube", "EnemyArmour", [0, sy / 2 + 0.15, 0], [sx, sy * 0.7, sz])]
            wheels = 3 if kind in ("apc", "tank") else 2
            for ix in (-1, 1):
                for k in range(wheels):
                    z = (k - (wheels - 1) / 2) * sz / wheels * 1.2
                    parts.append(shape(ids, "Wheel", "Cylinder", "CityTyre", [ix * sx / 2, 0.2, z], [0.4, 0.1, 0.4],
                                       rotation=[0, 0, 90]))
        # The turret turns about its vertical axis only; the barrel pitches towards the aiming point.
        flash = obj(ids, "MuzzleFire", [0, 0, 0.1], active=False, children=[
            shape(ids, "Flash", "Sphere", "EnemyMuzzleFlash", [0, 0, 0], [0.25, 0.25, 0.4])])
        muzzle = obj(ids, "Muzzle", [0, 0, barrel_length], children=[flash])
        barrel = obj(ids, "Barrel", [0, 0.1, 0.2], components=[comp(ids, "LookAtConstraint")], children=[
            shape(ids, "Tube", "Cylinder", "EnemyArmourDark", [0, 0, barrel_length / 2], [0.12, barrel_length / 2, 0.12],
                  rotation=[90, 0, 0]),
            muzzle])
        turret = obj(ids, "Turret", [0, turret_y, 0],
                     components=[comp(ids, "AimConstraint", {"rotationAxis": 2})],
                     children=[shape(ids, "Dome", "Cube", "EnemyArmour", [0, 0.1, 0], [sx * 0.6, 0.35, sx * 0.7]),
                               barrel])
        turret_ids.update(turret=turret["id"], barrel=barrel["id"], muzzle=muzzle["id"], flash=flash["id"])
        return parts + [turret]

    doc = T.prop_template(name, "Enemies", intact, size, "EnemyArmourDark", pieces=3, kill_timer=2.0)
    root = doc["objects"][0]
    ids = Ids(5000)
    controller = root["components"][1]
    controller["fields"]["isDisappearing"] = False  # the wreck stays until a respawn or the level's end
    controller["fields"]["scoreValue"] = 40
    enemy = comp(ids, "Enemy", dict(numbers, enemyBase=controller["fields"]["buildingMesh"]))
    root["components"].append(enemy)
    weapon = obj(ids, "Weapon", components=[
        comp(ids, "SphereCollider", {"isTrigger": True, "radius": reach}),
        comp(ids, "EnemyWeapon", {"_enemy": enemy["id"], "turret": turret_ids["turret"],
                                  "barrel": turret_ids["barrel"], "muzzle": turret_ids["muzzle"],
                                  "muzzleFire": turret_ids["flash"], "bullet": "EnemyBullet"})])
    root["children"].append(weapon)
    return doc


def landing_platform_template():
    ids = Ids()
    root_id = ids()
    deck = shape(ids, "Deck", "Cube", "EnemyArmourDark", [0, -0.1, 0], [2.4, 0.2, 3.0])
    cords = [shape(ids, "Cord", "Cube", "CityMetal", [ix * 0.9, 3.0, iz * 1.1], [0.03, 6.0, 0.03])
             for ix in (-1, 1) for iz in (-1, 1)]
    chute = obj(ids, "Shute", children=[shape(ids, "Canopy", "Sphere", "EnemyParachute", [0, 6.2, 0], [4.5, 1.4, 4.5])]
                + cords)
    engines = [obj(ids, f"Engine{k}", [ix * 1.3, 0.0, iz * 1.6], children=[
        shape(ids, "Nozzle", "Cylinder", "CityMetal", [0, 0, 0], [0.35, 0.25, 0.35])])
        for k, (ix, iz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)])]
    platform = comp(ids, "ApcLandingPlatform", {"shute": chute["id"], "engines": [e["id"] for e in engines]})
    root = {"id": root_id, "name": "EnemyLandingPlatform", "components": [platform], "children": [deck, chute] + engines}
    return {"format_version": 1, "objects": [root]}


def highlight_template():
    ids = Ids()
    root_id = ids()
    arrow = obj(ids, "Arrow", [0, 4.5, 0], components=[comp(ids, "AnimationScript", {
        "isAnimated": True, "isRotating": True, "rotationAngle": [0, 360, 0], "rotationSpeed": 0.5})], children=[
        shape(ids, "Head", "Cube", "EnemyMarker", [0, -0.6, 0], [0.7, 0.7, 0.7], rotation=[45, 0, 45]),
        shape(ids, "Shaft", "Cube", "EnemyMarker", [0, 0.3, 0], [0.3, 1.2, 0.3])])
    return {"format_version": 1, "objects": [{"id": root_id, "name": "EnemyHighlight", "children": [arrow]}]}


def bullet_template():
    ids = Ids()
    root_id = ids()
    components = [comp(ids, "Rigidbody", {"type": "Kinematic", "useGravity": False}),
                  comp(ids, "SphereCollider", {"isTrigger": True, "radius": 0.2}),
                  comp(ids, "Bullet", {"hitFX": "EnemyBulletHit", "speed": BULLET_SPEED, "hitBuildings": True})]
    children = [shape(ids, "Tracer", "Sphere", "EnemyTracer", [0, 0, 0], [0.12, 0.12, 0.35])]
    return {"format_version": 1, "objects": [{"id": root_id, "name": "EnemyBullet", "components": components,
                                              "children": children}]}


def bullet_hit_template():
    ids = Ids()
    root_id = ids()
    burst = comp(ids, "ParticleSystem", {"duration": 0.4, "looping": False, "startLifetime": 0.4, "startSpeed": 4.0,
                                         "startSize": 0.25, "startColor": [1.0, 0.7, 0.3, 1.0], "gravityModifier": 0.5,
                                         "maxParticles": 16, "rateOverTime": 0, "bursts": [{"time": 0, "count": 10}],
                                         "shapeRadius": 0.2})
    return {"format_version": 1, "objects": [{"id": root_id, "name": "EnemyBulletHit", "components": [burst]}]}


BOSS_MONSTERS = ["Raptor", "Gorlax", "Monster03", "Robogorlax", "Kong", "RedDragon"]


def boss_manager_template():
    """The boss manager with its AI and one complete monster per possible boss (roster order)."""
    ids = Ids()
    root_id = ids()
    components = [comp(ids, "BossManager"),
                  comp(ids, "PlayerAIControl", {"moveRate": 1.0, "turnRate": 1.0, "turnRateRaged": 0.1,
                                                "actionTimeoutPeriod": 6.0, "playerNearDistance": 2.5})]
    children = [{"template": f"Monster_{m}", "id": ids(), "name": f"Boss_{m}"} for m in BOSS_MONSTERS]
    return {"format_version": 1, "objects": [{"id": root_id, "name": "BossManager", "components": components,
                                              "children": children}]}


def all_templates():
    docs = {name: enemy_template(name) for name in ENEMIES}
    docs["EnemyLandingPlatform"] = landing_platform_template()
    docs["EnemyHighlight"] = highlight_template()
    docs["EnemyBullet"] = bullet_template()
    docs["EnemyBulletHit"] = bullet_hit_template()
    docs["BossManager"] = boss_manager_template()
    return docs


def all_materials():
    saved = dict(T.MATERIALS)
    T.MATERIALS.update(MATERIALS)
    try:
        return {name: T.material_file(name) for name in MATERIALS}
    finally:
        T.MATERIALS.clear()
        T.MATERIALS.update(saved)
