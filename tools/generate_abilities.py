#!/usr/bin/env python3
"""Writes the special abilities' authored content: the ability object in each monster template's
ability slot (the child named "SpecialAbility", id 20, and for the triple shot its sibling, id 30),
the ability templates (laser shot, its explosion, the meteor-rain impact) and their materials.

Only the ability slot of a monster template is rewritten; the rest of the file stays as it is, so the
script can be re-run after a merge:  python3 tools/generate_abilities.py
Objects the look puts into the slot (ids 4000..4999, tools/generate_look.py) are kept, so the two
tools may run in either order. --check writes nothing and exits 1 when a file would change.
"""
import json
import math
import os
import sys

from scene_json import Ids, comp, obj

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEMPLATES = os.path.join(ROOT, "assets", "templates")
MATERIALS = os.path.join(ROOT, "assets", "materials")

SLOT_ID = 20
TRIPLE_SHOT_ID = 30
IGNORE_RAYCAST_LAYER = 2
DEFAULT_RAYCAST_MASK = 0xFFFFFFFF & ~(1 << IGNORE_RAYCAST_LAYER)


def mesh(ids, mesh_name, material):
    return [comp(ids, "MeshFilter", {"mesh": mesh_name}),
            comp(ids, "MeshRenderer", {"materials": [material]})]


def particles(ids, **fields):
    base = {"looping": False, "playOnAwake": True, "rateOverTime": 0}
    base.update(fields)
    return comp(ids, "ParticleSystem", base)


# ---- Fire breath: a flame cone along the flame object's backward axis, turned to face ahead ----

FLAME_SLOT_ROTATION = (31, 180, 0)


def slot_local_offset(euler, offset):
    """The local position, under an object turned by `euler` (degrees: yaw after pitch, as the engine
    turns), of a point `offset` away from it in its parent's axes."""
    pitch, yaw = math.radians(euler[0]), math.radians(euler[1])
    x, y, z = offset
    # Undo the yaw, then the pitch (right-handed turns about y, then x).
    x, z = x * math.cos(yaw) - z * math.sin(yaw), x * math.sin(yaw) + z * math.cos(yaw)
    y, z = y * math.cos(pitch) + z * math.sin(pitch), -y * math.sin(pitch) + z * math.cos(pitch)
    return tuple(round(v, 3) + 0.0 for v in (x, y, z))


def flame_object(ids, slow_mo_factor, colour_new, colour_old):
    # Authored pitch 31: the upgrade's first value (30) turns it to 20 degrees below the horizon.
    tail_id = ids()
    old_id, new_id = ids(), ids()
    # Each flame model: the orange flame with a white-hot core near the mouth and sooty smoke at its end.
    # The flames start at the model's mouth, above and ahead of the slot (whose box stays where it is).
    mouth = slot_local_offset(FLAME_SLOT_ROTATION, (0.0, 3.1, 1.6))
    flames = lambda name, object_id, colour, spread, active: obj(
        ids, name, object_id=object_id, active=active, rotation=(0, 180, 0), position=mouth,
        # Slowed down to half speed with the breath, the flames reach about as far as the box burns.
        components=[particles(ids, looping=True, startLifetime=0.9, startSpeed=16.0, startSize=2.2,
                              startColor=colour, rateOverTime=90, maxParticles=120, spreadAngle=spread,
                              shapeRadius=0.15)],
        children=[obj(ids, "Core", components=[
                      particles(ids, looping=True, startLifetime=0.3, startSpeed=12.0, startSize=1.1,
                                startColor=[1.0, 0.95, 0.7, 0.95], rateOverTime=60, maxParticles=30,
                                spreadAngle=spread * 0.5, shapeRadius=0.1)]),
                  obj(ids, "Smoke", position=(0, 0.4, 5.0), components=[
                      particles(ids, looping=True, startLifetime=0.9, startSpeed=2.0, startSize=1.3,
                                startColor=[0.25, 0.22, 0.2, 0.45], rateOverTime=14, maxParticles=16,
                                spreadAngle=40, shapeRadius=0.5, gravityModifier=-0.3)])])
    return obj(
        ids, "SpecialAbility", object_id=SLOT_ID, active=False, layer=IGNORE_RAYCAST_LAYER,
        position=(0, 1.5, 0.6), rotation=FLAME_SLOT_ROTATION,
        components=[
            comp(ids, "BoxCollider", {"isTrigger": True, "size": [2.5, 2.5, 7.0], "center": [0, 0, -3.5]}),
            comp(ids, "FireBreath", {"slowMoFactor": slow_mo_factor, "playerColliderScript": 6}),
            comp(ids, "FireBreath_FX", {"Fire_Tail": tail_id, "layerMask": DEFAULT_RAYCAST_MASK}),
            comp(ids, "FBModelSwitcher", {"oldFB": old_id, "newFB": new_id}),
        ],
        children=[
            flames("FlameOld", old_id, colour_old, 16, False),
            flames("FlameNew", new_id, colour_new, 24, True),
            obj(ids, "FireTail", object_id=tail_id, position=(0, 0, -7),
                components=[particles(ids, looping=True, startLifetime=0.8, startSpeed=1.5, startSize=1.2,
                                      startColor=[0.35, 0.3, 0.28, 0.6], rateOverTime=25, maxParticles=40,
                                      spreadAngle=60, shapeRadius=0.6, gravityModifier=-0.2)]),
        ])


# ---- Meteor rain: a particle emitter high above the city ahead, raining impacts with bombs ----

def meteor_rain_object(ids, colour):
    return obj(
        ids, "SpecialAbility", object_id=SLOT_ID, active=False, position=(0, 14, 7), rotation=(90, 0, 0),
        components=[
            particles(ids, playOnAwake=False, duration=1.5, startLifetime=3.0, startSpeed=9.0, startSize=0.8,
                      startColor=colour, gravityModifier=0.6, maxParticles=64, spreadAngle=14, shapeRadius=3.0,
                      bursts=[{"time": 0, "count": 8, "cycleCount": 1}], collisionEnabled=True,
                      collidesWith=DEFAULT_RAYCAST_MASK, lifetimeLoss=1.0),
            comp(ids, "ParticleCollisionInstance", {
                "EffectsOnCollision": ["MeteorImpact"], "Offset": 0.2, "DestroyTimeDelay": 2.0,
                "UseWorldSpacePosition": True, "UseFirePointRotation": False,
                # Off for the monsters' own emitters: a destroyed emitter would leave the rest of the
                # level's casts without meteors.
                "DestroyMainEffect": False}),
        ])


# ---- Laser bot: a hovering platform beside the monster with turrets ----

def laser_bot_object(ids, turret_xs):
    turrets = []
    for i, x in enumerate(turret_xs):
        turrets.append(obj(
            ids, "Turret%d" % i, position=(x, 0.35, 0),
            components=[comp(ids, "TurboLaser", {"shot": "LaserShot"})],
            children=[obj(ids, "Gun", components=[comp(ids, "Animator", {"controller": "laser_turret"})],
                          children=[obj(ids, "Barrel", position=(0, 0, 0.35), rotation=(90, 0, 0),
                                        scale=(0.16, 0.35, 0.16), components=mesh(ids, "Cylinder", "AbilityBotMetal")),
                                    obj(ids, "Head", scale=(0.35, 0.3, 0.35),
                                        components=mesh(ids, "Sphere", "AbilityLaser"))])]))
    return obj(
        ids, "SpecialAbility", object_id=SLOT_ID, active=False, position=(1.6, 2.6, -0.4),
        components=[comp(ids, "LaserBot", {"shotRadius": 10.0, "shotCooldown": 0.5, "lifetime": 8.0,
                                                "rotationSpeed": 4.0, "shotDelay": 1.0, "damageFactor": 0.1})],
        children=[obj(ids, "Platform", scale=(1.4, 0.25, 0.9), components=mesh(ids, "Cube", "AbilityBotMetal")),
                  obj(ids, "Glow", position=(0, -0.2, 0), scale=(0.5, 0.1, 0.5),
                      components=mesh(ids, "Sphere", "AbilityLaser"))] + turrets)


# ---- Triple shot: a restarter in the slot, the launcher with its shots beside it ----

def triple_shot_objects(ids):
    tips = [ids(), ids()]
    blasts = [ids(), ids(), ids()]
    beams = [ids(), ids(), ids(), ids()]
    blast_spots = [(0, 0.5, 5.5), (-2.2, 0.5, 7.5), (2.2, 0.5, 9.5)]

    def blast(object_id, spot, n):
        return obj(ids, "Blast%d" % n, object_id=object_id, active=False, position=spot, layer=IGNORE_RAYCAST_LAYER,
                   components=[comp(ids, "SphereCollider", {"isTrigger": True, "radius": 1.0}),
                               comp(ids, "Bomb", {"maxRadius": 3.0, "time": 0.5, "damage": 3.0}),
                               particles(ids, duration=0.5, startLifetime=0.7, startSpeed=4.0, startSize=0.9,
                                         startColor=[1.0, 0.75, 0.3, 0.9], maxParticles=40, spreadAngle=180,
                                         bursts=[{"time": 0, "count": 30}])],
                   children=[obj(ids, "Shell", scale=(2, 2, 2), components=mesh(ids, "Sphere", "AbilityBlast"))])

    def beam(object_id, n):
        return obj(ids, "Beam%d" % n, object_id=object_id, active=False, scale=(0.15, 1, 0.15),
                   components=mesh(ids, "Cylinder", "AbilityBeam"))

    shots = [
        {"ToActivate": [beams[0]], "ToClone": [blasts[0]], "delay": 0.3, "soundId": "LaserShot"},
        {"ToActivate": [beams[1]], "ToClone": [blasts[1]], "delay": 0.8, "soundId": "LaserShot"},
        {"ToActivate": [beams[2], beams[3]], "ToClone": [blasts[2]], "delay": 1.3, "soundId": "Explosion1"},
    ]
    launcher = obj(
        ids, "TripleShot", object_id=TRIPLE_SHOT_ID, active=False,
        components=[comp(ids, "ChainShot", {"launcherTips": tips, "shots": shots, "timeAlive": 3.0,
                                                 "trailLifetime": 0.15})],
        children=[obj(ids, "TipLeft", object_id=tips[0], position=(-0.45, 1.9, 0.35)),
                  obj(ids, "TipRight", object_id=tips[1], position=(0.45, 1.9, 0.35))]
        + [blast(blasts[i], blast_spots[i], i) for i in range(3)]
        + [beam(beams[i], i) for i in range(4)])
    activator = obj(ids, "SpecialAbility", object_id=SLOT_ID, active=False,
                    components=[comp(ids, "SpecialAbilityActivator", {"specialAbility": TRIPLE_SHOT_ID})])
    return [activator, launcher]


MONSTERS = {
    "Raptor": lambda ids: [flame_object(ids, 2, [1.0, 0.55, 0.12, 0.85], [1.0, 0.3, 0.05, 0.85])],
    "RedDragon": lambda ids: [flame_object(ids, 2, [1.0, 0.85, 0.3, 0.9], [1.0, 0.6, 0.1, 0.9])],
    "Gorlax": lambda ids: [meteor_rain_object(ids, [1.0, 0.5, 0.15, 1.0])],
    "Kong": lambda ids: [meteor_rain_object(ids, [0.9, 0.35, 0.1, 1.0])],
    "Monster03": lambda ids: [laser_bot_object(ids, [-0.4, 0.4])],
    "Robogorlax": lambda ids: triple_shot_objects(ids),
}


def ability_templates():
    ids = Ids(first=1)
    shot = obj(ids, "LaserShot", layer=IGNORE_RAYCAST_LAYER,
               components=[comp(ids, "SphereCollider", {"isTrigger": True, "radius": 0.25}),
                           comp(ids, "LaserShotMover", {"explosion": "LaserExplosion", "damage": 1.0}),
                           comp(ids, "TrailRenderer", {"time": 0.15, "startWidth": 0.12, "endWidth": 0.0,
                                                            "startColor": [1.0, 0.2, 0.2, 1.0],
                                                            "endColor": [1.0, 0.2, 0.2, 0.0]})],
               children=[obj(ids, "Bolt", rotation=(90, 0, 0), scale=(0.12, 0.35, 0.12),
                             components=mesh(ids, "Cylinder", "AbilityLaser"))])
    yield "LaserShot", shot
    ids = Ids(first=1)
    yield "LaserExplosion", obj(ids, "LaserExplosion", components=[
        particles(ids, duration=0.5, startLifetime=0.5, startSpeed=3.0, startSize=0.5,
                  startColor=[1.0, 0.35, 0.2, 0.9], maxParticles=20, spreadAngle=180,
                  bursts=[{"time": 0, "count": 14}])],
        children=[flash(ids, 1.2, 0.1, "AbilityLaserFlash")])
    ids = Ids(first=1)
    yield "MeteorImpact", obj(ids, "MeteorImpact", layer=IGNORE_RAYCAST_LAYER, components=[
        comp(ids, "SphereCollider", {"isTrigger": True, "radius": 1.0}),
        comp(ids, "Bomb", {"maxRadius": 3.0, "time": 0.5, "damage": 3.0}),
        particles(ids, duration=0.6, startLifetime=0.9, startSpeed=5.0, startSize=1.1,
                  startColor=[1.0, 0.55, 0.2, 0.9], gravityModifier=0.4, maxParticles=40, spreadAngle=80,
                  bursts=[{"time": 0, "count": 28}])],
        children=[obj(ids, "Shell", scale=(2, 2, 2), components=mesh(ids, "Sphere", "AbilityBlast")),
                  flash(ids, 2.5, 0.12), smoke(ids, 1.6, 10)])
    # Where a falling meteor lands: a flash, sparks and a puff of dust (no blast: the meteor hit is its own).
    ids = Ids(first=1)
    yield "MeteorSplash", obj(ids, "MeteorSplash", layer=IGNORE_RAYCAST_LAYER, components=[
        particles(ids, duration=0.4, startLifetime=0.6, startSpeed=6.0, startSize=0.5,
                  startColor=[1.0, 0.6, 0.2, 1.0], gravityModifier=0.8, maxParticles=20, spreadAngle=70,
                  bursts=[{"time": 0, "count": 14}])],
        children=[flash(ids, 1.6, 0.1), smoke(ids, 1.1, 6)])


def flash(ids, size, seconds, material="AbilityFlash"):
    """A bright ball that shows for a moment when something goes off."""
    return obj(ids, "Flash", scale=(size, size, size),
               components=mesh(ids, "Sphere", material) + [comp(ids, "TimedDisable", {"time": seconds})])


def smoke(ids, size, count):
    """Dark smoke that rises and spreads after a blast."""
    return obj(ids, "Smoke", rotation=(-90, 0, 0), components=[
        particles(ids, duration=0.5, startLifetime=1.4, startSpeed=1.5, startSize=size,
                  startColor=[0.22, 0.2, 0.19, 0.55], gravityModifier=-0.15, maxParticles=count + 4,
                  spreadAngle=50, shapeRadius=size * 0.4, bursts=[{"time": 0.05, "count": count}])])


MATERIALS_TABLE = {
    "AbilityLaser": {"shader": "Unlit", "properties": {"_Color": [1.0, 0.2, 0.15, 1.0],
                                                      "_EmissionColor": [1.0, 0.15, 0.1, 1.0]}},
    "AbilityBeam": {"shader": "Transparent", "properties": {"_Color": [1.0, 0.85, 0.4, 0.7],
                                                           "_EmissionColor": [1.0, 0.7, 0.2, 1.0]}},
    "AbilityBlast": {"shader": "Transparent", "properties": {"_Color": [1.0, 0.55, 0.15, 0.45],
                                                            "_EmissionColor": [1.0, 0.45, 0.1, 1.0]}},
    "AbilityBotMetal": {"shader": "Standard", "properties": {"_Color": [0.42, 0.45, 0.5, 1.0]}},
    "AbilityFlash": {"shader": "Unlit/Transparent", "properties": {"_Color": [1.0, 0.92, 0.6, 0.85],
                                                                  "_EmissionColor": [1.0, 0.9, 0.5, 1.0]}},
    "AbilityLaserFlash": {"shader": "Unlit/Transparent", "properties": {"_Color": [1.0, 0.55, 0.5, 0.8],
                                                                       "_EmissionColor": [1.0, 0.4, 0.35, 1.0]}},
}


CHECK = "--check" in sys.argv[1:]
stale = []
LOOK_FX_IDS = range(4000, 5000)  # the look's objects inside a slot


def write_json(path, data):
    text = json.dumps(data, indent=1) + "\n"
    old = open(path).read() if os.path.exists(path) else None
    if old == text:
        return
    stale.append(os.path.relpath(path, ROOT))
    if not CHECK:
        with open(path, "w") as f:
            f.write(text)


def fill_slot(monster, make):
    path = os.path.join(TEMPLATES, "Monster_%s.json" % monster)
    doc = json.load(open(path))
    root = doc["objects"][0]
    children = [c for c in root.get("children", []) if c.get("id") not in (SLOT_ID, TRIPLE_SHOT_ID)]
    slot_index = next((i for i, c in enumerate(root.get("children", [])) if c.get("id") == SLOT_ID), len(children))
    old_slot = next((c for c in root.get("children", []) if c.get("id") == SLOT_ID), {})
    look_objects = [c for c in old_slot.get("children", []) if c.get("id") in LOOK_FX_IDS]
    new_objects = make(Ids(first=5000))  # the look's objects take the ids from 1000
    if look_objects:
        slot = next(o for o in new_objects if o.get("id") == SLOT_ID)
        slot["children"] = slot.get("children", []) + look_objects
    root["children"] = children[:slot_index] + new_objects + children[slot_index:]
    body = next(c for c in root["components"] if c["type"] == "PlayerColliderScript")
    if body.get("id") != 6 or body["fields"].get("specialAbility") != SLOT_ID:
        sys.exit("Monster_%s: the body is not component 6 with its ability slot at id 20" % monster)
    write_json(path, doc)


def main():
    for monster, make in MONSTERS.items():
        fill_slot(monster, make)
    for name, root in ability_templates():
        write_json(os.path.join(TEMPLATES, name + ".json"), {"format_version": 1, "objects": [root]})
    for name, material in MATERIALS_TABLE.items():
        write_json(os.path.join(MATERIALS, name + ".json"), material)
    for path in stale:
        print(("differs: " if CHECK else "wrote: ") + path)
    return 1 if CHECK and stale else 0


if __name__ == "__main__":
    sys.exit(main())
