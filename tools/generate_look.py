#!/usr/bin/env python3
"""Builds the game's models from primitives and a few generated low-poly meshes.

  tools/generate_look.py            everything below
  tools/generate_look.py --check    exit status 1 when a committed file differs from what it would write

Writes:
  assets/meshes/Look*.json       cone, pyramid spike, wedge and tapered box (flat shaded, unit sized)
  assets/materials/Look*.json    the monsters' skins, bellies, horns, eyes and glowing parts, the sky
  assets/templates/Monster_*.json  a child "Look" under each monster's root: the model, its joints
                                 (named as MonsterLook expects) and a MonsterLook component; at ids
                                 4000..4999 the ability effects (rage aura, skin glow, rage flames,
                                 falling meteors); the rest of each template is kept as it is
  assets/templates/GameCamera.json  a child "Sun": the sunlight and the LevelAtmosphere component; the
                                 camera controller's boss-zoom distances (only those fields)
  assets/settings/monsters/*.json  the camera framing numbers of each monster's record (only those)
  assets/templates/IngameUI.json   the pictures of the health bar and the two ability buttons, and the
                                 win window's TaskRowPictures (only those)

The output depends only on this file, so a re-run after a merge gives the same files.
"""
import json
import math
import os
import sys

from scene_json import Ids

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LOOK_ID_BASE = 1000  # ids of the generated objects inside a template start here
CHECK = "--check" in sys.argv[1:]
changed = []


pending = {}  # path -> the text written this run: later steps read it, and --check compares the last


def emit(path, doc, indent=2):
    pending[path] = json.dumps(doc, indent=indent) + "\n"


def load_doc(path):
    """A file as this run left it so far (a template is edited by several steps)."""
    if path in pending:
        return json.loads(pending[path])
    return json.load(open(os.path.join(ROOT, path), encoding="utf-8"))


def flush():
    for path, text in pending.items():
        full = os.path.join(ROOT, path)
        old = open(full, encoding="utf-8").read() if os.path.exists(full) else None
        if old == text:
            continue
        changed.append(path)
        if not CHECK:
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)


def r(v):
    return [round(x, 4) for x in v]


# ---------------------------------------------------------------------------------------------
# Meshes: flat-shaded, every face its own vertices; triangles wound so that cross(b - a, c - a)
# points along the face normal (the engine's primitives follow the same rule).

def sub(a, b): return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]
def cross(a, b): return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]
def dot(a, b): return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def norm(a):
    length = math.sqrt(dot(a, a)) or 1.0
    return [a[0] / length, a[1] / length, a[2] / length]


class MeshBuilder:
    def __init__(self):
        self.v, self.n, self.uv, self.t = [], [], [], []

    def face(self, points, centre):
        """A convex polygon; its normal points away from `centre` (the solid's middle)."""
        normal = norm(cross(sub(points[1], points[0]), sub(points[2], points[0])))
        mid = [sum(p[i] for p in points) / len(points) for i in range(3)]
        if dot(normal, sub(mid, centre)) < 0:
            points = list(reversed(points))
            normal = [-x for x in normal]
        first = len(self.v)
        for i, p in enumerate(points):
            self.v.append(r(p))
            self.n.append(r(normal))
            angle = 2 * math.pi * i / len(points)
            self.uv.append(r([0.5 + 0.5 * math.cos(angle), 0.5 + 0.5 * math.sin(angle)]))
        for i in range(1, len(points) - 1):
            self.t += [first, first + i, first + i + 1]

    def doc(self):
        return {"vertices": self.v, "normals": self.n, "uv": self.uv,
                "colors": [[1, 1, 1]] * len(self.v), "triangles": self.t}


def prism(bottom, top, centre):
    """A solid between two polygons of equal corner count (a single point for a tip)."""
    b = MeshBuilder()
    b.face(bottom, centre)
    if len(top) > 1:
        b.face(top, centre)
    n = len(bottom)
    for i in range(n):
        j = (i + 1) % n
        if len(top) == 1:
            b.face([bottom[i], bottom[j], top[0]], centre)
        else:
            b.face([bottom[i], bottom[j], top[j], top[i]], centre)
    return b.doc()


def ring(sides, radius, y, phase=0.0):
    return [[radius * math.cos(phase + 2 * math.pi * i / sides), y, radius * math.sin(phase + 2 * math.pi * i / sides)]
            for i in range(sides)]


def smooth_solid(segments, rings, half_height):
    """A ball (half_height 0) or a pill: a sphere of radius 0.5 whose halves move apart by
    half_height, smooth shaded; few vertices on purpose (the models are many small parts)."""
    if half_height > 0:  # the equator twice: once for each half, the band between them
        rows = [(y, half_height) for y in range(rings // 2 + 1)] + [(y, -half_height) for y in range(rings // 2, rings + 1)]
    else:
        rows = [(y, 0.0) for y in range(rings + 1)]
    v, n, uv, t = [], [], [], []
    for k, (y, shift) in enumerate(rows):
        lat = math.pi * y / rings
        for x in range(segments + 1):
            lon = 2 * math.pi * x / segments
            normal = [math.sin(lat) * math.cos(lon), math.cos(lat), math.sin(lat) * math.sin(lon)]
            v.append(r([normal[0] * 0.5, normal[1] * 0.5 + shift, normal[2] * 0.5]))
            n.append(r(normal))
            uv.append(r([x / segments, 1 - k / (len(rows) - 1)]))
    row = segments + 1

    def tri(a, b, c):
        face = cross(sub(v[b], v[a]), sub(v[c], v[a]))
        if dot(face, [n[a][i] + n[b][i] + n[c][i] for i in range(3)]) < 0:
            b, c = c, b
        t.extend([a, b, c])
    for k in range(len(rows) - 1):
        for x in range(segments):
            a = k * row + x
            c = a + row
            if k != 0:
                tri(a, a + 1, c + 1)
            if k != len(rows) - 2:
                tri(a, c + 1, c)
    return {"vertices": v, "normals": n, "uv": uv, "colors": [[1, 1, 1]] * len(v), "triangles": t}


MESHES = {
    # Low-poly stand-ins for the sphere (diameter 1) and the capsule (height 2, diameter 1).
    "LookBall": smooth_solid(12, 8, 0.0),
    "LookPill": smooth_solid(12, 8, 0.5),
    # Base 1 across at y = -0.5, tip at y = +0.5 (horns, claws, teeth, spines).
    "LookCone": prism(ring(8, 0.5, -0.5), [[0, 0.5, 0]], [0, -0.25, 0]),
    "LookSpike": prism(ring(4, 0.5, -0.5, math.pi / 4), [[0, 0.5, 0]], [0, -0.25, 0]),
    # A ramp: full height at the back (z = -0.5), an edge at the front (snouts, plates, wings).
    "LookWedge": prism([[-0.5, -0.5, -0.5], [0.5, -0.5, -0.5], [0.5, -0.5, 0.5], [-0.5, -0.5, 0.5]],
                       [[-0.5, 0.5, -0.5], [0.5, 0.5, -0.5], [0.5, -0.5 + 0.001, 0.5], [-0.5, -0.5 + 0.001, 0.5]],
                       [0, -0.2, -0.2]),
    # A box whose top is 0.6 of its base (robot limbs, torsos).
    "LookFrustum": prism(ring(4, 0.7071, -0.5, math.pi / 4), ring(4, 0.4243, 0.5, math.pi / 4), [0, 0, 0]),
}

# ---------------------------------------------------------------------------------------------
# Materials

def material(colour, emission=None):
    properties = {"_Color": colour + [1]}
    if emission is not None:
        properties["_EmissionColor"] = emission + [1]
    return {"shader": "Standard", "properties": properties}


MATERIALS = {
    "LookTooth": material([0.95, 0.93, 0.85]),
    "LookClaw": material([0.22, 0.2, 0.2]),
    "LookHorn": material([0.9, 0.84, 0.7]),
    "LookPupil": material([0.05, 0.05, 0.05]),
}

# Each monster: skin, belly, accent and glow colours; the skin's emission is the rage colour for the
# monsters whose skin glow is driven (the others glow through their ability glow instead).
PALETTES = {
    "Raptor": dict(skin=[0.36, 0.62, 0.22], belly=[0.9, 0.84, 0.55], accent=[0.95, 0.5, 0.1], glow=[1.0, 0.55, 0.1],
                   rage=[1.0, 0.45, 0.1]),
    "Gorlax": dict(skin=[0.26, 0.38, 0.36], belly=[0.62, 0.62, 0.5], accent=[0.16, 0.22, 0.22], glow=[0.3, 0.85, 1.0],
                   rage=[0.25, 0.65, 1.0]),
    "Monster03": dict(skin=[0.5, 0.27, 0.66], belly=[0.8, 0.7, 0.88], accent=[0.28, 0.14, 0.4], glow=[0.45, 1.0, 0.3],
                      rage=[0.5, 1.0, 0.3]),
    "Robogorlax": dict(skin=[0.62, 0.65, 0.7], belly=[0.2, 0.22, 0.27], accent=[0.95, 0.75, 0.1], glow=[0.2, 0.95, 1.0],
                       rage=[1.0, 0.25, 0.1]),
    "Kong": dict(skin=[0.4, 0.26, 0.15], belly=[0.78, 0.62, 0.46], accent=[0.25, 0.16, 0.1], glow=[1.0, 0.2, 0.1],
                 rage=[1.0, 0.3, 0.1]),
    "RedDragon": dict(skin=[0.78, 0.13, 0.1], belly=[0.98, 0.78, 0.3], accent=[0.45, 0.06, 0.08], glow=[1.0, 0.7, 0.15],
                      rage=[1.0, 0.35, 0.05]),
}

for monster, p in PALETTES.items():
    MATERIALS[f"Look{monster}Skin"] = material(p["skin"], p["rage"] if p["rage"] else [0, 0, 0])
    MATERIALS[f"Look{monster}Hide"] = material(p["skin"], [0, 0, 0])
    MATERIALS[f"Look{monster}Belly"] = material(p["belly"])
    MATERIALS[f"Look{monster}Accent"] = material(p["accent"])
    MATERIALS[f"Look{monster}Glow"] = material([min(1.0, c * 0.6 + 0.4) for c in p["glow"]], [c * 0.6 for c in p["glow"]])

# The rage aura's ring on the ground and the falling meteors' rock (see add_ability_fx).
for monster, p in PALETTES.items():
    MATERIALS[f"Look{monster}RageRing"] = {"shader": "Transparent", "properties": {
        "_Color": p["glow"] + [0.35], "_EmissionColor": p["glow"] + [1]}}
MATERIALS["LookMeteorRock"] = {"shader": "Standard", "properties": {
    "_Color": [0.35, 0.2, 0.12, 1], "_EmissionColor": [0.9, 0.35, 0.05, 1]}}

# ---------------------------------------------------------------------------------------------
# Model parts. A joint is an empty object the animation turns; a part is a mesh. Only the body is a
# skinned mesh (the rage glow looks for the first one); only the feet cast a blob shadow.

def joint(name, position, children, rotation=None):
    return {"name": name, "position": position, "rotation": rotation, "children": children}


def part(name, mesh, mat, position, scale, rotation=None, skin=False, shadow=False):
    return {"name": name, "position": position, "rotation": rotation, "scale": scale, "mesh": mesh, "mat": mat,
            "skin": skin, "shadow": shadow, "children": []}


LOW_POLY = {"Sphere": "LookBall", "Capsule": "LookPill"}


def to_template(node, ids):
    if node.get("mesh") in LOW_POLY:
        node = dict(node, mesh=LOW_POLY[node["mesh"]])
    if node.get("mat", "").endswith("Skin") and not node.get("skin"):
        node = dict(node, mat=node["mat"][:-4] + "Hide")
    o = {"id": ids(), "name": node["name"]}
    if node.get("position") and any(node["position"]):
        o["position"] = r(node["position"])
    if node.get("rotation") and any(node["rotation"]):
        o["rotation"] = r(node["rotation"])
    if node.get("scale"):
        o["scale"] = r(node["scale"])
    components = []
    if node.get("mesh"):
        if node["skin"]:
            components.append({"type": "SkinnedMeshRenderer", "id": ids(),
                               "fields": {"mesh": node["mesh"], "materials": [node["mat"]], "castShadows": False}})
        else:
            components.append({"type": "MeshFilter", "id": ids(), "fields": {"mesh": node["mesh"]}})
            components.append({"type": "MeshRenderer", "id": ids(),
                               "fields": {"materials": [node["mat"]], "castShadows": bool(node["shadow"])}})
    for c in node.get("components", []):
        c = dict(c)
        c["id"] = ids()
        components.append(c)
    if components:
        o["components"] = components
    if node["children"]:
        o["children"] = [to_template(c, ids) for c in node["children"]]
    return o


def mirror(nodes):
    """The left-hand copies of right-hand parts (x flipped, names R -> L)."""
    out = []
    for n in nodes:
        m = dict(n)
        m["name"] = n["name"][:-1] + "L" if n["name"].endswith("R") else n["name"]
        if n.get("position"):
            m["position"] = [-n["position"][0], n["position"][1], n["position"][2]]
        if n.get("rotation"):
            m["rotation"] = [n["rotation"][0], -n["rotation"][1], -n["rotation"][2]]
        m["children"] = mirror(n["children"])
        out.append(m)
    return out


def pair(node):
    return [node] + mirror([node])


def eyes(mat, x, y, z, size):
    eye = part("GlowEyeR", "Sphere", mat, [x, y, z], [size, size, size])
    pupil = part("PupilR", "Sphere", "LookPupil", [x, y, z + size * 0.38], [size * 0.45] * 3)
    return pair(eye) + pair(pupil)


def leg(m, x, hip_y, thigh, shin_len, foot, skin="Skin", toe_claws=True):
    """A leg hanging from its hip joint: thigh, shin, a foot that casts the shadow, claws."""
    mat = f"Look{m}{skin}"
    children = [
        part("ThighR", "Capsule", mat, [0, -hip_y * 0.3, 0.05], [thigh, hip_y * 0.3, thigh * 1.1]),
        part("ShinR", "Capsule", mat, [0, -hip_y * 0.72, -0.02], [thigh * 0.7, hip_y * 0.25, thigh * 0.7]),
        part("FootR", "Cube", mat, [0, -hip_y + foot[1] / 2, foot[2] * 0.25], foot, shadow=True),
    ]
    if toe_claws:
        for dx in (-0.3, 0.0, 0.3):
            children.append(part("ClawR", "LookCone", "LookClaw", [dx * foot[0], -hip_y + 0.06, foot[2] * 0.78],
                                 [0.09, 0.18, 0.09], rotation=[90, 0, 0]))
    return joint("LegR", [x, 0, 0], children)


def arm(m, x, y, z, length, thickness, hand, claws=True, skin="Skin", rotation=None):
    mat = f"Look{m}{skin}"
    children = [
        part("UpperArmR", "Capsule", mat, [0, -length * 0.3, 0], [thickness, length * 0.32, thickness]),
        part("ForeArmR", "Capsule", mat, [0, -length * 0.72, 0.04], [thickness * 0.85, length * 0.28, thickness * 0.85]),
        part("HandR", "Sphere", mat, [0, -length, 0.06], [hand, hand, hand]),
    ]
    if claws:
        for dx in (-0.3, 0.3):
            children.append(part("ClawR", "LookCone", "LookClaw", [dx * hand, -length - hand * 0.45, 0.1],
                                 [0.07, 0.16, 0.07], rotation=[160, 0, 0]))
    return joint("ArmR", [x, y, z], children, rotation)


def tail(m, segments, start, length, radius, taper, droop, extra=None, skin="Skin"):
    """A chain Tail0 -> Tail1 -> ... pointing backwards (-z), each joint at the end of the last."""
    mat = f"Look{m}{skin}"
    node = None
    for i in reversed(range(segments)):
        rad = radius * (taper ** i)
        seg = part("TailPiece", "Capsule", mat, [0, 0, -length / 2], [rad * 2, length * 0.5 + rad * 0.3, rad * 2],
                   rotation=[90, 0, 0])
        kids = [seg] + (extra(i, rad) if extra else [])
        if node:
            kids.append(node)
        node = joint(f"Tail{i}", [0, 0, -length * 0.9] if i > 0 else start, kids, rotation=[droop, 0, 0])
    return node


def spines(mat, count, start, end, size, mesh="LookSpike", tilt=-20):
    out = []
    for i in range(count):
        t = i / max(count - 1, 1)
        pos = [start[k] + (end[k] - start[k]) * t for k in range(3)]
        s = size * (1.0 - 0.35 * abs(t - 0.4))
        out.append(part("GlowSpine", mesh, mat, pos, [s * 0.7, s, s * 0.9], rotation=[tilt, 0, 0]))
    return out


MODEL_SCALE = 1.5  # the model stands taller than the body's capsule: a giant among the houses


def model(m, hips_y, hips, legs, look_fields):
    """The model root: hips (with torso, tail and legs below)."""
    root = joint("Look", [0, 0, 0], [joint("Hips", [0, hips_y, 0], hips + legs)])
    root["scale"] = [MODEL_SCALE] * 3
    root["components"] = [{"type": "MonsterLook", "fields": dict(look_fields, hideMaterial=f"Look{m}Hide")}]
    return root


def raptor():
    m = "Raptor"
    S, B, A, G = (f"Look{m}{k}" for k in ("Skin", "Belly", "Accent", "Glow"))
    head = joint("Head", [0, 0.35, 0.95], [
        part("Skull", "Cube", S, [0, 0.12, 0.25], [0.55, 0.45, 0.8]),
        part("Snout", "LookWedge", S, [0, 0.1, 0.78], [0.5, 0.3, 0.5]),
        part("Crest", "LookSpike", A, [0, 0.4, 0.1], [0.12, 0.25, 0.4]),
        *eyes(G, 0.24, 0.26, 0.45, 0.14),
        joint("Jaw", [0, -0.08, 0.1], [
            part("JawBone", "Cube", B, [0, -0.06, 0.42], [0.48, 0.14, 0.8]),
            *[part("Tooth", "LookCone", "LookTooth", [x, 0.04, 0.65 + 0.12 * i], [0.06, 0.12, 0.06])
              for i in range(3) for x in (-0.18, 0.18)],
        ]),
    ])
    torso = joint("Torso", [0, 0.05, 0.2], [
        part("Chest", "Sphere", S, [0, 0.1, 0.45], [0.85, 0.8, 1.0]),
        part("Neck", "Capsule", S, [0, 0.3, 0.8], [0.4, 0.35, 0.4], rotation=[50, 0, 0]),
        part("BellyPlate", "Sphere", B, [0, -0.1, 0.5], [0.7, 0.6, 0.85]),
        head,
        *pair(arm(m, 0.35, -0.05, 0.75, 0.45, 0.14, 0.14, rotation=[-40, 0, 0])),
    ])
    body = part("Body", "Sphere", S, [0, 0, -0.1], [0.95, 0.85, 1.5], skin=True)
    stripes = [part("Stripe", "Cube", A, [0, 0.38, -0.5 + 0.3 * i], [0.7, 0.06, 0.12]) for i in range(4)]
    back = spines(G, 5, [0, 0.45, 0.3], [0, 0.4, -0.7], 0.22)
    t = tail(m, 4, [0, 0.05, -0.75], 0.6, 0.26, 0.75, 6)
    legs = pair(leg(m, 0.3, 1.05, 0.36, 0.7, [0.32, 0.14, 0.55]))
    return model(m, 1.05, [body, torso, t, *stripes, *back], legs,
                 {"strideDegrees": 34, "stepsPerSecond": 1.7, "bobHeight": 0.08,
                  "glowColor": PALETTES[m]["glow"] + [1], "flareColor": [1, 0.55, 0.1, 1]})


def gorlax():
    m = "Gorlax"
    S, B, A, G = (f"Look{m}{k}" for k in ("Skin", "Belly", "Accent", "Glow"))
    head = joint("Head", [0, 1.0, 0.15], [
        part("Skull", "Sphere", S, [0, 0.15, 0.15], [0.55, 0.5, 0.65]),
        part("Snout", "Cube", S, [0, 0.08, 0.45], [0.42, 0.28, 0.4]),
        *eyes(G, 0.17, 0.25, 0.4, 0.1),
        joint("Jaw", [0, -0.02, 0.2], [
            part("JawBone", "Cube", B, [0, -0.06, 0.22], [0.38, 0.12, 0.42]),
            *[part("Tooth", "LookCone", "LookTooth", [x, 0.04, 0.38], [0.05, 0.1, 0.05]) for x in (-0.12, 0.12)],
        ]),
    ])
    torso = joint("Torso", [0, 0.35, 0.0], [
        part("Chest", "Capsule", S, [0, 0.45, 0.05], [0.95, 0.6, 0.8]),
        part("BellyPlate", "Capsule", B, [0, 0.3, 0.3], [0.7, 0.5, 0.4]),
        head,
        *spines(G, 6, [0, 1.0, -0.35], [0, 0.1, -0.45], 0.42, tilt=-25),
        *pair(arm(m, 0.52, 0.7, 0.15, 0.6, 0.2, 0.18, rotation=[-25, 0, 10])),
    ], rotation=[5, 0, 0])
    body = part("Body", "Sphere", S, [0, 0.1, 0], [1.05, 1.0, 0.95], skin=True)
    t = tail(m, 5, [0, -0.1, -0.35], 0.55, 0.3, 0.8, 10,
             extra=lambda i, rad: [part("GlowSpine", "LookSpike", G, [0, rad * 0.9, -0.3], [0.18, 0.3 * (1 - i * 0.15), 0.25],
                                        rotation=[-30, 0, 0])])
    legs = pair(leg(m, 0.34, 1.0, 0.44, 0.7, [0.42, 0.16, 0.6]))
    return model(m, 1.0, [body, torso, t], legs,
                 {"strideDegrees": 24, "stepsPerSecond": 1.3, "bobHeight": 0.05,
                  "glowColor": PALETTES[m]["glow"] + [1], "flareColor": [0.4, 0.9, 1.0, 1]})


def monster03():
    m = "Monster03"
    S, B, A, G = (f"Look{m}{k}" for k in ("Skin", "Belly", "Accent", "Glow"))
    head = joint("Head", [0, 0.85, 0.35], [
        part("Skull", "Sphere", S, [0, 0.12, 0.1], [0.6, 0.5, 0.55]),
        part("GlowEye", "Sphere", G, [0, 0.2, 0.34], [0.26, 0.26, 0.16]),
        part("Pupil", "Sphere", "LookPupil", [0, 0.2, 0.42], [0.1, 0.1, 0.05]),
        *pair(part("HornR", "LookCone", "LookHorn", [0.3, 0.42, 0.0], [0.16, 0.55, 0.16], rotation=[-25, 0, -35])),
        joint("Jaw", [0, -0.02, 0.15], [
            part("JawBone", "Cube", B, [0, -0.08, 0.12], [0.46, 0.14, 0.34]),
            *[part("Tooth", "LookCone", "LookTooth", [x, 0.02, 0.26], [0.06, 0.14, 0.06]) for x in (-0.15, 0.0, 0.15)],
        ]),
    ])
    torso = joint("Torso", [0, 0.3, 0.0], [
        part("Chest", "Sphere", S, [0, 0.5, 0.1], [1.3, 0.9, 0.85]),
        part("BellyPlate", "Sphere", B, [0, 0.35, 0.32], [0.8, 0.6, 0.4]),
        *pair(part("ShoulderR", "Sphere", A, [0.62, 0.75, 0.05], [0.5, 0.42, 0.5])),
        *pair(part("GlowShoulderSpikeR", "LookSpike", G, [0.68, 1.02, 0.0], [0.18, 0.3, 0.18], rotation=[0, 0, -20])),
        head,
        *pair(arm(m, 0.7, 0.7, 0.12, 1.0, 0.24, 0.26, rotation=[-10, 0, 12])),
    ], rotation=[15, 0, 0])
    body = part("Body", "Sphere", S, [0, 0.15, 0], [0.95, 0.8, 0.8], skin=True)
    legs = pair(leg(m, 0.32, 0.85, 0.4, 0.6, [0.38, 0.16, 0.5]))
    return model(m, 0.85, [body, torso], legs,
                 {"strideDegrees": 30, "stepsPerSecond": 1.5, "bobHeight": 0.08,
                  "glowColor": PALETTES[m]["glow"] + [1], "flareColor": [0.5, 1.0, 0.35, 1]})


def robogorlax():
    m = "Robogorlax"
    S, B, A, G = (f"Look{m}{k}" for k in ("Skin", "Belly", "Accent", "Glow"))
    head = joint("Head", [0, 1.0, 0.12], [
        part("Skull", "Cube", S, [0, 0.18, 0.15], [0.55, 0.42, 0.62]),
        part("GlowVisor", "Cube", G, [0, 0.24, 0.47], [0.5, 0.1, 0.04]),
        part("Antenna", "Cylinder", B, [0.18, 0.55, 0.0], [0.04, 0.2, 0.04]),
        part("GlowAntennaTip", "Sphere", G, [0.18, 0.76, 0.0], [0.09, 0.09, 0.09]),
        joint("Jaw", [0, 0.0, 0.1], [
            part("JawBone", "Cube", B, [0, -0.06, 0.2], [0.48, 0.12, 0.5]),
        ]),
    ])
    arm_r = joint("ArmR", [0.6, 0.72, 0.1], [
        part("ShoulderPad", "Cube", A, [0.05, 0.05, 0], [0.36, 0.26, 0.4]),
        part("UpperArm", "LookFrustum", S, [0, -0.28, 0], [0.24, 0.42, 0.24], rotation=[180, 0, 0]),
        part("ForeArm", "Cylinder", B, [0, -0.62, 0.04], [0.2, 0.2, 0.2]),
        part("Cannon", "Cylinder", S, [0, -0.9, 0.08], [0.26, 0.12, 0.26]),
        part("GlowMuzzle", "Cylinder", G, [0, -1.02, 0.08], [0.16, 0.02, 0.16]),
    ], rotation=[-20, 0, 8])
    torso = joint("Torso", [0, 0.32, 0.0], [
        part("Chest", "LookFrustum", S, [0, 0.45, 0.02], [1.0, 0.85, 0.75]),
        part("ChestPlate", "Cube", B, [0, 0.45, 0.3], [0.6, 0.5, 0.12]),
        part("GlowCore", "Sphere", G, [0, 0.48, 0.37], [0.24, 0.24, 0.08]),
        *pair(part("ExhaustR", "Cylinder", B, [0.28, 0.85, -0.35], [0.14, 0.16, 0.14])),
        head,
        *pair(arm_r),
    ])
    body = part("Body", "Cube", S, [0, 0.05, 0], [0.85, 0.55, 0.7], skin=True)
    stripe = part("HazardStripe", "Cube", A, [0, 0.15, 0.36], [0.8, 0.12, 0.02])

    def bolt(i, rad):
        return [part("GlowTailLight", "Cube", G, [0, rad * 0.9, -0.25], [0.1, 0.06, 0.2])]

    t = tail(m, 4, [0, -0.05, -0.3], 0.5, 0.2, 0.8, 8, extra=bolt)
    for seg in t["children"]:
        if seg["name"] == "TailPiece":
            seg["mesh"] = "Cube"

    def mech_leg(x):
        return joint("LegR", [x, 0, 0], [
            part("Thigh", "LookFrustum", S, [0, -0.3, 0.0], [0.34, 0.5, 0.38], rotation=[180, 0, 0]),
            part("Knee", "Sphere", B, [0, -0.58, 0.05], [0.24, 0.24, 0.24]),
            part("Shin", "Cylinder", B, [0, -0.78, 0.0], [0.22, 0.18, 0.22]),
            part("Foot", "Cube", A, [0, -0.93, 0.12], [0.4, 0.14, 0.62], shadow=True),
        ])

    return model(m, 1.0, [body, stripe, torso, t], pair(mech_leg(0.32)),
                 {"strideDegrees": 22, "stepsPerSecond": 1.2, "bobHeight": 0.04,
                  "glowColor": PALETTES[m]["glow"] + [1], "flareColor": [0.3, 1.0, 1.0, 1]})


def kong():
    m = "Kong"
    S, B, A, G = (f"Look{m}{k}" for k in ("Skin", "Belly", "Accent", "Glow"))
    head = joint("Head", [0, 0.95, 0.35], [
        part("Skull", "Sphere", S, [0, 0.15, 0.0], [0.62, 0.6, 0.58]),
        part("Face", "Sphere", B, [0, 0.08, 0.2], [0.46, 0.42, 0.3]),
        part("BrowRidge", "Cube", A, [0, 0.28, 0.25], [0.5, 0.1, 0.14]),
        *eyes(G, 0.11, 0.2, 0.32, 0.09),
        joint("Jaw", [0, -0.05, 0.15], [
            part("Muzzle", "Sphere", B, [0, -0.06, 0.13], [0.38, 0.2, 0.24]),
            *[part("Tooth", "LookCone", "LookTooth", [x, -0.02, 0.22], [0.05, 0.1, 0.05], rotation=[180, 0, 0])
              for x in (-0.1, 0.1)],
        ]),
    ])
    torso = joint("Torso", [0, 0.25, 0.0], [
        part("Chest", "Sphere", S, [0, 0.55, 0.05], [1.45, 1.0, 0.95]),
        part("ChestFur", "Sphere", B, [0, 0.5, 0.32], [0.85, 0.7, 0.4]),
        part("GlowHeart", "Sphere", G, [0, 0.55, 0.5], [0.16, 0.16, 0.06]),
        *pair(part("ShoulderR", "Sphere", S, [0.68, 0.78, 0.0], [0.6, 0.55, 0.6])),
        head,
        *pair(arm(m, 0.78, 0.72, 0.1, 1.35, 0.32, 0.34, claws=False, rotation=[-12, 0, 10])),
    ], rotation=[22, 0, 0])
    body = part("Body", "Sphere", S, [0, 0.15, 0], [1.0, 0.8, 0.85], skin=True)
    legs = pair(leg(m, 0.34, 0.8, 0.42, 0.55, [0.38, 0.16, 0.5], toe_claws=False))
    return model(m, 0.8, [body, torso], legs,
                 {"strideDegrees": 26, "stepsPerSecond": 1.4, "bobHeight": 0.1,
                  "glowColor": PALETTES[m]["glow"] + [1], "flareColor": [1.0, 0.35, 0.1, 1]})


def red_dragon():
    m = "RedDragon"
    S, B, A, G = (f"Look{m}{k}" for k in ("Skin", "Belly", "Accent", "Glow"))
    head = joint("Head", [0, 0.55, 0.45], [
        part("Skull", "Cube", S, [0, 0.1, 0.15], [0.46, 0.38, 0.55]),
        part("Snout", "LookWedge", S, [0, 0.06, 0.55], [0.38, 0.26, 0.45]),
        *pair(part("HornR", "LookCone", "LookHorn", [0.16, 0.36, -0.05], [0.1, 0.45, 0.1], rotation=[-60, 0, -10])),
        *eyes(G, 0.2, 0.2, 0.3, 0.1),
        joint("Jaw", [0, -0.06, 0.12], [
            part("JawBone", "Cube", B, [0, -0.05, 0.32], [0.36, 0.1, 0.6]),
            part("GlowThroat", "Sphere", G, [0, 0.02, 0.1], [0.24, 0.14, 0.3]),
            *[part("Tooth", "LookCone", "LookTooth", [x, 0.04, 0.5], [0.05, 0.1, 0.05]) for x in (-0.13, 0.13)],
        ]),
    ])
    neck = joint("Neck", [0, 0.85, 0.2], [
        part("NeckPiece", "Capsule", S, [0, 0.25, 0.2], [0.34, 0.35, 0.34], rotation=[35, 0, 0]),
        part("NeckBelly", "Capsule", B, [0, 0.2, 0.3], [0.24, 0.3, 0.2], rotation=[35, 0, 0]),
        head,
    ])
    wing_r = joint("WingR", [0.32, 0.8, -0.25], [
        part("WingBone", "Capsule", A, [0.6, 0.35, 0], [0.1, 0.65, 0.1], rotation=[0, 0, -60]),
        part("Membrane", "LookWedge", A, [0.6, 0.1, -0.15], [0.05, 0.75, 1.0], rotation=[0, 90, 0]),
        part("MembraneTip", "LookSpike", A, [1.3, 0.55, -0.05], [0.12, 0.5, 0.12], rotation=[0, 0, -60]),
    ], rotation=[0, -15, 0])
    torso = joint("Torso", [0, 0.2, 0.0], [
        part("Chest", "Sphere", S, [0, 0.5, 0.05], [0.9, 0.85, 0.8]),
        part("BellyPlate", "Sphere", B, [0, 0.4, 0.25], [0.6, 0.7, 0.4]),
        neck,
        *spines(G, 4, [0, 0.95, -0.3], [0, 0.25, -0.45], 0.22, mesh="LookCone", tilt=-35),
        *pair(arm(m, 0.45, 0.65, 0.2, 0.5, 0.16, 0.15, rotation=[-30, 0, 8])),
        *pair(wing_r),
    ], rotation=[8, 0, 0])
    body = part("Body", "Sphere", S, [0, 0.1, 0], [0.9, 0.85, 0.95], skin=True)
    t = tail(m, 5, [0, -0.05, -0.35], 0.55, 0.24, 0.78, 8,
             extra=lambda i, rad: [part("TailSpike", "LookSpike", A, [0, rad * 0.9, -0.3], [0.12, 0.22, 0.16],
                                        rotation=[-30, 0, 0])] if i < 4 else
             [part("TailBlade", "LookSpike", A, [0, 0, -0.7], [0.45, 0.5, 0.1], rotation=[-90, 0, 0])])
    legs = pair(leg(m, 0.32, 0.95, 0.4, 0.65, [0.36, 0.14, 0.55]))
    return model(m, 0.95, [body, torso, t], legs,
                 {"strideDegrees": 28, "stepsPerSecond": 1.5, "bobHeight": 0.06,
                  "glowColor": PALETTES[m]["glow"] + [1], "flareColor": [1.0, 0.6, 0.1, 1]})


MODELS = {"Raptor": raptor, "Gorlax": gorlax, "Monster03": monster03, "Robogorlax": robogorlax, "Kong": kong,
          "RedDragon": red_dragon}


def add_look(template_name, look):
    path = os.path.join("assets/templates", template_name + ".json")
    doc = load_doc(path)
    root = doc["objects"][0]
    children = [c for c in root.get("children", []) if c.get("name") != "Look"]
    model = to_template(look, Ids(LOOK_ID_BASE))
    add_water_splash(model)
    children.append(model)
    root["children"] = children
    add_ability_fx(root, template_name[len("Monster_"):])
    emit(path, doc, indent=1)


# ---------------------------------------------------------------------------------------------
# What a monster shows around its body: a rage aura (RageFXEnabler), the skin's glow for the monsters
# without a rage glow of their own (AbilityEmission), flames for the length of a rage
# (FBOnRageActivator) and meteors falling while the meteor monsters cast (MeteorShower). Their ids
# are 4000..4999 inside the template; a re-run replaces exactly those.
FX_ID_BASE = 4000
# monster: (AbilityEmission's fire-breath colour or None, breathes fire during rage, meteors on cast)
ABILITY_FX = {
    "Raptor": ([1.0, 0.55, 0.1, 1], False, False),
    "RedDragon": ([1.0, 0.3, 0.05, 1], True, False),
    "Gorlax": (None, False, True),
    "Kong": (None, False, True),
    "Monster03": (None, False, False),
    "Robogorlax": (None, False, False),
}


def in_fx_range(entry):
    return FX_ID_BASE <= entry.get("id", 0) < FX_ID_BASE + 1000


def rage_aura(ids, monster):
    glow = PALETTES[monster]["glow"]
    embers = {"type": "ParticleSystem", "id": ids(), "fields": {
        "looping": True, "startLifetime": 1.1, "startSpeed": 1.6, "startSize": 0.45,
        "startColor": [min(1.0, glow[0] + 0.2), min(1.0, glow[1] + 0.2), min(1.0, glow[2] + 0.2), 0.85],
        "gravityModifier": -0.25, "maxParticles": 40, "rateOverTime": 28, "spreadAngle": 35, "shapeRadius": 1.1}}
    ring = {"id": ids(), "name": "RageRing", "position": [0, 0.06, 0], "scale": [4.2, 0.02, 4.2], "components": [
        {"type": "MeshFilter", "id": ids(), "fields": {"mesh": "Cylinder"}},
        {"type": "MeshRenderer", "id": ids(), "fields": {"materials": [f"Look{monster}RageRing"]}}]}
    return {"id": ids(), "name": "RageAura", "active": False, "children": [
        {"id": ids(), "name": "Embers", "position": [0, 0.3, 0], "rotation": [-90, 0, 0], "components": [embers]},
        ring]}


def meteor_shower(ids):
    def meteor(k):
        return {"id": ids(), "name": f"Meteor{k}", "active": False, "layer": 2, "components": [
            {"type": "Rigidbody", "id": ids(), "fields": {"type": "Kinematic", "useGravity": False}},
            {"type": "SphereCollider", "id": ids(), "fields": {"isTrigger": True, "radius": 0.5}},
            {"type": "Meteor", "id": ids(), "fields": {"hitFX": "MeteorSplash"}},
            {"type": "TrailRenderer", "id": ids(), "fields": {
                "time": 0.35, "startWidth": 0.7, "endWidth": 0.0, "minVertexDistance": 0.3,
                "startColor": [1.0, 0.7, 0.25, 1.0], "endColor": [0.9, 0.2, 0.05, 0.0]}}],
            "children": [{"id": ids(), "name": "Rock", "scale": [0.8, 0.8, 0.8], "components": [
                {"type": "MeshFilter", "id": ids(), "fields": {"mesh": "LookBall"}},
                {"type": "MeshRenderer", "id": ids(), "fields": {"materials": ["LookMeteorRock"]}}]}]}
    # The slot hangs high above the street ahead; the meteors drop from a circle round it, in world space.
    return {"id": ids(), "name": "MeteorShower", "components": [
        {"type": "MeteorShower", "id": ids(), "fields": {
            "spawnRadius": 4.0, "spawnRate": 5.0, "meteorSpeed": 14.0, "meteorDirection": [0.15, -1, 0.25]}}],
        "children": [meteor(k) for k in range(6)]}


def add_water_splash(model):
    """Spray at the feet in water (WaterSplash next to MonsterLook, ids 4900.. inside the model)."""
    spray = {"id": 4901, "name": "Splash", "components": [{"type": "ParticleSystem", "id": 4902, "fields": {
        "looping": False, "playOnAwake": False, "startLifetime": 0.7, "startSpeed": 4.0, "startSize": 0.45,
        "startColor": [0.85, 0.93, 1.0, 0.8], "gravityModifier": 1.0, "maxParticles": 40, "rateOverTime": 0,
        "spreadAngle": 35, "shapeRadius": 0.4}}], "rotation": [-90, 0, 0]}
    model.setdefault("children", []).append(spray)
    model.setdefault("components", []).append({"type": "WaterSplash", "id": 4903, "fields": {"splash": 4902}})


def add_ability_fx(root, monster):
    ids = Ids(FX_ID_BASE)
    breath_colour, rage_flames, meteors = ABILITY_FX[monster]
    root["components"] = [c for c in root["components"] if not in_fx_range(c)]
    root["children"] = [c for c in root.get("children", []) if not in_fx_range(c)]
    aura = rage_aura(ids, monster)
    root["children"].append(aura)
    root["components"].append({"type": "RageFXEnabler", "id": ids(), "fields": {"fx": [aura["id"]]}})
    if breath_colour:
        root["components"].append({"type": "AbilityEmission", "id": ids(), "fields": {"firebreathColor": breath_colour}})
    if rage_flames:
        root["components"].append({"type": "FBOnRageActivator", "id": ids(), "fields": {"startDelay": 1.0, "endDelay": 1.0}})
    slot = next((c for c in root["children"] if c.get("id") == 20), None)
    if slot is not None:
        slot["children"] = [c for c in slot.get("children", []) if not in_fx_range(c)]
        if meteors:
            slot["children"].append(meteor_shower(ids))
        if not slot["children"]:
            del slot["children"]


# The game camera pulls back on boss levels only when the boss is really far from the player: no
# zoom within BOSS_MEAN_DISTANCE (more than any monster's camera distance below, so never in a fight
# or its approach), full zoom from BOSS_MEAN_DISTANCE x sqrt(2) on (the zoom follows the squared
# distance). The distances are in the same scale as the framing.
BOSS_MEAN_DISTANCE = 9.0
MAX_BOSS_ZOOM = 2.0


def add_sun():
    path = "assets/templates/GameCamera.json"
    doc = load_doc(path)
    root = doc["objects"][0]
    controller = next(c for c in root["components"] if c["type"] == "CameraController")
    controller.setdefault("fields", {}).update({"maxBossZoom": MAX_BOSS_ZOOM, "bossMeanDistance": BOSS_MEAN_DISTANCE})
    children = [c for c in root.get("children", []) if c.get("name") != "Sun"]
    children.append({"id": LOOK_ID_BASE + 1, "name": "Sun", "components": [
        {"type": "Light", "id": LOOK_ID_BASE + 2,
         "fields": {"type": "Directional", "color": [1, 0.96, 0.88, 1], "intensity": 1}},
        {"type": "LevelAtmosphere", "id": LOOK_ID_BASE + 3}]})
    root["children"] = children
    emit(path, doc, indent=1)


# How the game camera frames each model (distance behind, height above, look-at height): behind
# and above, the monster in the lower middle third and the street ahead in view.
CAMERA = {"Raptor": (7.0, 4.6, 2.0), "Gorlax": (7.4, 5.0, 2.3), "Monster03": (7.0, 4.7, 2.0),
          "Robogorlax": (7.4, 5.0, 2.3), "Kong": (7.2, 4.8, 2.1), "RedDragon": (7.6, 5.2, 2.4)}


def frame_camera(monster):
    path = f"assets/settings/monsters/{monster}.json"
    doc = load_doc(path)
    distance, elevation, pitch = CAMERA[monster]
    doc["cameraSettings"].update({"distance": distance, "elevation": elevation, "pitch": pitch})
    emit(path, doc)


# The HUD's own pictures (shared file: only these fields are written): the health bar's fill and
# the two ability buttons' default icons (a monster's picture switcher may show its own instead).
HUD_PICTURES = {"HpBar": ("ui_bar_fill", None), "RageButton": ("ico_rage", [1, 1, 1, 1]),
                "FireBreathButton": ("ico_special", [1, 1, 1, 1])}


def wire_hud_pictures():
    path = "assets/templates/IngameUI.json"
    doc = load_doc(path)

    def walk(o):
        if o.get("name") in HUD_PICTURES:
            sprite, colour = HUD_PICTURES[o["name"]]
            for c in o.get("components", []):
                if c["type"] == "Image":
                    fields = c.setdefault("fields", {})
                    fields["sprite"] = sprite
                    if colour:
                        fields["color"] = colour
        for child in o.get("children", []):
            walk(child)
    for o in doc["objects"]:
        walk(o)
    wire_task_row_pictures(doc)
    emit(path, doc, indent=1)


# The win window's task rows show each task's picture (TaskRowPictures on the window, next to UIIngameWin).
TASK_ROW_PICTURES_ID = LOOK_ID_BASE + 900
TASK_PICTURES = ["", "ico_task_buildings", "ico_task_cars", "ico_task_helicopters", "ico_task_boats", "ico_task_trucks",
                 "ico_task_cranes", "ico_task_oiltanks", "ico_task_enemies", "ico_task_radiation", "ico_task_gasstation",
                 "ico_task_pumpkin", "ico_task_airplanes", "ico_task_boss", "ico_task_hpbox", "ico_task_traincars"]


def wire_task_row_pictures(doc):
    def walk(o):
        if any(c["type"] == "UIIngameWin" for c in o.get("components", [])):
            o["components"] = [c for c in o["components"] if c["id"] != TASK_ROW_PICTURES_ID]
            o["components"].append({"type": "TaskRowPictures", "id": TASK_ROW_PICTURES_ID, "fields": {
                "taskImages": TASK_PICTURES, "bonusImage": "ui_star"}})
            return True
        return any([walk(child) for child in o.get("children", [])])
    if not any([walk(o) for o in doc["objects"]]):
        sys.exit("IngameUI.json: no UIIngameWin")


def main():
    for name, doc in MESHES.items():
        emit(f"assets/meshes/{name}.json", doc, indent=None)
    for name, doc in MATERIALS.items():
        emit(f"assets/materials/{name}.json", doc)
    for monster, build in MODELS.items():
        add_look("Monster_" + monster, build())
        frame_camera(monster)
    add_sun()
    wire_hud_pictures()
    flush()
    for path in changed:
        print(("differs: " if CHECK else "wrote: ") + path)
    return 1 if CHECK and changed else 0


if __name__ == "__main__":
    sys.exit(main())
