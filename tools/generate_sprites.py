#!/usr/bin/env python3
"""Draws the interface's pictures as PNG files under assets/sprites/ (and the city's wall textures
under assets/textures/).

  tools/generate_sprites.py           every picture
  tools/generate_sprites.py --check   exit status 1 when a committed picture differs from what it would draw
  tools/generate_sprites.py --list    the pictures with their sizes, one a line

Pictures are drawn from shapes with soft (anti-aliased) edges: task icons for every task type, the
ability and upgrade icons, stars, ticks, crosses and a lock, frames for buttons, windows and bars, the loading
picture, and for each monster the fourteen pictures its record names (portraits drawn in the model's
colours, ability buttons, level badges, shop icons, window backs). Plain Python (zlib only); the same
script always writes the same bytes.
"""
import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "sprites")


# --------------------------------------------------------------------------------------------
# Canvas: straight-alpha RGBA floats; shapes are signed distance functions filled with soft edges.

class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def blend(self, x, y, colour, a):
        if a <= 0.0:
            return
        p = self.px[y * self.w + x]
        ca = colour[3] * min(a, 1.0)
        out_a = ca + p[3] * (1.0 - ca)
        if out_a <= 0.0:
            return
        for i in range(3):
            p[i] = (colour[i] * ca + p[i] * p[3] * (1.0 - ca)) / out_a
        p[3] = out_a

    def fill(self, sdf, bbox, colour, shade=None):
        """sdf(x, y) < 0 inside; bbox (x0, y0, x1, y1) in pixels; shade(x, y) -> colour, optional."""
        x0, y0, x1, y1 = (int(math.floor(bbox[0])) - 1, int(math.floor(bbox[1])) - 1,
                          int(math.ceil(bbox[2])) + 1, int(math.ceil(bbox[3])) + 1)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                d = sdf(x + 0.5, y + 0.5)
                if d < 0.5:
                    self.blend(x, y, shade(x + 0.5, y + 0.5) if shade else colour, 0.5 - d)

    # Shapes; coordinates in pixels, y down.
    def circle(self, cx, cy, r, colour, shade=None):
        self.fill(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r), colour, shade)

    def ring(self, cx, cy, r, width, colour):
        self.fill(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2,
                  (cx - r - width, cy - r - width, cx + r + width, cy + r + width), colour)

    def ellipse(self, cx, cy, rx, ry, colour, shade=None):
        def sdf(x, y):
            nx, ny = (x - cx) / rx, (y - cy) / ry
            k = math.hypot(nx, ny)
            return (k - 1.0) * min(rx, ry)
        self.fill(sdf, (cx - rx, cy - ry, cx + rx, cy + ry), colour, shade)

    def rect(self, x0, y0, x1, y1, colour, radius=0.0, shade=None):
        cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

        def sdf(x, y):
            qx, qy = abs(x - cx) - hx + radius, abs(y - cy) - hy + radius
            return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius
        self.fill(sdf, (x0, y0, x1, y1), colour, shade)

    def frame(self, x0, y0, x1, y1, width, colour, radius=0.0):
        cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

        def sdf(x, y):
            qx, qy = abs(x - cx) - hx + radius, abs(y - cy) - hy + radius
            d = math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius
            return abs(d + width / 2) - width / 2
        self.fill(sdf, (x0, y0, x1, y1), colour)

    def line(self, ax, ay, bx, by, width, colour):
        def sdf(x, y):
            px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy or 1.0)))
            return math.hypot(px - vx * t, py - vy * t) - width / 2
        self.fill(sdf, (min(ax, bx) - width, min(ay, by) - width, max(ax, bx) + width, max(ay, by) + width), colour)

    def poly(self, points, colour, shade=None):
        n = len(points)

        def sdf(x, y):
            d = float("inf")
            inside = False
            for i in range(n):
                ax, ay = points[i]
                bx, by = points[(i + 1) % n]
                vx, vy = bx - ax, by - ay
                t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy or 1.0)))
                d = min(d, math.hypot(x - ax - vx * t, y - ay - vy * t))
                if (ay > y) != (by > y) and x < ax + (y - ay) * vx / (by - ay):
                    inside = not inside
            return -d if inside else d
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        self.fill(sdf, (min(xs), min(ys), max(xs), max(ys)), colour, shade)

    def vgradient(self, top, bottom, radius=0.0, inset=0.0):
        h = self.h

        def shade(x, y):
            t = y / h
            return [top[i] + (bottom[i] - top[i]) * t for i in range(4)]
        self.rect(inset, inset, self.w - inset, self.h - inset, top, radius, shade)

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                raw += bytes(max(0, min(255, int(round(c * 255)))) for c in p)
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def rgb(hex_text, a=1.0):
    v = int(hex_text.lstrip("#"), 16)
    return [((v >> 16) & 255) / 255, ((v >> 8) & 255) / 255, (v & 255) / 255, a]


def mix(a, b, t):
    return [a[i] + (b[i] - a[i]) * t for i in range(4)]


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        ang = math.radians(rot + 180 * i / n)
        pts.append((cx + r * math.cos(ang), cy + r * math.sin(ang)))
    return pts


WHITE, BLACK, INK = rgb("#ffffff"), rgb("#000000"), rgb("#1d1f2b")
GOLD, ORANGE, RED, GREEN, BLUE = rgb("#ffc93c"), rgb("#ff8a1e"), rgb("#e8412c"), rgb("#46c35a"), rgb("#3b8fe8")


def badge(c, colour, edge=None):
    """A round icon plate with a darker rim and a light top."""
    s = c.w
    c.circle(s / 2, s / 2, s * 0.47, edge or mix(colour, BLACK, 0.45))
    c.circle(s / 2, s / 2, s * 0.41, colour, shade=lambda x, y: mix(mix(colour, WHITE, 0.25), colour, y / s))


# --------------------------------------------------------------------------------------------
# Task icons (one per counted kind of object).

def task_icon(kind):
    c = Canvas(96, 96)
    plates = {"buildings": "#5b7fa6", "cars": "#c9473b", "helicopters": "#4d8f5a", "boats": "#2f86b7",
              "trucks": "#b8772f", "cranes": "#c9a02a", "oiltanks": "#7c7f87", "enemies": "#6b6f3a",
              "radiation": "#3a3d45", "gasstation": "#c0392b", "pumpkin": "#6b3fa0", "airplanes": "#4f8fc9",
              "boss": "#8e2b2b", "hpbox": "#d6d6d6", "traincars": "#35558f"}
    badge(c, rgb(plates[kind]))
    w = WHITE
    if kind == "buildings":
        c.rect(22, 34, 44, 76, rgb("#dfe6ee"))
        c.rect(48, 20, 74, 76, w)
        for yy in range(26, 72, 10):
            for xx in (53, 63):
                c.rect(xx, yy, xx + 6, yy + 6, rgb("#5b7fa6"))
        for yy in range(40, 72, 10):
            c.rect(27, yy, 39, yy + 5, rgb("#5b7fa6"))
    elif kind in ("cars", "trucks"):
        if kind == "cars":
            c.rect(16, 46, 80, 64, w, radius=6)
            c.poly([(28, 46), (36, 32), (62, 32), (70, 46)], w)
            c.poly([(34, 45), (39, 36), (48, 36), (48, 45)], rgb("#9fd3f2"))
            c.poly([(51, 45), (51, 36), (60, 36), (65, 45)], rgb("#9fd3f2"))
        else:
            c.rect(14, 30, 58, 64, w, radius=3)
            c.rect(60, 40, 82, 64, w, radius=4)
            c.rect(66, 44, 78, 52, rgb("#9fd3f2"))
        c.circle(32, 66, 8, INK)
        c.circle(66, 66, 8, INK)
        c.circle(32, 66, 3, rgb("#bbbbbb"))
        c.circle(66, 66, 3, rgb("#bbbbbb"))
    elif kind == "helicopters":
        c.ellipse(44, 54, 20, 13, w)
        c.rect(58, 50, 84, 56, w)
        c.rect(80, 42, 85, 58, w)
        c.line(18, 36, 72, 36, 4, w)
        c.rect(42, 36, 46, 44, w)
        c.ellipse(38, 52, 8, 7, rgb("#9fd3f2"))
        c.line(30, 70, 60, 70, 3, w)
    elif kind == "boats":
        c.poly([(14, 54), (82, 54), (70, 70), (24, 70)], w)
        c.rect(34, 40, 62, 54, w)
        c.rect(40, 30, 50, 40, w)
        for xx in (38, 46, 54):
            c.circle(xx, 47, 2.5, rgb("#2f86b7"))
        c.line(16, 76, 80, 76, 3, rgb("#bfe6ff"))
    elif kind == "cranes":
        c.rect(30, 24, 38, 76, w)
        c.rect(20, 24, 82, 31, w)
        c.line(70, 31, 70, 52, 2, w)
        c.rect(64, 52, 76, 60, w)
        c.rect(22, 72, 48, 78, w)
        for yy in range(32, 74, 8):
            c.line(30, yy, 38, yy + 8, 1.5, rgb("#c9a02a"))
    elif kind == "oiltanks":
        c.rect(22, 36, 74, 72, w, radius=4)
        c.ellipse(48, 36, 26, 8, rgb("#e8e8e8"))
        c.rect(22, 50, 74, 54, rgb("#7c7f87"))
        c.poly([(44, 60), (48, 54), (52, 60), (48, 66)], rgb("#222222"))
    elif kind == "enemies":
        c.rect(18, 52, 78, 68, w, radius=4)
        c.rect(32, 40, 62, 54, w, radius=5)
        c.line(58, 46, 84, 38, 5, w)
        for xx in range(24, 76, 10):
            c.circle(xx, 70, 4, INK)
    elif kind == "radiation":
        c.circle(48, 48, 30, GOLD)
        for k in range(3):
            a0 = math.radians(-90 + k * 120 - 30)
            a1 = math.radians(-90 + k * 120 + 30)
            pts = [(48 + 8 * math.cos(a0), 48 + 8 * math.sin(a0))]
            for j in range(7):
                a = a0 + (a1 - a0) * j / 6
                pts.append((48 + 26 * math.cos(a), 48 + 26 * math.sin(a)))
            pts.append((48 + 8 * math.cos(a1), 48 + 8 * math.sin(a1)))
            c.poly(pts, INK)
        c.circle(48, 48, 5, INK)
    elif kind == "gasstation":
        c.rect(26, 26, 56, 76, w, radius=3)
        c.rect(31, 32, 51, 46, rgb("#c0392b"))
        c.line(56, 40, 68, 44, 4, w)
        c.line(68, 44, 68, 66, 4, w)
        c.rect(22, 74, 60, 79, w)
    elif kind == "pumpkin":
        for dx, rr in ((-12, 16), (12, 16), (0, 19)):
            c.ellipse(48 + dx, 54, rr, 20, rgb("#ff8c1a"))
        c.rect(45, 26, 51, 36, rgb("#3f7a2a"))
        c.poly([(36, 48), (42, 42), (44, 50)], INK)
        c.poly([(60, 48), (54, 42), (52, 50)], INK)
        c.poly([(34, 60), (62, 60), (56, 68), (40, 68)], INK)
    elif kind == "airplanes":
        c.ellipse(48, 48, 32, 7, w)
        c.poly([(42, 48), (58, 48), (40, 22), (34, 22)], w)
        c.poly([(42, 48), (58, 48), (40, 74), (34, 74)], w)
        c.poly([(16, 48), (24, 48), (18, 34), (14, 34)], w)
    elif kind == "boss":
        c.circle(48, 46, 24, w)
        c.rect(36, 60, 60, 74, w, radius=3)
        c.circle(39, 46, 7, rgb("#8e2b2b"))
        c.circle(57, 46, 7, rgb("#8e2b2b"))
        c.poly([(48, 52), (44, 60), (52, 60)], rgb("#8e2b2b"))
        c.poly([(26, 30), (20, 14), (36, 24)], w)
        c.poly([(70, 30), (76, 14), (60, 24)], w)
    elif kind == "hpbox":
        c.rect(22, 30, 74, 74, WHITE, radius=6)
        c.frame(22, 30, 74, 74, 3, rgb("#999999"), radius=6)
        c.rect(42, 36, 54, 68, RED)
        c.rect(32, 46, 64, 58, RED)
    elif kind == "traincars":
        c.rect(14, 34, 82, 64, w, radius=4)
        for xx in (20, 38, 56):
            c.rect(xx, 40, xx + 14, 52, rgb("#9fd3f2"))
        c.rect(10, 64, 86, 68, rgb("#cccccc"))
        for xx in (26, 44, 56, 72):
            c.circle(xx, 70, 5, INK)
    return c


TASKS = ["buildings", "cars", "helicopters", "boats", "trucks", "cranes", "oiltanks", "enemies", "radiation",
         "gasstation", "pumpkin", "airplanes", "boss", "hpbox", "traincars"]


# --------------------------------------------------------------------------------------------
# Marks, ability icons, frames

def ui_star():
    c = Canvas(96, 96)
    c.poly(star_points(48, 51, 44, 19), rgb("#a8661a"))
    c.poly(star_points(48, 51, 37, 16), GOLD, shade=lambda x, y: mix(rgb("#fff1a8"), GOLD, y / 80))
    return c


def ui_check():
    c = Canvas(96, 96)
    badge(c, GREEN)
    c.line(28, 50, 42, 64, 10, WHITE)
    c.line(42, 64, 70, 32, 10, WHITE)
    return c


def ui_cross():
    c = Canvas(96, 96)
    badge(c, RED)
    c.line(32, 32, 64, 64, 10, WHITE)
    c.line(64, 32, 32, 64, 10, WHITE)
    return c


def ui_lock():
    """A padlock: a steel shackle over a gold body with a keyhole, dark-edged so it reads on any card."""
    c = Canvas(96, 96)
    c.ring(48, 38, 21, 13, rgb("#1a1d24"))
    c.ring(48, 38, 21, 8, rgb("#c9d1dc"))
    c.rect(20, 40, 76, 88, rgb("#1a1d24"), 12)
    c.rect(24, 44, 72, 84, GOLD, 9, shade=lambda x, y: mix(rgb("#fff1a8"), rgb("#d18b12"), (y - 44) / 40))
    c.circle(48, 59, 7, rgb("#3b2a10"))
    c.poly([(44, 60), (52, 60), (54, 75), (42, 75)], rgb("#3b2a10"))
    return c


def flame(c, cx, cy, size, outer=ORANGE, inner=GOLD):
    s = size
    c.poly([(cx, cy - s), (cx + s * 0.55, cy - s * 0.1), (cx + s * 0.5, cy + s * 0.45), (cx, cy + s * 0.7),
            (cx - s * 0.5, cy + s * 0.45), (cx - s * 0.55, cy - s * 0.1), (cx - s * 0.2, cy - s * 0.35)], outer)
    c.poly([(cx, cy - s * 0.35), (cx + s * 0.3, cy + s * 0.15), (cx, cy + s * 0.55), (cx - s * 0.3, cy + s * 0.15)],
           inner)


def ability_icon(kind, plate, size=128):
    c = Canvas(size, size)
    k = size / 96.0
    badge(c, plate)
    if kind == "rage":
        flame(c, 48 * k, 50 * k, 34 * k, RED, ORANGE)
        c.poly([(36 * k, 40 * k), (46 * k, 46 * k), (36 * k, 48 * k)], INK)
        c.poly([(60 * k, 40 * k), (50 * k, 46 * k), (60 * k, 48 * k)], INK)
    elif kind == "fire":
        flame(c, 48 * k, 52 * k, 34 * k)
    elif kind == "meteor":
        for i, (x, y, r) in enumerate(((60, 36, 12), (38, 58, 9), (66, 66, 7))):
            c.line((x - 22 * (r / 10)) * k, (y - 22 * (r / 10)) * k, x * k, y * k, r * 1.2 * k, rgb("#ffb347", 0.7))
            c.circle(x * k, y * k, r * k, rgb("#6d4c41"))
            c.circle((x - r * 0.3) * k, (y - r * 0.3) * k, r * 0.35 * k, rgb("#a1887f"))
    elif kind == "laser":
        c.rect(30 * k, 30 * k, 66 * k, 58 * k, rgb("#cfd8dc"), radius=6 * k)
        c.rect(36 * k, 38 * k, 60 * k, 46 * k, rgb("#00e5ff"), radius=3 * k)
        c.line(48 * k, 30 * k, 48 * k, 20 * k, 3 * k, rgb("#cfd8dc"))
        c.circle(48 * k, 18 * k, 4 * k, RED)
        c.line(48 * k, 58 * k, 48 * k, 82 * k, 6 * k, rgb("#ff1744"))
        c.line(48 * k, 58 * k, 48 * k, 82 * k, 2 * k, WHITE)
    elif kind == "triple":
        for dx in (-18, 0, 18):
            c.line((48 + dx * 0.3) * k, 74 * k, (48 + dx) * k, 24 * k, 6 * k, rgb("#00e5ff"))
            c.line((48 + dx * 0.3) * k, 74 * k, (48 + dx) * k, 24 * k, 2 * k, WHITE)
        c.circle(48 * k, 74 * k, 8 * k, rgb("#00e5ff"))
    elif kind == "special":
        c.poly(star_points(48 * k, 50 * k, 32 * k, 13 * k), GOLD)
        c.circle(48 * k, 50 * k, 8 * k, WHITE)
    return c


def frame_picture(w, h, fill_top, fill_bottom, edge, radius):
    c = Canvas(w, h)
    c.vgradient(fill_top, fill_bottom, radius=radius, inset=1)
    c.frame(1, 1, w - 1, h - 1, 4, edge, radius=radius)
    c.frame(5, 5, w - 5, h - 5, 1.5, mix(edge, WHITE, 0.5), radius=max(radius - 4, 0))
    return c


def loading_picture():
    w, h = 512, 288
    c = Canvas(w, h)
    c.vgradient(rgb("#3a7bd5"), rgb("#9fd3f2"))
    # A skyline with lit windows and a monster's shadow striding through it.
    heights = [90, 140, 110, 170, 120, 150, 95, 160, 130, 100, 145]
    x = 0
    for i, bh in enumerate(heights):
        bw = 46
        c.rect(x, h - 40 - bh, x + bw - 4, h - 40, rgb("#2c3e66"))
        for yy in range(h - 40 - bh + 10, h - 50, 18):
            for xx in (x + 8, x + 22):
                if (xx * 7 + yy * 3) % 5:
                    c.rect(xx, yy, xx + 8, yy + 9, rgb("#ffd866"))
        x += bw
    c.rect(0, h - 40, w, h, rgb("#3f8f3a"))
    cx, cy = 330, 120
    dark = rgb("#16213a")
    c.ellipse(cx, cy + 40, 55, 70, dark)
    c.circle(cx + 30, cy - 40, 34, dark)
    c.poly([(cx + 50, cy - 40), (cx + 100, cy - 20), (cx + 55, cy - 10)], dark)
    c.rect(cx - 35, cy + 90, cx - 10, cy + 130, dark)
    c.rect(cx + 10, cy + 90, cx + 35, cy + 130, dark)
    c.poly([(cx - 40, cy + 60), (cx - 150, cy + 120), (cx - 40, cy + 90)], dark)
    c.circle(cx + 40, cy - 48, 6, rgb("#ffeb3b"))
    for i in range(5):
        c.poly(star_points(cx - 20 + i * 4, cy - 10 + i * 22, 10, 4, 3, -180), rgb("#ff7043"))
    return c


# --------------------------------------------------------------------------------------------
# Monster pictures, drawn in each model's colours.

MONSTERS = {
    # folder: (record name, skin, belly, accent, glow, shape, special ability)
    "raptor": ("Raptor", "#5c9e38", "#e6d68c", "#f2801a", "#ff8c1a", "raptor", "fire"),
    "gorlax": ("Gorlax", "#42615c", "#9e9e80", "#293838", "#4dd9ff", "lizard", "meteor"),
    "monster03": ("Monster03", "#8045a8", "#ccb3e0", "#472466", "#73ff4d", "beast", "laser"),
    "robogorlax": ("Robogorlax", "#9ea6b3", "#333845", "#f2bf1a", "#33f2ff", "robot", "triple"),
    "kong": ("Kong", "#664226", "#c79e75", "#40291a", "#ff3319", "ape", "meteor"),
    "redDragon": ("RedDragon", "#c7211a", "#fac74d", "#730f14", "#ffb326", "dragon", "fire"),
}


def portrait(c, shape, skin, belly, accent, glow, cx, cy, s):
    """A head-and-shoulders picture of a monster, `s` pixels across."""
    k = s / 100.0
    P = lambda x, y: (cx + x * k, cy + y * k)
    dark = mix(skin, BLACK, 0.35)

    def eye(x, y, r, colour=None):
        c.circle(*P(x, y), r * k, colour or glow)
        c.circle(*P(x + r * 0.25, y), r * 0.45 * k, INK)

    if shape in ("raptor", "dragon", "lizard"):
        c.ellipse(*P(0, 38), 42 * k, 26 * k, dark)
        c.ellipse(*P(0, 40), 22 * k, 18 * k, belly)
        if shape == "dragon":
            c.poly([P(-30, 10), P(-60, -40), P(-44, 20)], accent)
            c.poly([P(30, 10), P(60, -40), P(44, 20)], accent)
        if shape == "lizard":
            for i, x in enumerate((-26, -13, 0, 13, 26)):
                h = 26 - abs(x) * 0.4
                c.poly([P(x - 7, 10), P(x, 10 - h), P(x + 7, 10)], glow)
        head_w = 34 if shape != "lizard" else 30
        c.ellipse(*P(0, -4), head_w * k, 26 * k, skin)
        c.rect(*P(-22, -2), *P(22, 24), skin, radius=10 * k)
        c.rect(*P(-18, 14), *P(18, 24), belly, radius=6 * k)
        for x in (-12, -4, 4, 12):
            c.poly([P(x - 3, 14), P(x, 20), P(x + 3, 14)], WHITE)
        eye(-15, -8, 7)
        eye(15, -8, 7)
        if shape == "raptor":
            for x in (-20, 0, 20):
                c.rect(*P(x - 3, -30), *P(x + 3, -20), accent, radius=2 * k)
        if shape == "dragon":
            c.poly([P(-18, -22), P(-30, -52), P(-8, -26)], rgb("#f0e6cc"))
            c.poly([P(18, -22), P(30, -52), P(8, -26)], rgb("#f0e6cc"))
    elif shape == "beast":
        c.ellipse(*P(0, 38), 48 * k, 26 * k, dark)
        c.circle(*P(-40, 22), 14 * k, accent)
        c.circle(*P(40, 22), 14 * k, accent)
        c.ellipse(*P(0, 0), 32 * k, 30 * k, skin)
        c.poly([P(-20, -20), P(-44, -54), P(-10, -28)], rgb("#f0e6cc"))
        c.poly([P(20, -20), P(44, -54), P(10, -28)], rgb("#f0e6cc"))
        c.circle(*P(0, -6), 13 * k, glow)
        c.circle(*P(0, -6), 5 * k, INK)
        c.rect(*P(-18, 12), *P(18, 22), INK, radius=4 * k)
        for x in (-10, 0, 10):
            c.poly([P(x - 3, 12), P(x, 19), P(x + 3, 12)], WHITE)
    elif shape == "robot":
        c.rect(*P(-44, 22), *P(44, 60), skin, radius=6 * k)
        c.rect(*P(-16, 30), *P(16, 50), belly, radius=4 * k)
        c.circle(*P(0, 40), 7 * k, glow)
        c.rect(*P(-30, -30), *P(30, 20), skin, radius=6 * k)
        c.rect(*P(-24, -14), *P(24, -4), glow, radius=3 * k)
        c.rect(*P(-20, 6), *P(20, 14), belly, radius=2 * k)
        c.line(*P(14, -30), *P(18, -48), 3 * k, belly)
        c.circle(*P(18, -50), 5 * k, glow)
        c.rect(*P(-44, 22), *P(-30, 30), accent)
        c.rect(*P(30, 22), *P(44, 30), accent)
    elif shape == "ape":
        c.ellipse(*P(0, 40), 50 * k, 28 * k, skin)
        c.ellipse(*P(0, 44), 24 * k, 18 * k, belly)
        c.circle(*P(0, -2), 32 * k, skin)
        c.ellipse(*P(0, 6), 22 * k, 18 * k, belly)
        c.rect(*P(-22, -16), *P(22, -9), accent, radius=3 * k)
        eye(-10, -4, 5)
        eye(10, -4, 5)
        c.ellipse(*P(0, 16), 12 * k, 6 * k, accent)
        c.circle(*P(-5, 10), 2 * k, INK)
        c.circle(*P(5, 10), 2 * k, INK)


def monster_pictures(folder, palette):
    record, skin, belly, accent, glow, shape, special = palette
    skin, belly, accent, glow = rgb(skin), rgb(belly), rgb(accent), rgb(glow)
    out = {}

    def portrait_plate(size, plate_top, plate_bottom, edge):
        c = Canvas(size, size)
        c.vgradient(plate_top, plate_bottom, radius=size * 0.16, inset=2)
        c.frame(2, 2, size - 2, size - 2, size * 0.05, edge, radius=size * 0.16)
        portrait(c, shape, skin, belly, accent, glow, size / 2, size * 0.5, size * 0.74)
        return c

    sky_top, sky_bottom = rgb("#8fd3ff"), rgb("#e8f6ff")
    out["IcoMonsterPreview"] = portrait_plate(256, sky_top, sky_bottom, rgb("#2c3e66"))
    out["IcoMonsterSelect"] = portrait_plate(128, sky_top, sky_bottom, GOLD)
    out["IcoProgress"] = portrait_plate(64, sky_top, sky_bottom, WHITE)
    for name, colour, marks in (("IcoLevelFree", rgb("#9e9e9e"), 0), ("IcoLevelNormal", GREEN, 1),
                                ("IcoLevelHard", ORANGE, 2), ("IcoLevelInsane", RED, 3)):
        c = portrait_plate(128, mix(colour, WHITE, 0.5), mix(colour, WHITE, 0.85), colour)
        for i in range(marks):
            x = 64 + (i - (marks - 1) / 2) * 28
            c.circle(x, 112, 11, mix(colour, BLACK, 0.4))
            c.poly(star_points(x, 113, 9, 4), WHITE)
        out[name] = c
    out["BtnAbility0"] = ability_icon("rage", mix(skin, RED, 0.45))
    out["BtnAbility1"] = ability_icon(special, mix(skin, BLUE, 0.35))
    for level in (1, 2, 3):
        c = Canvas(128, 128)
        badge(c, mix(skin, WHITE, 0.2))
        c.rect(46, 22, 82, 34, rgb("#8d6e63"), radius=3)
        c.poly([(44, 36), (84, 36), (96, 98), (32, 98)], rgb("#e0f7fa", 0.9))
        c.poly([(38, 66), (90, 66), (96, 98), (32, 98)], mix(glow, RED, 0.3))
        for i in range(level):
            c.rect(40 + i * 18, 104, 52 + i * 18, 112, GOLD, radius=2)
        out[f"IcoShopRage{level}"] = c
    for name, top, bottom, rays in (("WndWinBack", rgb("#ffd54f"), rgb("#ff8f00"), True),
                                    ("WndLooseBack", rgb("#607d8b"), rgb("#263238"), False)):
        c = Canvas(256, 160)
        c.vgradient(top, bottom, radius=18)
        if rays:
            for i in range(12):
                a0, a1 = math.radians(i * 30), math.radians(i * 30 + 12)
                c.poly([(128, 92), (128 + 300 * math.cos(a0), 92 + 300 * math.sin(a0)),
                        (128 + 300 * math.cos(a1), 92 + 300 * math.sin(a1))], rgb("#ffffff", 0.18))
        portrait(c, shape, skin if rays else mix(skin, rgb("#90a4ae"), 0.5), belly, accent, glow, 128, 92, 120)
        c.frame(0, 0, 256, 160, 6, mix(bottom, BLACK, 0.3), radius=18)
        out[name] = c
    return out


def all_pictures():
    pics = {}
    for kind in TASKS:
        pics[f"ico_task_{kind}"] = task_icon(kind)
    pics["ui_star"] = ui_star()
    pics["ui_check"] = ui_check()
    pics["ui_cross"] = ui_cross()
    pics["ui_lock"] = ui_lock()
    pics["ico_rage"] = ability_icon("rage", rgb("#b71c1c"), 96)
    pics["ico_special"] = ability_icon("special", rgb("#1565c0"), 96)
    for kind, plate in (("fire", "#bf360c"), ("meteor", "#4e342e"), ("laser", "#263238"), ("triple", "#01579b")):
        pics[f"ico_ability_{kind}"] = ability_icon(kind, rgb(plate), 96)
    pics["ico_bonus_heart"] = heart_icon()
    pics["ui_frame_button"] = frame_picture(192, 72, rgb("#5fb4ff"), rgb("#1e6fd9"), rgb("#0d3d80"), 16)
    pics["ui_frame_window"] = frame_picture(256, 256, rgb("#27304a", 0.96), rgb("#141a2b", 0.96), rgb("#ffc93c"), 22)
    pics["ui_frame_bar"] = frame_picture(256, 32, rgb("#1b1f2b", 0.9), rgb("#2b3142", 0.9), rgb("#0a0c12"), 12)
    pics["ui_bar_fill"] = bar_fill()
    pics["loading_picture"] = loading_picture()
    for folder, palette in MONSTERS.items():
        for name, c in monster_pictures(folder, palette).items():
            pics[f"monsters/{folder}/{name}"] = c
    for picture, _record, file_name in record_pictures("upgrades", "icon"):
        pics[picture] = upgrade_icon(file_name)
    return pics


# --------------------------------------------------------------------------------------------
# Upgrade icons (the `icon` each upgrade record names): the names come from the records, so a new
# record gets its picture on a re-run. Level previews are plans of the level scenes
# (tools/generate_previews.py).

def record_pictures(folder, field):
    """(picture name, record) for every record of assets/settings/<folder> that names a picture."""
    base = os.path.join(ROOT, "assets", "settings", folder)
    out = []
    for file_name in sorted(os.listdir(base)) if os.path.isdir(base) else []:
        if file_name.endswith(".json"):
            with open(os.path.join(base, file_name), encoding="utf-8") as f:
                record = json.load(f)
            if record.get(field):
                out.append((record[field], record, file_name[:-5]))
    return out


def arrow_up(c, cx, cy, size, colour):
    c.poly([(cx, cy - size), (cx + size * 0.8, cy), (cx + size * 0.3, cy), (cx + size * 0.3, cy + size),
            (cx - size * 0.3, cy + size), (cx - size * 0.3, cy), (cx - size * 0.8, cy)], colour)


UPGRADE_PLATES = {"Ability": "#5e35b1", "Monster": "#2e7d32", "Magnet": "#00838f", "Level": "#ef6c00"}


def upgrade_icon(name):
    c = Canvas(96, 96)
    plate = next((v for k, v in UPGRADE_PLATES.items() if name.startswith(k)), "#455a64")
    badge(c, rgb(plate))
    if name == "AbilityFirebreathAngle":
        flame(c, 44, 50, 28)
        c.line(62, 70, 80, 40, 3, WHITE)
        c.line(62, 70, 84, 66, 3, WHITE)
    elif name == "AbilityLaserBotTime" or name == "LevelTimer":
        c.circle(48, 50, 26, WHITE)
        c.ring(48, 50, 26, 4, INK)
        c.line(48, 50, 48, 32, 4, INK)
        c.line(48, 50, 61, 56, 4, INK)
        if name == "AbilityLaserBotTime":
            c.line(20, 82, 76, 82, 4, rgb("#ff1744"))
    elif name.startswith("AbilityMeteor"):
        for x, y, r in ((58, 38, 12), (36, 60, 9)):
            c.line(x - 20 * r / 10, y - 20 * r / 10, x, y, r * 1.2, rgb("#ffb347", 0.7))
            c.circle(x, y, r, rgb("#6d4c41"))
        if name.endswith("MaxRadius"):
            c.ring(48, 54, 30, 3, GOLD)
        else:
            c.circle(70, 70, 9, GOLD)
            c.line(65, 70, 75, 70, 3, INK)
            c.line(70, 65, 70, 75, 3, INK)
    elif name == "AbilityRageTime":
        flame(c, 48, 50, 30, RED, ORANGE)
    elif name.startswith("Magnet"):
        c.ring(48, 46, 20, 10, RED)
        c.rect(24, 44, 72, 66, rgb(plate))
        c.rect(24, 44, 38, 66, RED)
        c.rect(58, 44, 72, 66, RED)
        c.rect(24, 60, 38, 70, WHITE)
        c.rect(58, 60, 72, 70, WHITE)
        if name == "MagnetAcceleration":
            for y in (34, 46):
                c.line(76, y, 88, y, 3, GOLD)
    elif name in ("MonsterHP", "MonsterHPStart", "MonsterHpRefill"):
        c.circle(37, 42, 13, RED)
        c.circle(59, 42, 13, RED)
        c.poly([(25, 47), (71, 47), (48, 76)], RED)
        if name == "MonsterHpRefill":
            c.line(48, 40, 48, 64, 5, WHITE)
            c.line(36, 52, 60, 52, 5, WHITE)
        elif name == "MonsterHPStart":
            c.poly([(42, 40), (58, 52), (42, 64)], WHITE)
    elif name in ("MonsterDamage", "MonsterStrongDamage"):
        c.rect(28, 40, 68, 68, rgb("#ffcc80"), radius=10)
        for x in (34, 44, 54):
            c.rect(x, 32, x + 9, 46, rgb("#ffcc80"), radius=4)
        if name == "MonsterStrongDamage":
            c.poly(star_points(70, 30, 14, 6, n=6), GOLD)
    elif name == "MonsterSpeed":
        for y, length in ((36, 30), (50, 40), (64, 30)):
            c.line(24, y, 24 + length, y, 5, WHITE)
        c.poly([(56, 30), (76, 50), (56, 70)], GOLD)
    elif name == "MonsterTurnSpeed":
        c.ring(48, 52, 22, 6, WHITE)
        c.poly([(40, 20), (58, 30), (40, 40)], GOLD)
    else:
        c.poly(star_points(48, 50, 28, 12), GOLD)
    if name != "AbilityMeteorShowerCount":  # that one carries its own plus
        arrow_up(c, 76, 76, 10, GREEN)
    return c


def heart_icon():
    c = Canvas(96, 96)
    badge(c, rgb("#ffebee"))
    c.circle(37, 40, 14, RED)
    c.circle(59, 40, 14, RED)
    c.poly([(24, 46), (72, 46), (48, 76)], RED)
    c.circle(34, 36, 4, rgb("#ffffff", 0.8))
    return c


def bar_fill():
    c = Canvas(256, 32)
    c.rect(2, 2, 254, 30, GREEN, radius=10,
           shade=lambda x, y: mix(rgb("#a5f28c"), rgb("#2e9e3e"), y / 32))
    return c


# --------------------------------------------------------------------------------------------
# Textures of the city (assets/textures): light walls the material's colour tints, dark windows in
# floors (each building slice shows the picture once per side); asphalt with its lines.

def wall_texture(kind):
    c = Canvas(128, 128)
    wall = rgb("#f2f2f2")
    glass = rgb("#3d4f66")
    frame = rgb("#ffffff")
    c.rect(0, 0, 128, 128, wall)
    if kind == "glass":
        c.rect(0, 0, 128, 128, rgb("#9fb8d0"))
        for x in range(0, 128, 16):
            c.rect(x, 0, x + 2, 128, rgb("#e8eef5"))
        for y in range(0, 128, 32):
            c.rect(0, y, 128, y + 3, rgb("#e8eef5"))
        c.poly([(10, 128), (60, 0), (80, 0), (30, 128)], rgb("#ffffff", 0.18))
        return c
    if kind == "shop":
        c.rect(8, 60, 120, 118, glass)
        c.frame(8, 60, 120, 118, 4, frame)
        c.rect(60, 60, 68, 118, frame)
        for i in range(8):
            c.rect(i * 16, 40, i * 16 + 8, 56, rgb("#d9534f"))
            c.rect(i * 16 + 8, 40, i * 16 + 16, 56, rgb("#ffffff"))
        for x in (16, 56, 96):
            c.rect(x, 10, x + 18, 30, glass)
            c.frame(x, 10, x + 18, 30, 2.5, frame)
        return c
    rows, cols = (2, 3) if kind != "office" else (3, 4)
    cell_w, cell_h = 128 / cols, 128 / rows
    if kind == "brick":
        for y in range(0, 128, 8):
            c.rect(0, y, 128, y + 1, rgb("#d6d0cc"))
            off = 0 if (y // 8) % 2 == 0 else 8
            for x in range(off, 128, 16):
                c.rect(x, y, x + 1, y + 8, rgb("#d6d0cc"))
    for r_ in range(rows):
        for k in range(cols):
            x0, y0 = k * cell_w + cell_w * 0.28, r_ * cell_h + cell_h * 0.22
            x1, y1 = (k + 1) * cell_w - cell_w * 0.28, (r_ + 1) * cell_h - cell_h * 0.25
            if kind == "office":
                x0, x1 = k * cell_w + cell_w * 0.12, (k + 1) * cell_w - cell_w * 0.12
            c.rect(x0 - 2, y0 - 2, x1 + 2, y1 + 2, frame)
            c.rect(x0, y0, x1, y1, glass, shade=lambda x, y, y0=y0, y1=y1: mix(rgb("#6f8fb3"), glass, (y - y0) / (y1 - y0)))
            c.rect(x0 - 3, y1 + 1, x1 + 3, y1 + 4, rgb("#cfcfcf"))
    return c


def road_texture(kind):
    """Asphalt with white lines along all four edges (kerb and stop lines whichever way a road
    piece runs); a crossing gets zebra stripes along its four sides."""
    c = Canvas(128, 128)
    c.rect(0, 0, 128, 128, rgb("#3a3b40"))
    for i in range(60):
        x, y = (i * 37) % 128, (i * 59) % 128
        c.circle(x + 0.5, y + 0.5, 1.2, rgb("#45464c"))
    line = rgb("#e8e8e0")
    if kind == "road":
        for a, b in ((6, 10), (118, 122)):
            c.rect(a, 0, b, 128, line)
            c.rect(0, a, 128, b, line)
    else:
        for k in range(5):
            x = 24 + k * 17
            c.rect(x, 4, x + 9, 26, line)
            c.rect(x, 102, x + 9, 124, line)
            c.rect(4, x, 26, x + 9, line)
            c.rect(102, x, 124, x + 9, line)
    return c


TEXTURES = {"city_road": "road", "city_crossing": "crossing", "city_wall_brick": "brick", "city_wall_shop": "shop", "city_wall_office": "office",
            "city_wall_glass": "glass"}


def main():
    check = "--check" in sys.argv[1:]
    listing = "--list" in sys.argv[1:]
    differs = []
    pictures = [(os.path.join(OUT, name + ".png"), name, canvas) for name, canvas in sorted(all_pictures().items())]
    pictures += [(os.path.join(ROOT, "assets", "textures", name + ".png"), "textures/" + name,
                  road_texture(kind) if kind in ("road", "crossing") else wall_texture(kind))
                 for name, kind in sorted(TEXTURES.items())]
    for path, name, canvas in pictures:
        data = canvas.png()
        if listing:
            print(f"{name}.png {canvas.w}x{canvas.h} {len(data)} bytes")
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            continue
        differs.append(name)
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    for name in differs:
        print(("differs: " if check else "wrote: ") + name, file=sys.stderr)
    return 1 if check and differs else 0


if __name__ == "__main__":
    sys.exit(main())
