#!/usr/bin/env python3
"""Lays out a level's city from a short layout description and writes it into the level's scene.

  tools/generate_city.py --templates                      the city's templates and materials
  tools/generate_city.py tools/city_layouts/Level01.json   the city of one level
  tools/generate_city.py --all                            both, for every layout in tools/city_layouts

The city is one root object named "City" in assets/scenes/<scene>.json; every other object of the
scene (the game manager, the interface, the level controller...) is kept as it is. The same layout
and seed always give the same file, so generated scenes are committed, diffed and tuned by hand.

Layout description (JSON; every key but "scene" is optional):
  scene          scene file name                        seed       random seed (int)
  blocks         [columns, rows] of city blocks         blockSize  side of a block, units
  street         street width, units                    water      side of the city under water:
                                                                   "north", "south", "east", "west"
  waterWidth     depth of the water strip, units        park       [column, row] of the park block
  arena          [column, row] of the arena block       plaza      [column, row] of an open square
  kinds          building kinds to draw from            tallShare  share of tall buildings (0..1)
  buildingsPerBlock  buildings per block side (1..3)    props      {task type: least count}
  propDensity    extra assorted props per block         traffic    {"cars": n, "movementType": ...}
  enemySpawns    reserved enemy spawn spots             lootboxSpots  reserved lootbox spots
  landmark       {"kind": ..., "at": [column, row]}: what the level is remembered by (LANDMARKS)
  start          [i, j]: the crossing the monster starts on (default: the middle one)
  facing         degrees the monster faces at the start, 0 = north (default: down the street that
                 runs nearest towards the landmark; the blocks between keep to low buildings)
Results go to the scene file; a line per scene on stdout; problems on stderr with exit status 2.
--check changes nothing and exits 1 when a file would change.
"""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import city_templates as T  # noqa: E402
import level_list  # noqa: E402
from scene_json import write_checked  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LOW_KINDS = [k for k, v in T.BUILDING_KINDS.items() if v[5]]
TALL_KINDS = [k for k, v in T.BUILDING_KINDS.items() if not v[5]]
PROP_TEMPLATES = {
    "Cars": "PropCar", "Trucks": "PropTruck", "Boats": "PropBoat", "Cranes": "PropCrane",
    "Oiltanks": "PropOilTank", "GasStation": "PropGasStation", "Pumpkin": "PropPumpkin",
    "Airplanes": "PropAeroplane", "HpBox": "PropHealthBox", "TrainCars": "PropTrainCar",
    "Helicopters": "PropHelicopter", "None": "PropContainer",
}
ON_WATER = {"Boats"}
EDGE_VERGE = 7.0       # grass between the outer streets and the play area's edge
HILL_OUT = 14.0        # from the edge to the foot of the hills, where the roads out enter their tunnels
WORLD_BEYOND = 300.0   # how far the ground and the sea run on past the city
WATER_DEPTH = -0.8     # where a monster stands in the water, away from the shore
PARKED_DEPTH = -4.0    # parked cars wait out of sight below the ground, past their tunnel
GROUND_LAYER = 9       # the ground's collider: debris and loot land on it, the monsters do not stand on it
MOVEMENT_TYPES = ("Centered", "LeftSided", "RightSided")
# Landmarks on a land block, and those over the water (their block is one of the water strip's).
LAND_LANDMARKS = ("tower", "skyscraper", "clocktower", "monument", "stadium", "gasworks", "harbour")
WATER_LANDMARKS = ("bridge",)
LANDMARKS = LAND_LANDMARKS + WATER_LANDMARKS
SIDES = {"south": (0, -1), "north": (0, 1), "west": (-1, 0), "east": (1, 0)}


class LayoutError(Exception):
    pass


# The city's ids: above the scene's hand-made objects (1..999) and below the enemies' (80000) and the
# loot's (90000), so a rerun in any order after a merge gives the same file.
CITY_IDS = 10000
CITY_IDS_END = 80000
CHECK = {"on": False, "changed": []}


def write_json(path, doc):
    """Writes `doc`, or under --check only notes that the file would change."""
    write_checked(path, doc, CHECK, ROOT)


def read_layout(path):
    try:
        with open(path, encoding="utf-8") as f:
            layout = json.load(f)
    except (OSError, ValueError) as error:
        raise LayoutError(f"{path}: {error}")
    if not isinstance(layout, dict) or not isinstance(layout.get("scene"), str) or not layout["scene"].isidentifier():
        raise LayoutError(f"{path}: needs a plain \"scene\" name")

    def number(key, default, low, high, integer=False):
        value = layout.get(key, default)
        if isinstance(value, bool) or not isinstance(value, (int, float)) or not low <= value <= high:
            raise LayoutError(f"{path}: \"{key}\" must be a number from {low} to {high}")
        if integer and int(value) != value:
            raise LayoutError(f"{path}: \"{key}\" must be a whole number")
        return int(value) if integer else float(value)

    def cell(key):
        value = layout.get(key)
        if value is None:
            return None
        if (not isinstance(value, list) or len(value) != 2 or
                not all(isinstance(v, int) and not isinstance(v, bool) for v in value)):
            raise LayoutError(f"{path}: \"{key}\" must be [column, row]")
        return tuple(value)

    out = {
        "scene": layout["scene"],
        "seed": number("seed", 1, 0, 2**31, True),
        "blockSize": number("blockSize", 22, 10, 60),
        "street": number("street", 8, 4, 20),
        "waterWidth": number("waterWidth", 18, 6, 60),
        "tallShare": number("tallShare", 0.35, 0, 1),
        "buildingsPerBlock": number("buildingsPerBlock", 2, 1, 3, True),
        "propDensity": number("propDensity", 1, 0, 10),
        "enemySpawns": number("enemySpawns", 6, 0, 40, True),
        "lootboxSpots": number("lootboxSpots", 4, 0, 40, True),
        "park": cell("park"), "arena": cell("arena"), "plaza": cell("plaza"),
    }
    blocks = layout.get("blocks", [3, 3])
    if (not isinstance(blocks, list) or len(blocks) != 2 or
            not all(isinstance(b, int) and not isinstance(b, bool) and 1 <= b <= 16 for b in blocks)):
        raise LayoutError(f"{path}: \"blocks\" must be [columns, rows], each 1..16")
    out["blocks"] = tuple(blocks)
    water = layout.get("water")
    if water not in (None, "north", "south", "east", "west"):
        raise LayoutError(f"{path}: \"water\" must be north, south, east or west")
    out["water"] = water
    kinds = layout.get("kinds", list(T.BUILDING_KINDS))
    if not isinstance(kinds, list) or not kinds or any(k not in T.BUILDING_KINDS for k in kinds):
        raise LayoutError(f"{path}: \"kinds\" must list some of {', '.join(T.BUILDING_KINDS)}")
    out["kinds"] = kinds
    props = layout.get("props", {})
    if not isinstance(props, dict) or any(k not in PROP_TEMPLATES or not isinstance(v, int) or v < 0
                                          for k, v in props.items()):
        raise LayoutError(f"{path}: \"props\" maps task types ({', '.join(PROP_TEMPLATES)}) to counts")
    out["props"] = props
    traffic = layout.get("traffic", {})
    if not isinstance(traffic, dict):
        raise LayoutError(f"{path}: \"traffic\" must be an object")
    cars = traffic.get("cars", 8)
    if not isinstance(cars, int) or isinstance(cars, bool) or not 0 <= cars <= 400:
        raise LayoutError(f"{path}: \"traffic.cars\" must be 0..400")
    movement = traffic.get("movementType", "RightSided")
    if movement not in MOVEMENT_TYPES:
        raise LayoutError(f"{path}: \"traffic.movementType\" must be one of {', '.join(MOVEMENT_TYPES)}")
    out["traffic"] = {"cars": cars, "movementType": movement}
    for key in ("park", "arena", "plaza"):
        c = out[key]
        if c and not (0 <= c[0] < blocks[0] and 0 <= c[1] < blocks[1]):
            raise LayoutError(f"{path}: \"{key}\" lies outside the blocks")
    landmark = layout.get("landmark")
    out["landmark"] = None
    if landmark is not None:
        if (not isinstance(landmark, dict) or landmark.get("kind") not in LANDMARKS or
                not isinstance(landmark.get("at"), list) or len(landmark["at"]) != 2 or
                not all(isinstance(v, int) and not isinstance(v, bool) for v in landmark["at"])):
            raise LayoutError(f"{path}: \"landmark\" must be {{\"kind\": one of {', '.join(LANDMARKS)}, "
                              "\"at\": [column, row]}")
        at = tuple(landmark["at"])
        if not (0 <= at[0] < blocks[0] and 0 <= at[1] < blocks[1]):
            raise LayoutError(f"{path}: \"landmark\" lies outside the blocks")
        if at in {out[k] for k in ("park", "arena", "plaza")}:
            raise LayoutError(f"{path}: \"landmark\" shares its block with a park, arena or plaza")
        out["landmark"] = {"kind": landmark["kind"], "at": at}
    start = layout.get("start", [blocks[0] // 2, blocks[1] // 2])
    if (not isinstance(start, list) or len(start) != 2 or
            not all(isinstance(v, int) and not isinstance(v, bool) for v in start) or
            not (0 <= start[0] <= blocks[0] and 0 <= start[1] <= blocks[1])):
        raise LayoutError(f"{path}: \"start\" must be a crossing [i, j], 0..columns and 0..rows")
    out["start"] = tuple(start)
    facing = layout.get("facing")
    if facing is not None and (isinstance(facing, bool) or not isinstance(facing, (int, float)) or
                               not -360 <= facing <= 360):
        raise LayoutError(f"{path}: \"facing\" must be degrees from -360 to 360")
    out["facing"] = facing
    return out


class City:
    """Builds the "City" object tree of one layout."""

    def __init__(self, layout, first_id):
        self.layout = layout
        self.rng = random.Random(layout["seed"])
        # The countryside draws from its own stream, so the city's props stay where they were.
        self.scenery_rng = random.Random(layout["seed"] * 31 + 7)
        self.ids = T.Ids(first_id)
        cols, rows = layout["blocks"]
        self.pitch = layout["blockSize"] + layout["street"]
        # Crossings at the corners of the blocks; the city is centred on the origin.
        self.x0 = -cols * self.pitch / 2
        self.z0 = -rows * self.pitch / 2
        self.counts = {}
        self.keep_out = []  # rectangles (x0, z0, x1, z1) the landmark keeps free of props

    def crossing(self, i, j):
        return (self.x0 + i * self.pitch, self.z0 + j * self.pitch)

    def block_centre(self, c, r):
        x, z = self.crossing(c, r)
        return (x + self.pitch / 2, z + self.pitch / 2)

    def instance(self, template, position, yaw=0.0, name=None, scale=None):
        o = {"template": template, "id": self.ids()}
        if name:
            o["name"] = name
        o["position"] = T.r3(position)
        if yaw:
            o["rotation"] = [0, round(yaw, 1), 0]
        if scale:
            o["scale"] = T.r3(scale)
        return o

    def group(self, name, children, **kw):
        return T.obj(self.ids, name, children=children, **kw)

    # --- the parts of the city ---

    # --- the play area: the streets, a verge round them and the edge the monsters stop at ---

    def edge_out(self):
        """How far the play area's edge lies beyond the outer crossings."""
        return self.layout["street"] / 2 + EDGE_VERGE

    def play_rect(self):
        cols, rows = self.layout["blocks"]
        out = self.edge_out()
        return (self.x0 - out, self.z0 - out, self.x0 + cols * self.pitch + out, self.z0 + rows * self.pitch + out)

    def ground(self):
        # The ground runs on far past the edge, so the city stands in a countryside, not a void.
        cols, rows = self.layout["blocks"]
        size = max(cols, rows) * self.pitch + 2 * WORLD_BEYOND
        return T.obj(self.ids, "Ground", tag="Terrain", layer=GROUND_LAYER, components=[
            T.comp(self.ids, "TerrainCollider", {"size": [size, size]}),
        ], children=[T.shape(self.ids, "Grass", "Plane", "CityGrass", [0, -0.01, 0], [size / 10, 1, size / 10])])

    def play_area(self):
        x0, z0, x1, z1 = self.play_rect()
        return T.obj(self.ids, "PlayArea", [(x0 + x1) / 2, 0, (z0 + z1) / 2], components=[
            T.comp(self.ids, "PlayArea", {"size": T.r3([x1 - x0, z1 - z0])[:2], "margin": 1.0,
                                          "walkerLayer": T.TRAFFIC_LAYER, "groundLayer": GROUND_LAYER})])

    def outward(self, i, j):
        """The directions out of the city at crossing (i, j) of the grid's rim."""
        cols, rows = self.layout["blocks"]
        dirs = []
        if j == 0:
            dirs.append((0, -1))
        if j == rows:
            dirs.append((0, 1))
        if i == 0:
            dirs.append((-1, 0))
        if i == cols:
            dirs.append((1, 0))
        return dirs

    def exits(self, blocked):
        """Every road out of the city: (crossing, direction), for rim crossings that carry traffic."""
        cols, rows = self.layout["blocks"]
        out = []
        for j in range(rows + 1):
            for i in range(cols + 1):
                if (i, j) not in blocked:
                    out += [((i, j), d) for d in self.outward(i, j)]
        return out

    def countryside(self, blocked):
        """What stands beyond the edge: a hedge along it (open where a road leaves), hills with a tunnel
        for every road out, and farther hills; on the water side the open sea and a row of buoys."""
        x0, z0, x1, z1 = self.play_rect()
        street = self.layout["street"]
        water = self.layout["water"]
        roads = self.exits(blocked)
        children = []

        def gaps_on(side):
            along = []
            for (i, j), (di, dj) in roads:
                x, z = self.crossing(i, j)
                if {"south": (0, -1), "north": (0, 1), "west": (-1, 0), "east": (1, 0)}[side] == (di, dj):
                    along.append(x if dj else z)
            return sorted(along)

        sides = {"south": (x0, x1, z0, True), "north": (x0, x1, z1, True),
                 "west": (z0, z1, x0, False), "east": (z0, z1, x1, False)}
        for side, (a0, a1, at, along_x) in sides.items():
            outward = 1 if side in ("north", "east") else -1
            if side == water:
                # The sea: buoys mark how far a monster may wade.
                k = 0
                a = a0 + 6
                while a < a1 - 3:
                    pos = [a, 0.15, at] if along_x else [at, 0.15, a]
                    children.append(T.shape(self.ids, f"Buoy_{side}_{k}", "Sphere", "CityBuoy", pos, [0.9, 0.9, 0.9]))
                    a += 14
                    k += 1
                continue
            # The hedge, open where a road leaves.
            cuts = [(g - street / 2 - 0.5, g + street / 2 + 0.5) for g in gaps_on(side)]
            start = a0
            pieces = []
            for c0, c1 in cuts + [(a1, a1)]:
                if c0 - start > 0.5:
                    pieces.append((start, c0))
                start = c1
            for k, (p0, p1) in enumerate(pieces):
                mid, length = (p0 + p1) / 2, p1 - p0
                pos = [mid, 0.7, at + outward * 0.8] if along_x else [at + outward * 0.8, 0.7, mid]
                size = [length, 1.4, 1.2] if along_x else [1.2, 1.4, length]
                children.append(T.shape(self.ids, f"Hedge_{side}_{k}", "Cube", "CityHedge", pos, size))
            # Hills a little way out, a tunnel mouth where each road meets them; bigger hills behind.
            span = a1 - a0
            count = max(2, int(round(span / 40)))

            def hill_row(name, material, out, jitter, stretch, heights, depth):
                row_at = at + outward * (HILL_OUT + out)
                for k in range(count):
                    mid = a0 + span * (k + 0.5) / count + self.scenery_rng.uniform(-jitter, jitter)
                    length = span / count * stretch
                    height = self.scenery_rng.uniform(*heights)
                    pos = [mid, 0, row_at] if along_x else [row_at, 0, mid]
                    size = [length, height * 2, depth] if along_x else [depth, height * 2, length]
                    children.append(T.shape(self.ids, f"{name}_{side}_{k}", "Sphere", material, pos, size))

            hill_row("Hill", "CityHill", 13, 4, 1.5, (9, 14), 26)
            hill_row("FarHill", "CityHillFar", 70, 10, 2.2, (22, 34), 60)
            for k, g in enumerate(gaps_on(side)):
                mouth = at + outward * HILL_OUT
                pos = [g, 1.6, mouth] if along_x else [mouth, 1.6, g]
                size = [street + 1.5, 3.2, 3.0] if along_x else [3.0, 3.2, street + 1.5]
                children.append(T.shape(self.ids, f"Tunnel_{side}_{k}", "Cube", "CityTunnel", pos, size))
                lintel = [g, 3.6, mouth - outward * 1.6] if along_x else [mouth - outward * 1.6, 3.6, g]
                lsize = [street + 3, 0.8, 0.6] if along_x else [0.6, 0.8, street + 3]
                children.append(T.shape(self.ids, f"Portal_{side}_{k}", "Cube", "CityConcrete", lintel, lsize))
        if water:
            children.append(self.sea())
        return self.group("Countryside", children)

    def roads(self, blocked):
        """The streets, none under the water, and the roads out of town to their tunnels."""
        cols, rows = self.layout["blocks"]
        street, span = self.layout["street"], self.pitch
        children = []
        for j in range(rows + 1):
            for i in range(cols + 1):
                if (i, j) in blocked:
                    continue
                x, z = self.crossing(i, j)
                children.append(T.shape(self.ids, f"Crossing_{i}_{j}", "Cube", "CityCrossing", [x, 0.01, z],
                                        [street, 0.02, street]))
                if i < cols and (i + 1, j) not in blocked:
                    children.append(T.shape(self.ids, f"RoadX_{i}_{j}", "Cube", "CityRoad", [x + span / 2, 0.01, z],
                                            [span - street, 0.02, street]))
                if j < rows and (i, j + 1) not in blocked:
                    children.append(T.shape(self.ids, f"RoadZ_{i}_{j}", "Cube", "CityRoad", [x, 0.01, z + span / 2],
                                            [street, 0.02, span - street]))
        reach = self.edge_out() + HILL_OUT - street / 2
        for k, ((i, j), (di, dj)) in enumerate(self.exits(blocked)):
            x, z = self.crossing(i, j)
            mid = street / 2 + reach / 2
            pos = [x + di * mid, 0.01, z + dj * mid]
            size = [reach, 0.02, street] if di else [street, 0.02, reach]
            children.append(T.shape(self.ids, f"RoadOut_{k}", "Cube", "CityRoad", pos, size))
        return self.group("Roads", children)

    def water_cells(self):
        """Blocks given to the water strip (a row or column of the grid edge)."""
        side = self.layout["water"]
        cols, rows = self.layout["blocks"]
        if side == "south":
            return {(c, 0) for c in range(cols)}
        if side == "north":
            return {(c, rows - 1) for c in range(cols)}
        if side == "west":
            return {(0, r) for r in range(rows)}
        if side == "east":
            return {(cols - 1, r) for r in range(rows)}
        return set()

    def water_rect(self, cells):
        """The water strip over its blocks, from the inner edge of its blocks out to the rim's line."""
        side = self.layout["water"]
        cols, rows = self.layout["blocks"]
        x0, z0 = self.crossing(0, 0)
        x1, z1 = self.crossing(cols, rows)
        if side == "south":
            return (x0, z0, x1, z0 + self.pitch - self.layout["street"] / 2)
        if side == "north":
            return (x0, z1 - self.pitch + self.layout["street"] / 2, x1, z1)
        if side == "west":
            return (x0, z0, x0 + self.pitch - self.layout["street"] / 2, z1)
        return (x1 - self.pitch + self.layout["street"] / 2, z0, x1, z1)

    def water(self, cells):
        """The water strip and its bed: the monster wades in it. The bed slopes down from the shore;
        the area runs on under the sea beyond the rim, so only the shore is shallow."""
        if not cells:
            return None
        side = self.layout["water"]
        wx0, wz0, wx1, wz1 = self.water_rect(cells)
        # The strip reaches past the play area sideways and out to sea, so only the shore slopes.
        far = self.edge_out() + 40
        if side in ("south", "north"):
            wx0, wx1 = wx0 - far, wx1 + far
            wz0, wz1 = (wz0 - far, wz1) if side == "south" else (wz0, wz1 + far)
        else:
            wz0, wz1 = wz0 - far, wz1 + far
            wx0, wx1 = (wx0 - far, wx1) if side == "west" else (wx0, wx1 + far)
        cx, cz, sx, sz = (wx0 + wx1) / 2, (wz0 + wz1) / 2, wx1 - wx0, wz1 - wz0
        pane = T.obj(self.ids, "WaterSurface", [cx, 0.02, cz], [sx / 10, 1, sz / 10], components=[
            T.comp(self.ids, "MeshFilter", {"mesh": "Plane"}),
            T.comp(self.ids, "MeshRenderer", {"materials": ["CityWater"]}),
            T.comp(self.ids, "UVScroller", {"scrollSpeed": 0.08}),
            # One reflecting pane per level keeps the extra drawing small.
            T.comp(self.ids, "MirrorReflection", {"m_TextureSize": 256}),
        ])
        bed = T.obj(self.ids, "WaterBed", [cx, 0, cz], components=[
            T.comp(self.ids, "WaterArea", {"size": T.r3([sx, sz, 0])[:2], "depth": WATER_DEPTH, "shore": 4.0})])
        return self.group("Water", [pane, bed])

    def sea(self):
        """The open sea past the strip, out to the horizon."""
        side = self.layout["water"]
        wx0, wz0, wx1, wz1 = self.water_rect(self.water_cells())
        far = self.edge_out() + 40
        big = 2 * WORLD_BEYOND + max(self.layout["blocks"]) * self.pitch
        if side == "south":
            c, sz = [0, 0.0, wz0 - far - WORLD_BEYOND / 2], [big, WORLD_BEYOND]
        elif side == "north":
            c, sz = [0, 0.0, wz1 + far + WORLD_BEYOND / 2], [big, WORLD_BEYOND]
        elif side == "west":
            c, sz = [wx0 - far - WORLD_BEYOND / 2, 0.0, 0], [WORLD_BEYOND, big]
        else:
            c, sz = [wx1 + far + WORLD_BEYOND / 2, 0.0, 0], [WORLD_BEYOND, big]
        # Past the strip's own pane, and a little lower so the two never fight over a pixel.
        c[1] = 0.01
        return T.obj(self.ids, "Sea", c, [sz[0] / 10, 1, sz[1] / 10], components=[
            T.comp(self.ids, "MeshFilter", {"mesh": "Plane"}),
            T.comp(self.ids, "MeshRenderer", {"materials": ["CityWater"]}),
            T.comp(self.ids, "WaterArea", {"size": T.r3(sz + [0])[:2], "depth": WATER_DEPTH, "shore": 0.0})])

    def facing(self, focus):
        """Degrees the monster faces at the start (0 = north, +z): the layout's own, else down the
        street from the start that runs nearest towards `focus`."""
        if self.layout["facing"] is not None:
            return float(self.layout["facing"])
        if focus is None:
            return 0.0
        sx, sz = self.crossing(*self.layout["start"])
        dx, dz = focus[0] - sx, focus[1] - sz
        if abs(dx) > abs(dz):
            return 90.0 if dx > 0 else -90.0
        return 0.0 if dz >= 0 else 180.0

    def view_blocks(self, focus):
        """The blocks the first look from the start to the landmark crosses: they keep to low
        buildings, so the landmark shows over them."""
        if focus is None:
            return set()
        sx, sz = self.crossing(*self.layout["start"])
        cols, rows = self.layout["blocks"]
        half = self.layout["blockSize"] / 2
        steps = int(math.hypot(focus[0] - sx, focus[1] - sz)) + 1
        out = set()
        for k in range(steps + 1):
            x, z = sx + (focus[0] - sx) * k / steps, sz + (focus[1] - sz) * k / steps
            for c in range(cols):
                for r in range(rows):
                    bx, bz = self.block_centre(c, r)
                    if abs(x - bx) <= half + 1 and abs(z - bz) <= half + 1:
                        out.add((c, r))
        return out

    def buildings_in_block(self, c, r, low_only=False):
        bs = self.layout["blockSize"]
        n = self.layout["buildingsPerBlock"]
        cx, cz = self.block_centre(c, r)
        cell = bs / n
        kinds = self.layout["kinds"]
        low = [k for k in kinds if k in LOW_KINDS] or kinds
        tall = low if low_only else [k for k in kinds if k in TALL_KINDS] or kinds
        out = []
        for a in range(n):
            for b in range(n):
                kind = self.rng.choice(tall if self.rng.random() < self.layout["tallShare"] else low)
                x = cx - bs / 2 + cell * (a + 0.5) + self.rng.uniform(-0.6, 0.6)
                z = cz - bs / 2 + cell * (b + 0.5) + self.rng.uniform(-0.6, 0.6)
                yaw = 90.0 * self.rng.randrange(4)
                out.append(self.instance(kind, [x, 0, z], yaw))
                self.counts["Buildings"] = self.counts.get("Buildings", 0) + 1
        return out

    def prop_spot_on_land(self, land):
        """A spot on a pavement strip at the edge of a land block, clear of its buildings."""
        c, r = self.rng.choice(land)
        cx, cz = self.block_centre(c, r)
        bs = self.layout["blockSize"]
        edge = bs / 2 - 1.2
        along = self.rng.uniform(-bs / 2 + 2, bs / 2 - 2)
        side = self.rng.randrange(4)
        if side == 0:
            return [cx + along, 0, cz + edge], 90.0
        if side == 1:
            return [cx + along, 0, cz - edge], 90.0
        if side == 2:
            return [cx + edge, 0, cz + along], 0.0
        return [cx - edge, 0, cz + along], 0.0

    def props(self, land, water_cells):
        wanted = dict(self.layout["props"])
        extra = int(round(self.layout["propDensity"] * len(land)))
        assorted = ["Cars", "Cars", "Trucks", "HpBox", "None", "GasStation"]
        for _ in range(extra):
            kind = self.rng.choice(assorted)
            wanted[kind] = wanted.get(kind, 0) + 1
        children = []
        bs = self.layout["blockSize"]

        def kept_out(pos):
            return any(x0 - 2 <= pos[0] <= x1 + 2 and z0 - 2 <= pos[2] <= z1 + 2 for x0, z0, x1, z1 in self.keep_out)

        for kind in sorted(wanted):
            for k in range(wanted[kind]):
                for _ in range(50):
                    if kind in ON_WATER and water_cells:
                        c, r = self.rng.choice(sorted(water_cells))
                        cx, cz = self.block_centre(c, r)
                        pos = [cx + self.rng.uniform(-bs / 3, bs / 3), 0, cz + self.rng.uniform(-bs / 3, bs / 3)]
                        yaw = self.rng.uniform(0, 360)
                    else:
                        pos, yaw = self.prop_spot_on_land(land)
                    if not kept_out(pos):
                        break
                else:
                    raise LayoutError(f"{self.layout['scene']}: no room for {kind} beside the landmark")
                children.append(self.instance(PROP_TEMPLATES[kind], pos, yaw))
                self.counts[kind] = self.counts.get(kind, 0) + 1
        return self.group("Props", children)

    def tree_spot(self, k, position):
        """A tree of a random kind, turned and sized at random as the level loads."""
        return T.obj(self.ids, f"TreeSpot{k}", position, components=[
            T.comp(self.ids, "TemplateRandomizer", {"templates": ["TreeRound", "TreeTall", "TreeSmall"]}),
            T.comp(self.ids, "RandomRotator", {"useScale": True})])

    # --- the landmark: the one sight a level is remembered by ---

    def landmark(self):
        """The level's landmark: a "Landmark" group with the pieces in its own frame, and the world
        spot the monster's start looks at (its main building). Keeps props and boats off its ground."""
        mark = self.layout["landmark"]
        if not mark:
            return None, None
        kind, (c, r) = mark["kind"], mark["at"]
        bs, street = self.layout["blockSize"], self.layout["street"]
        cx, cz = self.block_centre(c, r)
        yaw = 0.0
        if kind in ("harbour", "bridge"):
            ox, oz = SIDES[self.layout["water"]]
            yaw = math.degrees(math.atan2(ox, oz))
        build = getattr(self, "landmark_" + kind)
        children, focus, keep_out = build(bs, street)
        # The frame turns local +z out to sea: (x, z) local -> world.
        cos, sin = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))

        def world(x, z):
            return (cx + x * cos + z * sin, cz - x * sin + z * cos)

        for x0, z0, x1, z1 in keep_out:
            corners = [world(x, z) for x in (x0, x1) for z in (z0, z1)]
            xs, zs = [p[0] for p in corners], [p[1] for p in corners]
            self.keep_out.append((min(xs), min(zs), max(xs), max(zs)))
        # What the landmark adds to the level's tasks.
        task_of = {template: task for task, template in PROP_TEMPLATES.items()}
        for o in children:
            template = o.get("template", "")
            task = "Buildings" if template.startswith("Building") else task_of.get(template)
            if task:
                self.counts[task] = self.counts.get(task, 0) + 1
        group = T.obj(self.ids, "Landmark", [cx, 0, cz], rotation=[0, round(yaw, 1), 0], children=children)
        return group, world(*focus)

    def paving(self, bs, material="CityPaving"):
        return T.shape(self.ids, "Paving", "Cube", material, [0, 0.02, 0], [bs, 0.04, bs])

    def corner_trees(self, bs):
        at = bs / 2 - 2.0
        return [self.tree_spot(k, [x, 0, z]) for k, (x, z) in enumerate(((-at, -at), (at, -at), (-at, at), (at, at)))]

    def square(self, template, bs):
        """A paved square with one tall building in the middle and a tree in each corner."""
        return [self.paving(bs), self.instance(template, [0, 0, 0])] + self.corner_trees(bs), \
            (0, 0), [(-bs / 2, -bs / 2, bs / 2, bs / 2)]

    def landmark_tower(self, bs, street):
        return self.square("BuildingTvTower", bs)

    def landmark_skyscraper(self, bs, street):
        return self.square("BuildingSkyscraper", bs)

    def landmark_clocktower(self, bs, street):
        return self.square("BuildingClockTower", bs)

    def landmark_monument(self, bs, street):
        """A park round an obelisk on its plinth, paths crossing at its foot, trees in a ring."""
        children = [self.paving(bs, "CityGrass"),
                    T.shape(self.ids, "PathX", "Cube", "CityPaving", [0, 0.03, 0], [bs, 0.04, 2.0]),
                    T.shape(self.ids, "PathZ", "Cube", "CityPaving", [0, 0.03, 0], [2.0, 0.04, bs]),
                    T.shape(self.ids, "Plinth", "Cube", "CityPaving", [0, 0.25, 0], [6.0, 0.5, 6.0]),
                    self.instance("BuildingObelisk", [0, 0.5, 0])]
        ring = bs / 2.8
        for k in range(8):
            a = math.radians(22.5 + 45 * k)
            children.append(self.tree_spot(k, [ring * math.cos(a), 0, ring * math.sin(a)]))
        return children, (0, 0), [(-bs / 2, -bs / 2, bs / 2, bs / 2)]

    def landmark_stadium(self, bs, street):
        """Stands on the four sides of a pitch (the long ones north and south), floodlights in the
        corners. The stands are buildings the monster smashes; the masts stand."""
        if bs < 18:
            raise LayoutError(f"{self.layout['scene']}: a stadium needs a blockSize of 18 or more")
        stand_w = 16.0  # BuildingStadiumStand's length
        row = bs / 2 - 2.5
        children = [self.paving(bs),
                    T.shape(self.ids, "Pitch", "Cube", "CityPitch", [0, 0.03, 0], [bs - 10, 0.04, bs - 10])]
        for k, (pos, size) in enumerate((([0, 0.05, 0], [0.25, 0.04, bs - 11]),
                                         ([0, 0.05, (bs - 11) / 2], [bs - 11, 0.04, 0.25]),
                                         ([0, 0.05, -(bs - 11) / 2], [bs - 11, 0.04, 0.25]),
                                         ([(bs - 11) / 2, 0.05, 0], [0.25, 0.04, bs - 11]),
                                         ([-(bs - 11) / 2, 0.05, 0], [0.25, 0.04, bs - 11]))):
            children.append(T.shape(self.ids, f"Line{k}", "Cube", "CityPitchLine", pos, size))
        # A stand's front (its parapet) is its +z side: each turns it to the pitch.
        for name, pos, yaw, length in (("StandNorth", [0, 0, row], 180.0, bs - 4),
                                       ("StandSouth", [0, 0, -row], 0.0, bs - 4),
                                       ("StandEast", [row, 0, 0], -90.0, bs - 10),
                                       ("StandWest", [-row, 0, 0], 90.0, bs - 10)):
            children.append(self.instance("BuildingStadiumStand", pos, yaw, name=name,
                                          scale=[length / stand_w, 1, 1]))
        at = bs / 2 - 1.0
        for k, (x, z) in enumerate(((-at, -at), (at, -at), (-at, at), (at, at))):
            children.append(T.obj(self.ids, f"Floodlight{k}", [x, 0, z], children=[
                T.shape(self.ids, "Mast", "Cube", "CityMetal", [0, 6.0, 0], [0.5, 12.0, 0.5], collider="box"),
                T.shape(self.ids, "Lamps", "Cube", "CityWindowLight", [0, 12.3, 0], [2.4, 1.2, 2.4])]))
        return children, (0, row), [(-bs / 2, -bs / 2, bs / 2, bs / 2)]

    def landmark_gasworks(self, bs, street):
        """A gas holder, its chimney and a row of oil tanks joined by pipes on the ground."""
        holder = (-bs / 2 + 6.0, -bs / 2 + 6.0)
        chimney = (-bs / 2 + 3.0, bs / 2 - 3.0)
        tanks = [(bs / 2 - 2.5, -bs / 2 + 2.5 + 4.0 * k) for k in range(3)]
        children = [self.paving(bs), self.instance("BuildingGasHolder", [holder[0], 0, holder[1]]),
                    self.instance("BuildingChimney", [chimney[0], 0, chimney[1]])]
        for x, z in tanks:
            children.append(self.instance("PropOilTank", [x, 0, z]))
        # The pipe from the holder's side to the tanks, on the ground.
        x0, x1 = holder[0] + 5.5, tanks[0][0] - 1.5
        children.append(T.shape(self.ids, "Pipe", "Cylinder", "CityMetal", [(x0 + x1) / 2, 0.35, tanks[1][1]],
                                [0.7, (x1 - x0) / 2, 0.7], rotation=[0, 0, 90]))
        return children, holder, [(-bs / 2, -bs / 2, bs / 2, bs / 2)]

    def island(self, x, z):
        """A low rock in the water with a lighthouse on it."""
        return [T.shape(self.ids, "Rock", "Cylinder", "CityRock", [x, -0.35, z], [9.0, 0.6, 9.0]),
                self.instance("BuildingLighthouse", [x, 0.25, z])]

    def landmark_harbour(self, bs, street):
        """A quay on the block at the shore: cranes on its edge reaching over the water, containers,
        a warehouse behind; boats at their moorings across the shore street and a lighthouse out at
        the end of the breakwater. Local +z points out to sea."""
        cell = self.layout["landmark"]["at"]
        ox, oz = SIDES[self.layout["water"]]
        if (cell[0] + ox, cell[1] + oz) not in self.water_cells():
            raise LayoutError(f"{self.layout['scene']}: a harbour's block must lie on the water")
        children = [T.shape(self.ids, "Quay", "Cube", "CityPaving", [0, 0.02, bs / 2 - 3.0], [bs, 0.04, 6.0])]
        for k, x in enumerate((-bs / 3, 0.0, bs / 3)):
            children.append(self.instance("PropCrane", [x, 0, bs / 2 - 1.5]))
        for k in range(int((bs - 2) // 3)):
            children.append(self.instance("PropContainer", [-bs / 2 + 2.5 + 3.0 * k, 0, 1.5]))
        children.append(self.instance("BuildingWarehouse", [0, 0, -bs / 2 + 4.0]))
        moor = bs / 2 + street / 2 + 5.5
        for k, x in enumerate((-bs / 3, bs / 3)):
            children.append(self.instance("PropBoat", [x, 0, moor], 90.0))
        rim = 1.5 * self.pitch + 1.0  # the rock, just past the rim's line
        mole = (bs / 2 + street / 2, rim - 4.5)
        children.append(T.shape(self.ids, "Breakwater", "Cube", "CityRock", [bs / 2 - 1.0, -0.1, sum(mole) / 2],
                                [2.5, 1.0, mole[1] - mole[0]]))
        children += self.island(bs / 2 - 1.0, rim)
        return children, (0, bs / 2), [(-bs / 2, -bs / 2, bs / 2, rim + 5.0)]

    def landmark_bridge(self, bs, street):
        """A red bridge from the shore over the water to the lighthouse on its rock, hung from one
        tower. Local +z points out to sea from the shore; the deck is high enough to wade under."""
        cell = self.layout["landmark"]["at"]
        if cell not in self.water_cells():
            raise LayoutError(f"{self.layout['scene']}: a bridge's block must be one of the water's")
        shore = self.pitch / 2 - street / 2  # from the water block's centre to the shore line
        rim = self.pitch / 2 + 1.0           # the rock, just past the rim's line
        span = shore + rim - 4.0             # from the shore to the rock's edge
        deck_y = 5.5

        def z(u):
            return u - shore

        # A pier at each end carries the deck: one at the shore, one on the rock.
        children = [T.shape(self.ids, "Abutment", "Cube", "CityPaving", [0, 2.3, z(1.0)], [5.0, 6.2, 2.0],
                            collider="box"),
                    T.shape(self.ids, "RockPier", "Cube", "CityPaving", [0, 2.75, z(span + 0.5)], [4.0, 5.5, 2.0],
                            collider="box"),
                    T.shape(self.ids, "Deck", "Cube", "CityBridge", [0, deck_y, z(span / 2)], [4.5, 0.5, span])]
        for side in (-1, 1):
            children.append(T.shape(self.ids, f"Rail{side}", "Cube", "CityMetal", [side * 2.15, deck_y + 0.6, z(span / 2)],
                                    [0.15, 0.7, span]))
        tower_u, top = span / 2, 15.0
        for side in (-1, 1):
            children.append(T.shape(self.ids, f"TowerLeg{side}", "Cube", "CityBridge", [side * 2.7, (top - 1.0) / 2,
                                    z(tower_u)], [0.8, top + 1.0, 0.8], collider="box"))
        children.append(T.shape(self.ids, "TowerBeam", "Cube", "CityBridge", [0, top - 0.4, z(tower_u)], [6.2, 0.8, 0.8]))
        children.append(T.shape(self.ids, "TowerSill", "Cube", "CityBridge", [0, deck_y - 0.6, z(tower_u)],
                                [6.2, 0.7, 0.8]))
        # The cables: from the tower's top down to the deck near each end.
        for side in (-1, 1):
            for end in (1.0, span - 1.0):
                dz, dy = end - tower_u, deck_y + 0.3 - (top - 0.4)
                length = math.hypot(dz, dy)
                pitch_deg = math.degrees(math.atan2(-dy, abs(dz))) * (1 if dz > 0 else -1)
                children.append(T.shape(self.ids, f"Cable{side}_{int(end)}", "Cube", "CityMetal",
                                        [side * 2.4, (top - 0.4 + deck_y + 0.3) / 2, z((tower_u + end) / 2)],
                                        [0.12, 0.12, length], rotation=[pitch_deg, 0, 0]))
        children += self.island(0.0, z(shore + rim))
        return children, (0, z(shore + rim)), [(-4.5, z(0), 4.5, z(shore + rim) + 5.0)]

    def park(self, cell):
        if not cell:
            return None
        cx, cz = self.block_centre(*cell)
        bs = self.layout["blockSize"]
        children = [T.shape(self.ids, "Lawn", "Cube", "CityGrass", [cx, 0.02, cz], [bs, 0.04, bs])]
        for k in range(10):
            children.append(self.tree_spot(k, [cx + self.rng.uniform(-bs / 2.5, bs / 2.5), 0,
                                               cz + self.rng.uniform(-bs / 2.5, bs / 2.5)]))
        children.append(T.obj(self.ids, "Fountain", [cx, 0, cz], children=[
            T.shape(self.ids, "Basin", "Cylinder", "CityConcrete", [0, 0.3, 0], [3.0, 0.3, 3.0]),
            T.obj(self.ids, "Spinner", [0, 1.4, 0], components=[T.comp(self.ids, "AnimationScript", {
                "isAnimated": True, "isRotating": True, "isFloating": True, "rotationAngle": [0, 45, 0],
                "rotationSpeed": 1.0, "floatSpeed": 0.004, "floatRate": 1.0})],
                children=[T.shape(self.ids, "Globe", "Sphere", "CityGlass", [0, 0, 0], [1.0, 1.0, 1.0])]),
        ]))
        for k in range(3):
            pos = [cx + self.rng.uniform(-bs / 3, bs / 3), 0, cz + self.rng.uniform(-bs / 3, bs / 3)]
            children.append(self.instance("PropPumpkin", pos, self.rng.uniform(0, 360)))
            self.counts["Pumpkin"] = self.counts.get("Pumpkin", 0) + 1
        return self.group("Park", children)

    def arena(self, cell):
        if not cell:
            return None
        cx, cz = self.block_centre(*cell)
        bs = self.layout["blockSize"]
        half = bs / 2 + self.layout["street"] / 2
        walls = []
        for name, pos, size in (("WallN", [0, 2, half], [2 * half, 4, 1]), ("WallS", [0, 2, -half], [2 * half, 4, 1]),
                                ("WallE", [half, 2, 0], [1, 4, 2 * half]), ("WallW", [-half, 2, 0], [1, 4, 2 * half])):
            walls.append(T.shape(self.ids, name, "Cube", "CityArenaWall", pos, size, collider="box"))
        # While the walls stand they are the play area: nobody leaves the fight.
        walls.append(T.obj(self.ids, "ArenaFloor", components=[
            T.comp(self.ids, "PlayArea", {"size": [2 * half - 1, 2 * half - 1], "margin": 1.0})]))
        wall_group = T.obj(self.ids, "ArenaWalls", active=False, children=walls)
        # Health boxes in two corners for the fight inside.
        corner = bs / 2 - 2
        health = [self.instance("PropHealthBox", [x, 0, z]) for x, z in ((-corner, -corner), (corner, corner))]
        self.counts["HpBox"] = self.counts.get("HpBox", 0) + len(health)
        gate = T.obj(self.ids, "ArenaGate", [0, 0, -half - 2], children=[
            T.shape(self.ids, "GateSign", "Cube", "CityCraneYellow", [0, 3, 0], [4, 0.6, 0.3])])
        trigger = T.obj(self.ids, "ArenaTrigger", [0, 2, 0], components=[
            T.comp(self.ids, "BoxCollider", {"isTrigger": True, "size": T.r3([bs, 4, bs])}),
            T.comp(self.ids, "ArenaWallsTrigger", {"toEnable": [wall_group["id"]], "toDisable": [gate["id"]],
                                                   "bringInDistance": round(bs / 4, 2)}),
        ])
        # Free play has no boss fight to close in.
        wall_group_holder = T.obj(self.ids, "ArenaClosure", components=[T.comp(self.ids, "FreeModeHider")],
                                  children=[trigger])
        return self.group("Arena", [wall_group, gate, wall_group_holder] + health, position=[cx, 0, cz])

    def traffic(self, blocked):
        """The road graph: a crossing point at every corner of the blocks and one in the tunnel of each
        road out of town, where cars come into the city and leave it. Parked cars wait below ground
        past their own tunnel, one tunnel each, so no two start on one spot."""
        cols, rows = self.layout["blocks"]
        settings = self.layout["traffic"]
        street = self.layout["street"]
        points, index = [], {}
        for j in range(rows + 1):
            for i in range(cols + 1):
                x, z = self.crossing(i, j)
                index[(i, j)] = len(points)
                points.append(T.obj(self.ids, f"Cross_{i}_{j}", [x, 0, z],
                                    components=[T.comp(self.ids, "CrossPoint", {"lines": []})]))

        def line(a, b):
            points[a]["components"][0]["fields"]["lines"].append(points[b]["components"][0]["id"])

        for j in range(rows + 1):
            for i in range(cols + 1):
                for di, dj in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    n = (i + di, j + dj)
                    # Streets along water are kept: the water fills the blocks, not the streets.
                    if n in index and (i, j) not in blocked and n not in blocked:
                        line(index[(i, j)], index[n])
        gates = []
        out = self.edge_out() + HILL_OUT + 4.0
        for k, ((i, j), (di, dj)) in enumerate(self.exits(blocked)):
            x, z = self.crossing(i, j)
            gate = len(points)
            points.append(T.obj(self.ids, f"Gate_{k}", [x + di * out, 0, z + dj * out],
                                components=[T.comp(self.ids, "CrossPoint", {
                                    "lines": [], "spawnPoint": True, "despawnPoint": True})]))
            line(gate, index[(i, j)])
            line(index[(i, j)], gate)
            gates.append((gate, (di, dj)))
        for p in points:
            fields = p["components"][0]["fields"]
            if not fields["lines"]:
                del fields["lines"]
        if settings["cars"] > len(gates):
            raise LayoutError(f"{self.layout['scene']}: {settings['cars']} cars but only {len(gates)} roads out "
                              "of town to park them by")
        pool_children = []
        for k, (gate, (di, dj)) in enumerate(self.rng.sample(gates, settings["cars"])):
            gx, _, gz = points[gate]["position"]
            pool_children.append(self.instance("TrafficCar", [gx + di * 12, PARKED_DEPTH, gz + dj * 12], 0.0,
                                               name=f"TrafficCar{k}"))
        self.counts["Cars"] = self.counts.get("Cars", 0) + settings["cars"]
        pool = T.obj(self.ids, "CarPool", children=pool_children)
        controller = T.comp(self.ids, "TrafficController", {
            "movementType": settings["movementType"], "crossroadsCurveFactor": round(street * 0.1, 2),
            "crossroadsCurveSize": 5, "crossroadsWidth": round(min(street * 0.8, 10.0), 2),
            "crossroadsRouteOffset": round(street * 0.05, 2), "carPool": pool["id"], "spawnInterval": 2.0,
            "minSpeed": 2.0, "maxSpeed": 4.0})
        # Cars ahead of the monster stop, cars it comes up behind speed off.
        sensor = T.comp(self.ids, "MonsterProximitySensor", {"radius": 9.0, "offset": 3.0, "sector": 0.0,
                                                              "showInEditor": False})
        return T.obj(self.ids, "Traffic", components=[controller, sensor],
                     children=[T.obj(self.ids, "Crossings", children=points), pool])

    def spots(self, land, blocked, focus):
        """Reserved spots: enemy spots on the rim's crossings, one per point (cars stop behind an
        enemy there and wait), lootbox spots, the monster's start."""
        cols, rows = self.layout["blocks"]
        # No enemy waits on the monster's own crossing.
        border = [(i, j) for j in range(rows + 1) for i in range(cols + 1)
                  if (i in (0, cols) or j in (0, rows)) and (i, j) != self.layout["start"]]
        wanted = self.layout["enemySpawns"]
        if wanted > len(border):
            raise LayoutError(f"{self.layout['scene']}: {wanted} enemy spots but only {len(border)} rim crossings")
        taken, enemy = set(), []
        for k in range(wanted):
            at = (k * 7 + self.layout["seed"]) % len(border)
            while at in taken:
                at = (at + 1) % len(border)
            taken.add(at)
            x, z = self.crossing(*border[at])
            enemy.append(T.obj(self.ids, f"EnemySpot{k}", [x, 0, z]))
        loot = []
        for k in range(self.layout["lootboxSpots"]):
            c, r = land[(k * 5 + 1) % len(land)]
            x, z = self.crossing(c, r)
            loot.append(T.obj(self.ids, f"LootboxSpot{k}", [x + self.pitch / 2, 0, z]))
        # The monster starts on its crossing facing the landmark (or the layout's own heading): the
        # level opens on the sight it is remembered by. MonsterLooksAt marks the way it faces.
        cx, cz = self.crossing(*self.layout["start"])
        start = T.obj(self.ids, "MonsterStart", [cx, 0, cz])
        facing = math.radians(self.facing(focus))
        look = (cx + 20 * math.sin(facing), cz + 20 * math.cos(facing))
        looks_at = T.obj(self.ids, "MonsterLooksAt", [look[0], 0, look[1]])
        return self.group("CitySpots", [self.group("EnemySpawnSpots", enemy), self.group("LootboxSpots", loot),
                                        start, looks_at])

    def build(self):
        cols, rows = self.layout["blocks"]
        water_cells = self.water_cells()
        reserved = {self.layout[k] for k in ("park", "arena", "plaza") if self.layout[k]}
        land = [(c, r) for r in range(rows) for c in range(cols) if (c, r) not in water_cells]
        if not land:
            raise LayoutError(f"{self.layout['scene']}: the water covers every block")
        mark = self.layout["landmark"]
        if mark:
            if mark["kind"] == "harbour" and not self.layout["water"]:
                raise LayoutError(f"{self.layout['scene']}: a harbour needs \"water\"")
            on_water = mark["kind"] in WATER_LANDMARKS
            if (mark["at"] in water_cells) != on_water:
                raise LayoutError(f"{self.layout['scene']}: a {mark['kind']} stands "
                                  f"{'over the water' if on_water else 'on land'}")
            reserved.add(mark["at"])
        buildings = []
        landmark, focus = self.landmark()
        in_view = self.view_blocks(focus)
        for (c, r) in land:
            if (c, r) not in reserved:
                buildings += self.buildings_in_block(c, r, (c, r) in in_view)
        # Crossings inside the water strip's outer edge carry no traffic.
        blocked = set()
        side = self.layout["water"]
        if side == "south":
            blocked = {(i, 0) for i in range(cols + 1)}
        elif side == "north":
            blocked = {(i, rows) for i in range(cols + 1)}
        elif side == "west":
            blocked = {(0, j) for j in range(rows + 1)}
        elif side == "east":
            blocked = {(cols, j) for j in range(rows + 1)}
        if self.layout["start"] in blocked:
            raise LayoutError(f"{self.layout['scene']}: the start crossing lies in the water")
        parts = [self.ground(), self.play_area(), self.roads(blocked), self.water(water_cells),
                 self.countryside(blocked), self.group("Buildings", buildings), landmark,
                 self.props(land, water_cells), self.park(self.layout["park"]), self.arena(self.layout["arena"]),
                 self.traffic(blocked), self.spots(land, blocked, focus)]
        return T.obj(self.ids, "City", children=[p for p in parts if p is not None])


def max_id(node):
    best = node.get("id", 0) if isinstance(node, dict) else 0
    if isinstance(node, dict):
        for value in node.values():
            if isinstance(value, (dict, list)):
                best = max(best, max_id(value))
    elif isinstance(node, list):
        for value in node:
            best = max(best, max_id(value))
    return best


def generate_scene(layout_path, assets):
    layout = read_layout(layout_path)
    scene_path = os.path.join(assets, "scenes", layout["scene"] + ".json")
    if os.path.exists(scene_path):
        try:
            with open(scene_path, encoding="utf-8") as f:
                scene = json.load(f)
        except (OSError, ValueError) as error:
            raise LayoutError(f"{scene_path}: {error}")
    else:
        scene = {"format_version": 1, "objects": []}
    kept = [o for o in scene.get("objects", []) if o.get("name") != "City"]
    clash = [o.get("name") or o.get("template") for o in kept if CITY_IDS <= max_id(o) < CITY_IDS_END]
    if clash:
        raise LayoutError(f"{scene_path}: {', '.join(map(str, clash))} use ids of the city's range "
                          f"{CITY_IDS}..{CITY_IDS_END - 1}")
    city = City(layout, CITY_IDS)
    built = city.build()
    if max_id(built) >= CITY_IDS_END:
        raise LayoutError(f"{layout_path}: the city needs more ids than {CITY_IDS}..{CITY_IDS_END - 1}")
    # The city keeps its place among the roots (generators after it append theirs).
    at = next((k for k, o in enumerate(scene.get("objects", [])) if o.get("name") == "City"), None)
    scene["objects"] = kept[:at] + [built] + kept[at:] if at is not None else kept + [built]
    write_json(scene_path, scene)
    counts = ", ".join(f"{k} {v}" for k, v in sorted(city.counts.items()))
    print(f"{layout['scene']}: {counts}")


def generate_templates(assets):
    for name, doc in T.all_templates().items():
        write_json(os.path.join(assets, "templates", name + ".json"), doc)
    for name, doc in T.all_materials().items():
        write_json(os.path.join(assets, "materials", name + ".json"), doc)
    print(f"templates: {len(T.all_templates())}, materials: {len(T.all_materials())}")


def main(argv):
    usage = "usage: generate_city.py [--assets DIR] [--check] (--templates | --all | LAYOUT.json ...)"
    assets = os.path.join(ROOT, "assets")
    templates, everything, layouts = False, False, []
    i = 0
    while i < len(argv):
        arg = argv[i]
        if arg in ("-h", "--help"):
            print(usage)
            print(__doc__.strip())
            return 0
        if arg == "--assets":
            if i + 1 >= len(argv):
                print("generate_city.py: --assets needs a folder", file=sys.stderr)
                return 2
            assets = argv[i + 1]
            i += 2
            continue
        if arg == "--templates":
            templates = True
        elif arg == "--check":
            CHECK["on"] = True
        elif arg == "--all":
            everything = True
        elif arg.startswith("-"):
            print(f"generate_city.py: unknown option {arg}", file=sys.stderr)
            return 2
        else:
            layouts.append(arg)
        i += 1
    if everything:
        templates = True
        folder = os.path.join(ROOT, "tools", "city_layouts")
        layouts += [os.path.join(folder, n) for n in sorted(os.listdir(folder)) if n.endswith(".json")]
        # Every level of the game's list needs a layout (a scene without a city is no level).
        try:
            missing = [s for s in level_list.level_scenes(assets)
                       if not os.path.exists(os.path.join(folder, s + ".json"))]
        except level_list.LevelListError as error:
            print(f"generate_city.py: {error}", file=sys.stderr)
            return 2
        if missing:
            print(f"generate_city.py: no layout in tools/city_layouts for {', '.join(missing)}", file=sys.stderr)
            return 2
    if not templates and not layouts:
        print(f"generate_city.py: nothing to do ({usage})", file=sys.stderr)
        return 2
    try:
        if templates:
            generate_templates(assets)
        for path in layouts:
            generate_scene(path, assets)
    except LayoutError as error:
        print(f"generate_city.py: {error}", file=sys.stderr)
        return 2
    return 1 if CHECK["changed"] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
