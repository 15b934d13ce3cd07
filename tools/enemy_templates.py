"""Object templates and materials of the enemies and the boss, built from boxes, cylinders and spheres.

An enemy is a destructible prop of type Enemies (intact look = the Enemy's enemyBase, loose pieces,
dust) that stays as a wreck when broken, with an Enemy record of its weapon numbers and a weapon: a
turret with an aim constraint, a barrel with a look-at constraint, a muzzle, a muzzle flash and a
range sphere (trigger) on the weapon's own object, apart from the prop's solid box. Written by
generate_enemies.py --templates; the files can be tuned by hand afterwards.
"""
import math

import city_templates as T
from city_templates import Ids, comp, obj, shape

MATERIALS = {
    "EnemyArmour": ([0.36, 0.42, 0.22, 1], False),
    "EnemyArmourDark": ([0.20, 0.23, 0.14, 1], False),
    "EnemyArmourLight": ([0.55, 0.58, 0.36, 1], False),
    "EnemyTrack": ([0.12, 0.12, 0.11, 1], False),
    "EnemyStripe": ([0.92, 0.92, 0.86, 1], False),
    "EnemySandbag": ([0.66, 0.58, 0.40, 1], False),
    "EnemyMuzzleFlash": ([1.0, 0.85, 0.30, 1], False),
    "EnemyTracer": ([1.0, 0.55, 0.15, 1], False),
    "EnemyParachute": ([0.95, 0.55, 0.15, 1], False),
    "EnemyParachuteStripe": ([0.96, 0.96, 0.92, 1], False),
    "EnemyEngineFlame": ([1.0, 0.62, 0.18, 0.8], False),
    "EnemyMarker": ([0.95, 0.15, 0.10, 1], False),
}
# Materials that shine by themselves (drawn unlit): the flash, tracers, engine flames, the marker.
GLOWING = {"EnemyMuzzleFlash": "Unlit", "EnemyTracer": "Unlit", "EnemyEngineFlame": "Unlit/Transparent",
           "EnemyMarker": "Unlit"}

BULLET_SPEED = 22.0

# name: (type, body size [x, y, z], turret height, barrel length, weapon numbers, range radius)
ENEMIES = {
    "EnemyApcMini": ("apcMini", [1.0, 0.8, 1.6], 0.95, 0.6,
                     {"bulletDamageNormal": 0.01, "bulletDamageHM1": 0.03, "bulletDamageHM2": 0.04,
                      "bulletScatter": 3.0, "shotsPerMinute": 90, "shotsInClip": 6, "reloadTime": 3}, 20.0),
    "EnemyApc": ("apc", [1.3, 1.0, 2.2], 1.2, 0.8,
                 {"bulletDamageNormal": 0.015, "bulletDamageHM1": 0.04, "bulletDamageHM2": 0.056,
                  "bulletScatter": 2.5, "shotsPerMinute": 60, "shotsInClip": 8, "reloadTime": 3}, 24.0),
    "EnemyTank": ("tank", [1.6, 0.9, 2.6], 1.2, 1.4,
                  {"bulletDamageNormal": 0.04, "bulletDamageHM1": 0.12, "bulletDamageHM2": 0.16,
                   "bulletScatter": 1.5, "shotsPerMinute": 20, "shotsInClip": 3, "reloadTime": 4}, 34.0),
    "EnemyTurret": ("turret", [1.2, 1.4, 1.2], 1.6, 1.0,
                    {"bulletDamageNormal": 0.008, "bulletDamageHM1": 0.024, "bulletDamageHM2": 0.032,
                     "bulletScatter": 4.0, "shotsPerMinute": 120, "shotsInClip": 10, "reloadTime": 4}, 30.0),
}
TEMPLATE_OF_TYPE = {kind: name for name, (kind, *_rest) in ENEMIES.items()}


# --- What an enemy looks like: a hull on wheels or tracks, a turret that turns and a barrel that
# pitches, a muzzle flash. Sizes follow the body size of the enemy's record.

def wheel(ids, x, y, z, radius, width):
    return [shape(ids, "Wheel", "Cylinder", "CityTyre", [x, y, z], [radius * 2, width / 2, radius * 2], rotation=[0, 0, 90]),
            shape(ids, "Hub", "Cylinder", "CityMetal", [x * 1.04, y, z], [radius, width / 2 + 0.02, radius],
                  rotation=[0, 0, 90])]


def hull_parts(ids, kind, size):
    sx, sy, sz = size
    if kind == "turret":
        # A gun emplacement: a round base in a ring of sandbags, hazard stripes on the plinth.
        parts = [shape(ids, "Base", "Cylinder", "EnemyArmourDark", [0, sy * 0.3, 0], [sx, sy * 0.3, sz]),
                 shape(ids, "Stripe", "Cylinder", "EnemyStripe", [0, sy * 0.52, 0], [sx * 1.01, 0.04, sz * 1.01]),
                 shape(ids, "Column", "Cylinder", "EnemyArmour", [0, sy * 0.8, 0], [sx * 0.45, sy * 0.25, sz * 0.45])]
        for k in range(8):
            a = math.radians(k * 45 + 22.5)
            parts.append(shape(ids, "Sandbag", "Sphere", "EnemySandbag",
                               [math.sin(a) * sx * 0.78, 0.14, math.cos(a) * sz * 0.78], [0.55, 0.3, 0.35],
                               rotation=[0, k * 45 + 22.5 + 90, 0]))
        return parts
    if kind == "tank":
        # Tracks along both sides with road wheels, a low hull with a sloped glacis, stowage on the back.
        track_h, track_w = sy * 0.55, sx * 0.24
        parts = [shape(ids, "Hull", "Cube", "EnemyArmour", [0, track_h * 0.9, 0], [sx * 0.62, sy * 0.45, sz * 0.9]),
                 shape(ids, "Glacis", "Cube", "EnemyArmour", [0, track_h * 0.95, sz * 0.43], [sx * 0.62, sy * 0.3, sz * 0.2],
                       rotation=[35, 0, 0]),
                 shape(ids, "Deck", "Cube", "EnemyArmourLight", [0, track_h + sy * 0.2, -sz * 0.05], [sx * 0.96, 0.08, sz * 0.8]),
                 shape(ids, "Stowage", "Cube", "EnemyArmourDark", [0, track_h + sy * 0.3, -sz * 0.4], [sx * 0.6, 0.22, 0.3])]
        for ix in (-1, 1):
            x = ix * (sx / 2 - track_w / 2)
            parts.append(shape(ids, "Track", "Cube", "EnemyTrack", [x, track_h / 2, 0], [track_w, track_h, sz]))
            parts.append(shape(ids, "Fender", "Cube", "EnemyArmourDark", [x, track_h + 0.03, 0],
                               [track_w * 1.1, 0.06, sz * 1.02]))
            for k in range(4):
                z = (k - 1.5) * sz * 0.24
                parts.append(shape(ids, "RoadWheel", "Cylinder", "CityMetal", [x + ix * track_w * 0.52, track_h * 0.42, z],
                                   [track_h * 0.62, 0.03, track_h * 0.62], rotation=[0, 0, 90]))
        return parts
    # Carriers on wheels: an armoured box with a sloped nose, slit windows and a stripe.
    wheels = 4 if kind == "apc" else 2
    radius = 0.28 if kind == "apc" else 0.24
    body_y = radius + sy * 0.3
    parts = [shape(ids, "Hull", "Cube", "EnemyArmour", [0, body_y, -sz * 0.05], [sx * 0.86, sy * 0.6, sz * 0.85]),
             shape(ids, "Nose", "Cube", "EnemyArmour", [0, body_y - sy * 0.05, sz * 0.4], [sx * 0.86, sy * 0.42, sz * 0.25],
                   rotation=[30, 0, 0]),
             shape(ids, "Roof", "Cube", "EnemyArmourLight", [0, body_y + sy * 0.31, -sz * 0.08], [sx * 0.7, 0.06, sz * 0.6]),
             shape(ids, "Visor", "Cube", "EnemyTrack", [0, body_y + sy * 0.12, sz * 0.38], [sx * 0.6, 0.08, 0.04]),
             shape(ids, "Stripe", "Cube", "EnemyStripe", [0, body_y + 0.02, -sz * 0.05], [sx * 0.87, 0.07, sz * 0.6])]
    if kind == "apcMini":
        parts.append(shape(ids, "Bumper", "Cube", "EnemyArmourDark", [0, radius, sz * 0.5], [sx * 0.9, 0.12, 0.1]))
    for ix in (-1, 1):
        for k in range(wheels):
            z = (k - (wheels - 1) / 2) * sz * 0.62 / (wheels - 1)
            parts += wheel(ids, ix * sx * 0.45, radius, z, radius, 0.2)
    return parts


def turret_parts(ids, kind, sx):
    if kind == "tank":
        return [shape(ids, "Dome", "Cube", "EnemyArmour", [0, 0.12, -0.05], [sx * 0.62, 0.34, sx * 0.78]),
                shape(ids, "Mantlet", "Cube", "EnemyArmourDark", [0, 0.1, 0.38], [sx * 0.34, 0.26, 0.16]),
                shape(ids, "Hatch", "Cylinder", "EnemyArmourLight", [sx * 0.12, 0.32, -0.15], [0.3, 0.04, 0.3]),
                shape(ids, "Antenna", "Cube", "EnemyTrack", [-sx * 0.22, 0.7, -0.35], [0.03, 0.9, 0.03])]
    if kind == "turret":
        return [shape(ids, "Head", "Sphere", "EnemyArmour", [0, 0.12, 0], [sx * 0.7, 0.5, sx * 0.7]),
                shape(ids, "Shield", "Cube", "EnemyArmourDark", [0, 0.15, 0.32], [sx * 0.7, 0.42, 0.08]),
                shape(ids, "Sight", "Sphere", "EnemyMarker", [sx * 0.2, 0.32, 0.3], [0.12, 0.12, 0.12])]
    return [shape(ids, "Dome", "Cylinder", "EnemyArmour", [0, 0.08, 0], [sx * 0.45, 0.14, sx * 0.45]),
            shape(ids, "Shield", "Cube", "EnemyArmourDark", [0, 0.16, 0.18], [sx * 0.4, 0.22, 0.06])]


def barrel_parts(ids, kind, length):
    width = {"tank": 0.14, "apc": 0.1, "apcMini": 0.08, "turret": 0.1}[kind]
    parts = [shape(ids, "Tube", "Cylinder", "EnemyArmourDark", [0, 0, length / 2], [width, length / 2, width],
                   rotation=[90, 0, 0])]
    if kind == "turret":  # twin guns
        parts = [shape(ids, "Tube", "Cylinder", "EnemyArmourDark", [x, 0, length / 2], [width, length / 2, width],
                       rotation=[90, 0, 0]) for x in (-0.12, 0.12)]
    # A muzzle brake: the barrel's end reads from the game camera's distance.
    parts.append(shape(ids, "Brake", "Cylinder", "EnemyTrack", [0, 0, length - 0.06], [width * 1.8, 0.07, width * 1.8],
                       rotation=[90, 0, 0]))
    return parts


def muzzle_flash_parts(ids, length):
    k = 0.7 + 0.3 * min(length, 1.4)
    return [shape(ids, "Flash", "Sphere", "EnemyMuzzleFlash", [0, 0, 0.15 * k], [0.3 * k, 0.3 * k, 0.55 * k]),
            shape(ids, "Spike", "LookCone", "EnemyMuzzleFlash", [0, 0, 0.3 * k], [0.22 * k, 0.7 * k, 0.22 * k],
                  rotation=[90, 0, 0]),
            shape(ids, "Petal", "Sphere", "EnemyTracer", [0, 0, 0.05], [0.6 * k, 0.12 * k, 0.12 * k]),
            shape(ids, "Petal", "Sphere", "EnemyTracer", [0, 0, 0.05], [0.12 * k, 0.6 * k, 0.12 * k])]


def explosion_parts(ids, size):
    flash = shape(ids, "Flash", "Sphere", "EnemyMuzzleFlash", [0, size * 0.5, 0], [size * 1.6] * 3)
    flash["components"].append(comp(ids, "TimedDisable", {"time": 0.12}))
    fireball = obj(ids, "Fireball", [0, size * 0.5, 0], rotation=[-90, 0, 0], components=[comp(ids, "ParticleSystem", {
        "duration": 0.5, "looping": False, "startLifetime": 0.7, "startSpeed": 3.5, "startSize": round(size * 0.9, 2),
        "startColor": [1.0, 0.5, 0.12, 0.9], "gravityModifier": -0.2, "maxParticles": 24, "rateOverTime": 0,
        "bursts": [{"time": 0, "count": 18}], "spreadAngle": 70, "shapeRadius": round(size * 0.3, 2)})])
    smoke = obj(ids, "Smoke", [0, size * 0.8, 0], rotation=[-90, 0, 0], components=[comp(ids, "ParticleSystem", {
        "duration": 1.0, "looping": False, "startLifetime": 1.6, "startSpeed": 1.8, "startSize": round(size * 1.1, 2),
        "startColor": [0.16, 0.15, 0.14, 0.6], "gravityModifier": -0.15, "maxParticles": 16, "rateOverTime": 0,
        "bursts": [{"time": 0.1, "count": 10}], "spreadAngle": 35, "shapeRadius": round(size * 0.3, 2)})])
    return [flash, fireball, smoke]


def enemy_template(name):
    kind, size, turret_y, barrel_length, numbers, reach = ENEMIES[name]
    sx, sy, sz = size
    turret_ids = {}

    def intact(ids):
        parts = hull_parts(ids, kind, size)
        # The turret turns about its vertical axis only; the barrel pitches towards the aiming point.
        flash = obj(ids, "MuzzleFire", [0, 0, 0.1], active=False, children=muzzle_flash_parts(ids, barrel_length))
        muzzle = obj(ids, "Muzzle", [0, 0, barrel_length], children=[flash])
        barrel = obj(ids, "Barrel", [0, 0.1, 0.2], components=[comp(ids, "LookAtConstraint")],
                     children=barrel_parts(ids, kind, barrel_length) + [muzzle])
        turret = obj(ids, "Turret", [0, turret_y, 0],
                     components=[comp(ids, "AimConstraint", {"rotationAxis": 2})],
                     children=turret_parts(ids, kind, sx) + [barrel])
        turret_ids.update(turret=turret["id"], barrel=barrel["id"], muzzle=muzzle["id"], flash=flash["id"])
        return parts + [turret]

    # On the traffic layer: a car that comes up behind an enemy vehicle stops, it does not drive through.
    doc = T.prop_template(name, "Enemies", intact, size, "EnemyArmourDark", pieces=3, kill_timer=2.0,
                          layer=T.TRAFFIC_LAYER)
    root = doc["objects"][0]
    # A destroyed enemy goes up: a flash, a fireball and black smoke with the dust of its pieces.
    fx = next(c for c in root["children"] if c["name"] == "Dust")
    fx.setdefault("children", []).extend(explosion_parts(Ids(4000), max(sx, sz)))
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
    deck = obj(ids, "Deck", children=[
        shape(ids, "Plate", "Cube", "EnemyArmourDark", [0, -0.1, 0], [2.4, 0.2, 3.0]),
        shape(ids, "Stripe", "Cube", "EnemyStripe", [0, -0.09, 1.35], [2.42, 0.18, 0.12]),
        shape(ids, "Stripe", "Cube", "EnemyStripe", [0, -0.09, -1.35], [2.42, 0.18, 0.12])]
        + [shape(ids, "Rail", "Cube", "CityMetal", [ix * 1.15, 0.05, 0], [0.08, 0.12, 2.9]) for ix in (-1, 1)])
    # The canopy: an orange dome with white gores, on four cords to the deck's corners.
    canopy = [shape(ids, "Canopy", "Sphere", "EnemyParachute", [0, 6.2, 0], [4.5, 1.4, 4.5]),
              shape(ids, "Gore", "Sphere", "EnemyParachuteStripe", [0, 6.25, 0], [4.55, 1.3, 1.2]),
              shape(ids, "Gore", "Sphere", "EnemyParachuteStripe", [0, 6.25, 0], [1.2, 1.3, 4.55]),
              shape(ids, "Vent", "Cylinder", "EnemyParachuteStripe", [0, 6.9, 0], [0.7, 0.05, 0.7])]
    cords = []
    for ix in (-1, 1):
        for iz in (-1, 1):
            bottom, top = [ix * 1.1, 0.0, iz * 1.4], [ix * 1.9, 5.8, iz * 1.9]
            mid = [(a + b) / 2 for a, b in zip(bottom, top)]
            length = math.dist(bottom, top)
            tilt_x = math.degrees(math.atan2(top[2] - bottom[2], top[1] - bottom[1]))
            tilt_z = -math.degrees(math.atan2(top[0] - bottom[0], top[1] - bottom[1]))
            cords.append(shape(ids, "Cord", "Cube", "CityMetal", mid, [0.03, length, 0.03], rotation=[tilt_x, 0, tilt_z]))
    chute = obj(ids, "Shute", children=canopy + cords)
    # Braking engines under the deck's corners, each with a flame pointing down.
    engines = [obj(ids, f"Engine{k}", [ix * 1.3, 0.0, iz * 1.6], children=[
        shape(ids, "Nozzle", "Cylinder", "CityMetal", [0, 0, 0], [0.4, 0.25, 0.4]),
        shape(ids, "Bell", "LookCone", "EnemyArmourDark", [0, -0.3, 0], [0.45, 0.35, 0.45]),
        shape(ids, "Flame", "LookCone", "EnemyEngineFlame", [0, -0.9, 0], [0.35, 1.0, 0.35], rotation=[180, 0, 0]),
        obj(ids, "Exhaust", [0, -1.2, 0], rotation=[90, 0, 0], components=[comp(ids, "ParticleSystem", {
            "looping": True, "startLifetime": 0.5, "startSpeed": 3.0, "startSize": 0.35,
            "startColor": [1.0, 0.7, 0.3, 0.7], "maxParticles": 12, "rateOverTime": 20, "spreadAngle": 12,
            "shapeRadius": 0.1})])])
        for k, (ix, iz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)])]
    platform = comp(ids, "ApcLandingPlatform", {"shute": chute["id"], "engines": [e["id"] for e in engines]})
    root = {"id": root_id, "name": "EnemyLandingPlatform", "components": [platform], "children": [deck, chute] + engines}
    return {"format_version": 1, "objects": [root]}


def highlight_template():
    """A red arrow that spins above the enemy and a ring round its feet, both unlit so they read at night."""
    ids = Ids()
    root_id = ids()
    arrow = obj(ids, "Arrow", [0, 4.5, 0], components=[comp(ids, "AnimationScript", {
        "isAnimated": True, "isRotating": True, "rotationAngle": [0, 360, 0], "rotationSpeed": 0.5})], children=[
        shape(ids, "Head", "LookCone", "EnemyMarker", [0, -0.5, 0], [0.9, 0.8, 0.9], rotation=[180, 0, 0]),
        shape(ids, "Shaft", "Cube", "EnemyMarker", [0, 0.35, 0], [0.3, 1.0, 0.3])])
    ring = [shape(ids, "Ring", "Cube", "EnemyMarker",
                  [math.sin(math.radians(a)) * 1.7, 0.05, math.cos(math.radians(a)) * 1.7], [0.7, 0.05, 0.16],
                  rotation=[0, (a + 90) % 360, 0]) for a in range(0, 360, 30)]
    return {"format_version": 1, "objects": [{"id": root_id, "name": "EnemyHighlight", "children": [arrow] + ring}]}


def bullet_template():
    ids = Ids()
    root_id = ids()
    components = [comp(ids, "Rigidbody", {"type": "Kinematic", "useGravity": False}),
                  comp(ids, "SphereCollider", {"isTrigger": True, "radius": 0.2}),
                  comp(ids, "Bullet", {"hitFX": "EnemyBulletHit", "speed": BULLET_SPEED, "hitBuildings": True})]
    # A short trail behind the tracer shows where the shot came from.
    components.append(comp(ids, "TrailRenderer", {"time": 0.12, "startWidth": 0.16, "endWidth": 0.0,
                                                  "minVertexDistance": 0.2, "startColor": [1.0, 0.8, 0.35, 1.0],
                                                  "endColor": [1.0, 0.4, 0.1, 0.0]}))
    children = [shape(ids, "Tracer", "Sphere", "EnemyTracer", [0, 0, 0], [0.16, 0.16, 0.5]),
                shape(ids, "Core", "Sphere", "EnemyMuzzleFlash", [0, 0, 0.08], [0.09, 0.09, 0.3])]
    return {"format_version": 1, "objects": [{"id": root_id, "name": "EnemyBullet", "components": components,
                                              "children": children}]}


def bullet_hit_template():
    ids = Ids()
    root_id = ids()
    burst = comp(ids, "ParticleSystem", {"duration": 0.4, "looping": False, "startLifetime": 0.4, "startSpeed": 4.0,
                                         "startSize": 0.25, "startColor": [1.0, 0.7, 0.3, 1.0], "gravityModifier": 0.5,
                                         "maxParticles": 16, "rateOverTime": 0, "bursts": [{"time": 0, "count": 10}],
                                         "shapeRadius": 0.2})
    smoke = obj(ids, "Smoke", components=[comp(ids, "ParticleSystem", {
        "duration": 0.5, "looping": False, "startLifetime": 0.8, "startSpeed": 1.2, "startSize": 0.6,
        "startColor": [0.35, 0.33, 0.3, 0.6], "gravityModifier": -0.1, "maxParticles": 6, "rateOverTime": 0,
        "bursts": [{"time": 0, "count": 4}], "shapeRadius": 0.2})])
    flash = shape(ids, "Flash", "Sphere", "EnemyMuzzleFlash", [0, 0, 0], [0.5, 0.5, 0.5])
    flash["components"].append(comp(ids, "TimedDisable", {"time": 0.08}))
    return {"format_version": 1, "objects": [{"id": root_id, "name": "EnemyBulletHit", "components": [burst],
                                              "children": [flash, smoke]}]}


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
        files = {name: T.material_file(name) for name in MATERIALS}
    finally:
        T.MATERIALS.clear()
        T.MATERIALS.update(saved)
    for name, shader in GLOWING.items():
        files[name]["shader"] = shader
        files[name]["properties"]["_EmissionColor"] = MATERIALS[name][0][:3] + [1]
    return files

