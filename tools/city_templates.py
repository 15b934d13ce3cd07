"""Object templates and materials of the city, built from boxes, cylinders and spheres.

Every destructible has an intact look, a broken look made of loose pieces (each with its own body,
marked as a loose piece and carrying a BrickColliderScript) and a dust effect that switches itself
off. Written by generate_city.py --templates; the files can be tuned by hand afterwards.
"""

import scene_json
from scene_json import comp  # noqa: F401 (the templates and enemy_templates build with it)

MATERIALS = {
    # name: (colour, emissive) -- emissive materials answer the building light switch.
    "CityConcrete": ([0.72, 0.70, 0.66, 1], True),
    "CityBrick": ([0.62, 0.33, 0.25, 1], True),
    "CityStucco": ([0.86, 0.80, 0.62, 1], True),
    "CityGlass": ([0.45, 0.62, 0.75, 1], True),
    "CityRoof": ([0.30, 0.30, 0.33, 1], False),
    "CityWindowLight": ([1.0, 0.88, 0.45, 1], False),
    "CityRoad": ([0.18, 0.18, 0.20, 1], False),
    "CityCrossing": ([0.24, 0.24, 0.26, 1], False),
    "CityGrass": ([0.33, 0.55, 0.25, 1], False),
    "CityTreeLeaves": ([0.20, 0.48, 0.18, 1], False),
    "CityTreeTrunk": ([0.40, 0.27, 0.15, 1], False),
    "CityCarPaint": ([0.80, 0.15, 0.12, 1], False),
    "CityTyre": ([0.08, 0.08, 0.08, 1], False),
    "CityMetal": ([0.55, 0.57, 0.60, 1], False),
    "CityCraneYellow": ([0.95, 0.75, 0.10, 1], False),
    "CityOilTank": ([0.85, 0.85, 0.82, 1], False),
    "CityBoatHull": ([0.92, 0.92, 0.95, 1], False),
    "CityPumpkin": ([0.95, 0.50, 0.08, 1], False),
    "CityHealth": ([0.95, 0.95, 0.95, 1], False),
    "CityHealthCross": ([0.85, 0.10, 0.10, 1], False),
    "CityTrainCar": ([0.20, 0.35, 0.60, 1], False),
    "CityDust": ([0.60, 0.56, 0.50, 0.6], False),
    "CityDebris": ([0.50, 0.48, 0.45, 1], False),
    "CityArenaWall": ([0.35, 0.32, 0.40, 1], False),
    "CityContainer": ([0.70, 0.30, 0.20, 1], False),
    # The countryside round the city.
    "CityHedge": ([0.16, 0.36, 0.14, 1], False),
    "CityHill": ([0.30, 0.50, 0.24, 1], False),
    "CityHillFar": ([0.36, 0.50, 0.38, 1], False),
    "CityTunnel": ([0.04, 0.04, 0.05, 1], False),
    "CityBuoy": ([0.95, 0.45, 0.10, 1], False),
    # The landmarks.
    "CityClockFace": ([0.96, 0.94, 0.86, 1], False),
    "CityLighthouse": ([0.85, 0.14, 0.12, 1], False),
    "CityLighthouseWhite": ([0.96, 0.96, 0.94, 1], False),
    "CityGasHolder": ([0.42, 0.55, 0.48, 1], False),
    "CityStandSeats": ([0.18, 0.32, 0.70, 1], False),
    "CityPitch": ([0.36, 0.66, 0.28, 1], False),
    "CityPitchLine": ([0.95, 0.95, 0.95, 1], False),
    "CityBridge": ([0.72, 0.20, 0.16, 1], False),
    "CityRock": ([0.48, 0.46, 0.42, 1], False),
    "CityBronze": ([0.45, 0.62, 0.52, 1], False),
    "CityMarble": ([0.90, 0.88, 0.84, 1], False),
    "CityPaving": ([0.66, 0.64, 0.60, 1], False),  # squares, quays and piers: stone without windows
    "CityGlassGold": ([0.95, 0.75, 0.35, 1], True),
}


# Wall pictures (tools/generate_sprites.py draws them): windows in floors, tinted by the colour.
WALL_TEXTURES = {"CityConcrete": "city_wall_office", "CityBrick": "city_wall_brick", "CityStucco": "city_wall_shop",
                 "CityGlass": "city_wall_glass", "CityGlassGold": "city_wall_glass", "CityRoad": "city_road", "CityCrossing": "city_crossing"}
ASPHALT = ("CityRoad", "CityCrossing")  # the picture carries the asphalt's colour and its white lines


def material_file(name):
    colour, emissive = MATERIALS[name]
    properties = {"_Color": colour}
    if name == "CityWindowLight":
        # Lit windows at night: a see-through glowing pane over the wall's own windows.
        properties["_Color"] = colour[:3] + [0.45]
        properties["_EmissionColor"] = [0.75, 0.6, 0.3, 1]
    if name in ASPHALT:
        properties["_Color"] = [1, 1, 1, 1]
    if name in WALL_TEXTURES:
        properties["_MainTex"] = {"texture": WALL_TEXTURES[name], "offset": [0, 0], "scale": [1, 1]}
    if emissive:
        properties["_EmissionStrength"] = 0.0
        properties["_LightMapPower"] = 0.0
    return {"shader": "Standard", "properties": properties}


WATER_MATERIAL = {"shader": "Standard", "properties": {
    "_Color": [0.20, 0.42, 0.65, 0.85],
    "_MainTex": {"texture": "", "offset": [0, 0], "scale": [8, 8]},
    "_ReflectionTex": {"texture": "", "offset": [0, 0], "scale": [1, 1]}}}


def Ids(first=1):
    """File-local ids, counting up from `first`."""
    return scene_json.Ids(first=first)


def r3(v):
    return [round(float(x), 3) for x in v]


def obj(ids, name, position=None, scale=None, rotation=None, components=None, children=None, tag=None,
        active=True, layer=None):
    """scene_json.obj with the numbers rounded to 3 places and identity transforms left out."""
    def kept(v, identity):
        return r3(v) if v is not None and any(abs(x - identity) > 1e-9 for x in v) else None
    return scene_json.obj(ids, name, components, children, position=kept(position, 0), rotation=kept(rotation, 0),
                          scale=kept(scale, 1), active=active, tag=tag, layer=layer)


def shape(ids, name, mesh, material, position, scale, rotation=None, collider=None):
    """A drawn primitive; collider "box" adds a matching box collider."""
    components = [comp(ids, "MeshFilter", {"mesh": mesh}), comp(ids, "MeshRenderer", {"materials": [material]})]
    if collider == "box":
        components.append(comp(ids, "BoxCollider"))
    return obj(ids, name, position, scale, rotation, components)


def piece(ids, name, material, position, size, mass=1.0):
    """A loose piece: a box with its own body that clears itself away."""
    return obj(ids, name, position, size, components=[
        comp(ids, "MeshFilter", {"mesh": "Cube"}),
        comp(ids, "MeshRenderer", {"materials": [material]}),
        comp(ids, "BoxCollider"),
        comp(ids, "Rigidbody", {"mass": mass, "angularDrag": 0.5, "loosePiece": True}),
        comp(ids, "BrickColliderScript"),
    ])


def dust(ids, name, position, size):
    """The dust of a breaking stage: one burst, then the object switches itself off."""
    return obj(ids, name, position, active=False, components=[
        # A quick burst that billows out, then hangs in the air and settles slowly.
        comp(ids, "ParticleSystem", {"duration": 1.5, "looping": False, "startLifetime": 3.5, "startSpeed": 1.6,
                                     "startSize": round(size * 1.4, 2), "startColor": [0.62, 0.58, 0.52, 0.55],
                                     "gravityModifier": -0.02, "maxParticles": 48, "rateOverTime": 0,
                                     "bursts": [{"time": 0, "count": 28}, {"time": 0.4, "count": 12}],
                                     "shapeRadius": round(size, 2)}),
        comp(ids, "TimedDisable", {"time": 5.0}),
    ])


# --- Buildings ---------------------------------------------------------------------------------

BUILDING_KINDS = {
    # name: (width, depth, height, stages, wall material, low?)
    "BuildingShop": (6.0, 5.0, 3.5, 2, "CityStucco", True),
    "BuildingHouse": (5.0, 5.0, 4.5, 2, "CityBrick", True),
    "BuildingApartment": (7.0, 6.0, 7.5, 3, "CityBrick", False),
    "BuildingOffice": (7.0, 7.0, 10.0, 3, "CityConcrete", False),
    "BuildingTower": (6.0, 6.0, 15.0, 4, "CityGlass", False),
    "BuildingHighRise": (8.0, 7.0, 18.0, 4, "CityConcrete", False),
}


def stage_pieces(width, depth, height, centre_y):
    """What one crumbling stage falls into: two large and two medium slabs of its own wall (they keep
    its windows and colour), and two small chunks of bare rubble resting on the medium ones. Each keeps
    to its own quarter of the stage, so no two start inside each other. (position, size, mass) each;
    the mass follows the volume, so big slabs fall heavy and rubble scatters."""
    # quarter (x, z), share of the quarter's width, bottom and top as fractions of the stage's height
    layout = [((-1, -1), 0.92, 0.0, 0.92), ((1, 1), 0.92, 0.0, 0.92),
              ((1, -1), 0.72, 0.0, 0.55), ((-1, 1), 0.72, 0.0, 0.55),
              ((1, -1), 0.4, 0.58, 0.88), ((-1, 1), 0.34, 0.58, 0.82)]
    out = []
    for (ix, iz), share, bottom, top in layout:
        size = [width / 2 * share, height * (top - bottom), depth / 2 * share]
        position = [ix * width / 4, centre_y - height / 2 + height * (bottom + top) / 2, iz * depth / 4]
        mass = round(max(0.4, 2.2 * share * share * (top - bottom)), 2)
        out.append((position, size, mass))
    return out


LANDMARK_KINDS = {
    # name: (width, depth, height, stage walls from the top down, mesh of the stages) -- the big
    # buildings a level is remembered by; generate_city.py places them, never at random.
    "BuildingTvTower": (4.0, 4.0, 16.0, ["CityConcrete"] * 4, "Cylinder"),
    "BuildingClockTower": (7.5, 7.5, 12.8, ["CityBrick"] * 4, "Cube"),
    "BuildingSkyscraper": (10.0, 10.0, 22.0, ["CityGlassGold"] * 4, "Cube"),
    "BuildingObelisk": (3.6, 3.6, 12.0, ["CityMarble"] * 3, "Cube"),
    "BuildingLighthouse": (4.0, 4.0, 14.0, ["CityLighthouse", "CityLighthouseWhite", "CityLighthouse",
                                           "CityLighthouseWhite"], "Cylinder"),
    "BuildingGasHolder": (11.0, 11.0, 9.0, ["CityGasHolder"] * 3, "Cylinder"),
    "BuildingChimney": (2.6, 2.6, 18.0, ["CityBrick"] * 4, "Cylinder"),
    "BuildingStadiumStand": (16.0, 4.0, 5.0, ["CityStandSeats"] * 2, "Cube"),
    "BuildingWarehouse": (12.0, 7.0, 5.0, ["CityContainer"] * 2, "Cube"),
}


# Landmarks without windows to light at night.
UNLIT_LANDMARKS = ("BuildingObelisk", "BuildingLighthouse", "BuildingGasHolder", "BuildingChimney",
                   "BuildingStadiumStand")


def on_top(ids, name, mesh, material, parent_scale, position, scale, rotation=None):
    """A shape under a stage's mesh, given in world units from the stage's centre: the stage's own
    scale is taken out, so it keeps its size and hides with the stage."""
    local = [p / s for p, s in zip(position, parent_scale)]
    return shape(ids, name, mesh, material, local, [a / s for a, s in zip(scale, parent_scale)], rotation)


def landmark_top(name, ids, width, depth, half, parent_scale):
    """What crowns a landmark's top stage: (mesh, material, position, scale[, rotation]) rows."""
    rows = []
    if name == "BuildingTvTower":
        rows = [("Sphere", "CityGlass", [0, half - 1.0, 0], [8.0, 4.0, 8.0]),
                ("Cylinder", "CityConcrete", [0, half + 1.2, 0], [5.0, 0.3, 5.0]),
                ("Cylinder", "CityMetal", [0, half + 5.5, 0], [0.5, 4.0, 0.5]),
                ("Sphere", "CityHealthCross", [0, half + 9.6, 0], [0.8, 0.8, 0.8])]
    elif name == "BuildingClockTower":
        for sx, sz in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            face = [sx * (width / 2 + 0.06), half - 1.8, sz * (depth / 2 + 0.06)]
            rows.append(("Cube", "CityClockFace", face, [0.1 if sx else 3.2, 3.2, 0.1 if sz else 3.2]))
            hand = [sx * (width / 2 + 0.13), half - 1.3, sz * (depth / 2 + 0.13)]
            rows.append(("Cube", "CityRoof", hand, [0.05 if sx else 0.25, 1.4, 0.05 if sz else 0.25]))
        rows += [("Cube", "CityRoof", [0, half + 1.2, 0], [width * 0.8, 2.4, depth * 0.8]),
                 ("Cube", "CityRoof", [0, half + 3.2, 0], [width * 0.45, 1.6, depth * 0.45]),
                 ("Cylinder", "CityCraneYellow", [0, half + 5.0, 0], [0.25, 1.0, 0.25])]
    elif name == "BuildingSkyscraper":
        rows = [("Cube", "CityGlassGold", [0, half + 1.5, 0], [width * 0.7, 3.0, depth * 0.7]),
                ("Cube", "CityGlassGold", [0, half + 4.0, 0], [width * 0.4, 2.0, depth * 0.4]),
                ("Cylinder", "CityMetal", [0, half + 8.0, 0], [0.3, 3.0, 0.3])]
    elif name == "BuildingObelisk":
        rows = [("Cube", "CityMarble", [0, half + 0.6, 0], [width * 0.6, 1.2, depth * 0.6]),
                ("Cube", "CityCraneYellow", [0, half + 1.5, 0], [width * 0.3, 0.6, depth * 0.3])]
    elif name == "BuildingLighthouse":
        rows = [("Cylinder", "CityMetal", [0, half + 0.1, 0], [width * 1.4, 0.1, width * 1.4]),
                ("Cylinder", "CityWindowLight", [0, half + 1.2, 0], [width * 0.8, 1.0, width * 0.8]),
                ("Sphere", "CityLighthouse", [0, half + 2.4, 0], [width * 0.95, 1.6, width * 0.95])]
    elif name == "BuildingGasHolder":
        rows = [("Sphere", "CityGasHolder", [0, half, 0], [width * 0.98, 2.2, depth * 0.98])]
    elif name == "BuildingChimney":
        rows = [("Cylinder", "CityRoof", [0, half + 0.3, 0], [width * 1.15, 0.3, width * 1.15])]
    elif name == "BuildingStadiumStand":
        # A parapet at the front, a canopy over the back rows on two posts.
        rows = [("Cube", "CityConcrete", [0, half + 0.3, depth / 2 - 0.3], [width, 0.6, 0.6]),
                ("Cube", "CityRoof", [0, half + 1.7, -depth / 4], [width, 0.2, depth / 2 + 0.4])]
        rows += [("Cube", "CityMetal", [x * width * 0.45, half + 0.8, -depth / 4], [0.25, 1.6, 0.25]) for x in (-1, 1)]
    elif name == "BuildingWarehouse":
        rows = [("Cube", "CityRoof", [0, half + 0.25, 0], [width * 1.04, 0.5, depth * 1.04])]
    return [on_top(ids, f"Top{k}", r[0], r[1], parent_scale, r[2], r[3], *r[4:]) for k, r in enumerate(rows)]


def building_template(name):
    if name in LANDMARK_KINDS:
        width, depth, height, walls, mesh_kind = LANDMARK_KINDS[name]
    else:
        width, depth, height, stages, wall, _low = BUILDING_KINDS[name]
        walls, mesh_kind = [wall] * stages, "Cube"
    stages = len(walls)
    ids = Ids()
    root_id = ids()
    collider = comp(ids, "BoxCollider", {"size": r3([width, height, depth]), "center": r3([0, height / 2, 0])})
    controller = comp(ids, "BuildingController", {"hitPoints": 1.0})
    children, parts = [], []
    slice_height = height / stages
    # A cylinder's mesh is two units high, a cube's one.
    mesh_height = slice_height / 2 if mesh_kind == "Cylinder" else slice_height
    # Stage 0 is the top slice: the building crumbles from the top down.
    for stage, wall in enumerate(walls):
        bottom = height - (stage + 1) * slice_height
        centre_y = bottom + slice_height / 2
        scale = [width, mesh_height, depth]
        mesh = shape(ids, f"Stage{stage}", mesh_kind, wall, [0, centre_y, 0], scale)
        if stage == 0:
            if name in LANDMARK_KINDS:
                mesh["children"] = landmark_top(name, ids, width, depth, slice_height / 2, scale)
            else:
                mesh["children"] = [shape(ids, "Roof", "Cube", "CityRoof", [0, 0.5, 0], [1.02, 0.06, 1.02])]
        pieces = [piece(ids, f"Piece{stage}_{k}", wall if k < 4 else "CityDebris", position, size, mass)
                  for k, (position, size, mass) in enumerate(stage_pieces(width, depth, slice_height, centre_y))]
        broken = obj(ids, f"Broken{stage}", active=False, children=pieces)
        fx = dust(ids, f"Dust{stage}", [0, centre_y, 0], max(width, depth) / 3)
        children += [mesh, broken, fx]
        parts.append({"buildingMesh": mesh["id"], "brokenMesh": broken["id"], "buildingFX": fx["id"],
                      "hpTrigger": round(1.0 - (stage + 1) / stages, 3)})
    controller["fields"]["buildingParts"] = parts
    if name not in UNLIT_LANDMARKS:
        lights = shape(ids, "Lights", "Cube", "CityWindowLight", [0, height * 0.45, 0],
                       [width * 1.01, height * 0.7, depth * 0.5])
        children.append(lights)
        controller["fields"]["lights"] = lights["id"]
    if stages == 2:
        controller["fields"]["scoreValue"] = 20
    elif stages == 4:
        controller["fields"]["scoreValue"] = 50
    root = {"id": root_id, "name": name, "tag": "Building", "components": [collider, controller],
            "children": children}
    return {"format_version": 1, "objects": [root]}


# --- Props -------------------------------------------------------------------------------------

def car_parts(ids, body_material="CityCarPaint", length=2.2, width=1.1, height=0.6, cabin=True):
    parts = [shape(ids, "Body", "Cube", body_material, [0, 0.45, 0], [width, height, length])]
    if cabin:
        parts.append(shape(ids, "Cabin", "Cube", "CityGlass", [0, 0.95, -0.1], [width * 0.85, 0.45, length * 0.5]))
    for ix in (-1, 1):
        for iz in (-1, 1):
            parts.append(shape(ids, "Wheel", "Cylinder", "CityTyre", [ix * width / 2, 0.2, iz * length / 3],
                               [0.4, 0.08, 0.4], rotation=[0, 0, 90]))
    return parts


def prop_template(name, task_type, intact_children, size, piece_material, pieces=3, kill_timer=2.0,
                  lights=None, root_components=None, layer=None, centre_y=None):
    """A one-shot prop: solid box collider, intact look, broken pieces, dust."""
    ids = Ids()
    root_id = ids()
    sx, sy, sz = size
    cy = sy / 2 if centre_y is None else centre_y
    collider = comp(ids, "BoxCollider", {"size": r3(size), "center": r3([0, cy, 0])})
    controller = comp(ids, "UtilityController", {"objectType": task_type, "killTimer": kill_timer})
    intact = obj(ids, "Intact", children=intact_children(ids))
    chunks = []
    for k in range(pieces):
        t = (k + 0.5) / pieces - 0.5
        chunks.append(piece(ids, f"Piece{k}", piece_material, [0, cy, t * sz], [sx * 0.8, sy * 0.6, sz / pieces * 0.9],
                            mass=1.0))
    broken = obj(ids, "Broken", active=False, children=chunks)
    fx = dust(ids, "Dust", [0, cy, 0], max(sx, sz) / 3)
    controller["fields"]["buildingMesh"] = intact["id"]
    controller["fields"]["brokenMesh"] = broken["id"]
    controller["fields"]["buildingFX"] = fx["id"]
    children = [intact, broken, fx]
    if lights is not None:
        light_object = lights(ids)
        controller["fields"]["lights"] = light_object["id"]
        children.append(light_object)
    components = [collider, controller] + (root_components(ids) if root_components else [])
    root = {"id": root_id, "name": name, "tag": "Utility"}
    if layer is not None:
        root["layer"] = layer
    root["components"] = components
    root["children"] = children
    return {"format_version": 1, "objects": [root]}


def headlights(ids):
    return obj(ids, "Lights", active=False, children=[
        shape(ids, "HeadlightL", "Cube", "CityWindowLight", [-0.35, 0.5, 1.1], [0.2, 0.12, 0.05]),
        shape(ids, "HeadlightR", "Cube", "CityWindowLight", [0.35, 0.5, 1.1], [0.2, 0.12, 0.05])])


# The traffic layer: what a car's look-ahead sees and stops behind: cars, enemy vehicles and the
# monsters' bodies (their templates put them on it). Debris on the road is not on it, so it never
# stops a car.
TRAFFIC_LAYER = 8
PALETTE = [[0.80, 0.15, 0.12, 1], [0.15, 0.35, 0.75, 1], [0.95, 0.80, 0.15, 1], [0.90, 0.90, 0.90, 1],
           [0.15, 0.15, 0.15, 1], [0.20, 0.60, 0.30, 1]]


def car_model_template(name, length, height, cabin):
    """A car body for CarRandomizer, painted by its own CarColorRandomizer."""
    ids = Ids()
    root_id = ids()
    parts = car_parts(ids, length=length, height=height, cabin=cabin)
    body_renderer = parts[0]["components"][1]["id"]
    paint = comp(ids, "CarColorRandomizer", {"carMesh": body_renderer, "colors": PALETTE})
    return {"format_version": 1, "objects": [{"id": root_id, "name": name, "components": [paint], "children": parts}]}


def traffic_car_template():
    """A pooled car: a random model, a driver, and the prop that wrecks it."""
    def intact(ids):
        return [obj(ids, "Placeholder")]

    def randomizer(ids):
        return []

    doc = prop_template("TrafficCar", "Cars", intact, [1.1, 1.2, 2.2], "CityCarPaint", pieces=3,
                        lights=headlights, layer=TRAFFIC_LAYER,
                        root_components=lambda ids: [comp(ids, "AIDriver", {
                            "carMinDistance": 1.8, "carSlowdownDistance": 5.0,
                            "collisionMask": 1 << TRAFFIC_LAYER})])
    root = doc["objects"][0]
    intact_object = root["children"][0]
    ids = Ids(10000)
    intact_object.setdefault("components", []).append(
        comp(ids, "CarRandomizer", {"carTemplates": ["CarModelSedan", "CarModelHatch", "CarModelVan"]}))
    return doc


def prop_templates():
    def parked_car(ids):
        return car_parts(ids)

    def truck(ids):
        return [shape(ids, "Cab", "Cube", "CityCarPaint", [0, 0.8, 1.6], [1.4, 1.3, 1.2]),
                shape(ids, "Box", "Cube", "CityMetal", [0, 1.1, -0.5], [1.5, 1.8, 3.0])] + \
            [shape(ids, "Wheel", "Cylinder", "CityTyre", [ix * 0.7, 0.3, iz], [0.6, 0.1, 0.6], rotation=[0, 0, 90])
             for ix in (-1, 1) for iz in (-1.2, 1.4)]

    def boat(ids):
        return [shape(ids, "Hull", "Cube", "CityBoatHull", [0, 0.3, 0], [1.6, 0.6, 4.0]),
                shape(ids, "Bow", "Cube", "CityBoatHull", [0, 0.3, 2.0], [1.1, 0.55, 1.1], rotation=[0, 45, 0]),
                shape(ids, "Cabin", "Cube", "CityGlass", [0, 0.9, -0.4], [1.1, 0.7, 1.4])]

    def crane(ids):
        return [shape(ids, "Base", "Cube", "CityCraneYellow", [0, 0.5, 0], [2.0, 1.0, 2.0]),
                shape(ids, "Mast", "Cube", "CityCraneYellow", [0, 5.0, 0], [0.6, 9.0, 0.6]),
                shape(ids, "Jib", "Cube", "CityCraneYellow", [0, 9.5, 2.5], [0.5, 0.5, 8.0]),
                shape(ids, "Weight", "Cube", "CityConcrete", [0, 9.2, -1.5], [1.2, 1.0, 1.2])]

    def oil_tank(ids):
        return [shape(ids, "Tank", "Cylinder", "CityOilTank", [0, 1.5, 0], [3.0, 1.5, 3.0]),
                shape(ids, "Lid", "Cylinder", "CityMetal", [0, 3.05, 0], [2.6, 0.05, 2.6])]

    def gas_station(ids):
        return [shape(ids, "Canopy", "Cube", "CityStucco", [0, 3.0, 0], [5.0, 0.4, 4.0]),
                shape(ids, "PostL", "Cube", "CityMetal", [-2.0, 1.4, 0], [0.3, 2.8, 0.3]),
                shape(ids, "PostR", "Cube", "CityMetal", [2.0, 1.4, 0], [0.3, 2.8, 0.3]),
                shape(ids, "Pump", "Cube", "CityCarPaint", [0, 0.6, 0], [0.6, 1.2, 0.4])]

    def pumpkin(ids):
        return [shape(ids, "Pumpkin", "Sphere", "CityPumpkin", [0, 0.5, 0], [1.1, 0.9, 1.1]),
                shape(ids, "Stalk", "Cylinder", "CityTreeTrunk", [0, 1.0, 0], [0.12, 0.12, 0.12])]

    def aeroplane(ids):
        return [shape(ids, "Fuselage", "Cylinder", "CityBoatHull", [0, 1.0, 0], [1.0, 2.5, 1.0], rotation=[90, 0, 0]),
                shape(ids, "Wings", "Cube", "CityMetal", [0, 1.0, 0.3], [7.0, 0.15, 1.2]),
                shape(ids, "Tail", "Cube", "CityMetal", [0, 1.6, -2.2], [0.15, 1.2, 0.8])]

    def health_box(ids):
        return [shape(ids, "Box", "Cube", "CityHealth", [0, 0.4, 0], [0.8, 0.8, 0.8]),
                shape(ids, "CrossH", "Cube", "CityHealthCross", [0, 0.4, 0], [0.82, 0.2, 0.5]),
                shape(ids, "CrossV", "Cube", "CityHealthCross", [0, 0.4, 0], [0.82, 0.5, 0.2])]

    def train_car(ids):
        return [shape(ids, "Car", "Cube", "CityTrainCar", [0, 1.1, 0], [1.8, 1.8, 6.0])] + \
            [shape(ids, "Wheel", "Cylinder", "CityTyre", [ix * 0.8, 0.3, iz], [0.5, 0.08, 0.5], rotation=[0, 0, 90])
             for ix in (-1, 1) for iz in (-2.0, 2.0)]

    def helicopter(ids):
        return [shape(ids, "Body", "Sphere", "CityCarPaint", [0, 1.0, 0], [1.6, 1.4, 2.4]),
                shape(ids, "Tail", "Cube", "CityCarPaint", [0, 1.2, -2.0], [0.25, 0.25, 2.4]),
                obj(ids, "Rotor", [0, 1.9, 0], components=[comp(ids, "AnimationScript", {
                    "isAnimated": True, "isRotating": True, "rotationAngle": [0, 360, 0], "rotationSpeed": 1.5})],
                    children=[shape(ids, "Blade", "Cube", "CityMetal", [0, 0, 0], [5.0, 0.05, 0.25])]),
                shape(ids, "Skids", "Cube", "CityMetal", [0, 0.15, 0], [1.4, 0.1, 2.0])]

    def container_intact(ids):
        return [shape(ids, "Container", "Cube", "CityContainer", [0, 1.2, 0], [2.4, 2.4, 6.0]),
                shape(ids, "Door", "Cube", "CityContainer", [0, 1.2, 3.01], [2.3, 2.3, 0.02]),
                shape(ids, "Sign", "Cube", "CityContainer", [1.21, 1.6, 0], [0.02, 0.6, 3.0])]

    docs = {
        "PropCar": prop_template("PropCar", "Cars", parked_car, [1.1, 1.2, 2.2], "CityCarPaint", lights=headlights),
        "PropTruck": prop_template("PropTruck", "Trucks", truck, [1.5, 2.0, 4.2], "CityMetal", pieces=4),
        "PropBoat": prop_template("PropBoat", "Boats", boat, [1.6, 1.2, 4.4], "CityBoatHull"),
        "PropCrane": prop_template("PropCrane", "Cranes", crane, [2.0, 10.0, 2.0], "CityCraneYellow", pieces=4,
                                   kill_timer=3.0),
        "PropOilTank": prop_template("PropOilTank", "Oiltanks", oil_tank, [3.0, 3.1, 3.0], "CityOilTank"),
        "PropGasStation": prop_template("PropGasStation", "GasStation", gas_station, [5.0, 3.2, 4.0],
                                        "CityStucco", pieces=4),
        "PropPumpkin": prop_template("PropPumpkin", "Pumpkin", pumpkin, [1.1, 1.0, 1.1], "CityPumpkin", pieces=2),
        "PropAeroplane": prop_template("PropAeroplane", "Airplanes", aeroplane, [7.0, 2.2, 5.0], "CityMetal",
                                       pieces=4),
        "PropHealthBox": prop_template("PropHealthBox", "HpBox", health_box, [0.8, 0.8, 0.8], "CityHealth",
                                       pieces=2),
        "PropTrainCar": prop_template("PropTrainCar", "TrainCars", train_car, [1.8, 2.0, 6.0], "CityTrainCar",
                                      pieces=4),
        "PropHelicopter": prop_template("PropHelicopter", "Helicopters", helicopter, [2.0, 2.0, 4.5],
                                        "CityCarPaint"),
        "PropContainer": prop_template("PropContainer", "None", container_intact, [2.4, 2.4, 6.0],
                                       "CityContainer", pieces=3),
        "TrafficCar": traffic_car_template(),
        "CarModelSedan": car_model_template("CarModelSedan", 2.2, 0.6, True),
        "CarModelHatch": car_model_template("CarModelHatch", 1.8, 0.7, True),
        "CarModelVan": car_model_template("CarModelVan", 2.4, 1.2, False),
    }
    # Container liveries: every mesh shifted along the texture, door and body alike.
    container_root = docs["PropContainer"]["objects"][0]
    container_root["children"][0].setdefault("components", []).append(comp(Ids(20000), "ContainerRandomizer"))
    return docs


def dressing_templates():
    def tree(name, height, crown):
        ids = Ids()
        root_id = ids()
        return {"format_version": 1, "objects": [{"id": root_id, "name": name, "children": [
            shape(ids, "Trunk", "Cylinder", "CityTreeTrunk", [0, height / 2, 0], [0.3, height / 2, 0.3]),
            shape(ids, "Crown", "Sphere", "CityTreeLeaves", [0, height + crown / 3, 0], [crown, crown, crown])]}]}

    return {"TreeRound": tree("TreeRound", 1.6, 2.0), "TreeTall": tree("TreeTall", 2.8, 1.6),
            "TreeSmall": tree("TreeSmall", 1.0, 1.2)}


def all_templates():
    docs = {name: building_template(name) for name in list(BUILDING_KINDS) + list(LANDMARK_KINDS)}
    docs.update(prop_templates())
    docs.update(dressing_templates())
    return docs


def all_materials():
    docs = {name: material_file(name) for name in MATERIALS}
    docs["CityWater"] = WATER_MATERIAL
    return docs
