#!/usr/bin/env python3
"""Draws the icons and the hand cursor that the deliverables carry.

Run from anywhere: python3 resources/draw_icons.py
It rewrites resources/icons/<id>.png and resources/cursors/<id>.png. The
output is deterministic, so running it again without changes leaves the
files byte for byte as they were. Standard library only.

Shapes are given in a 16-unit square and rendered at the icon's size, so
the 32-pixel header icons are the same drawings as the 16-pixel list icons.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# Palette (RGBA).
INK = (40, 44, 52, 255)
WHITE = (255, 255, 255, 255)
PAPER = (250, 250, 246, 255)
LINE = (150, 156, 168, 255)
FOLDER = (240, 196, 80, 255)
FOLDER_DARK = (196, 146, 40, 255)
BLUE = (60, 120, 210, 255)
BLUE_LIGHT = (150, 190, 240, 255)
RED = (210, 60, 50, 255)
GREEN = (50, 160, 70, 255)
YELLOW = (250, 226, 110, 255)
ORANGE = (236, 140, 40, 255)
PURPLE = (130, 90, 180, 255)
TEAL = (40, 150, 150, 255)
GREY = (120, 124, 132, 255)
BROWN = (150, 100, 60, 255)
SKIN = (236, 196, 160, 255)


class Canvas:
    def __init__(self, size):
        self.size = size
        self.scale = size / 16.0
        self.px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def _each(self, inside, color, clip=None):
        for y in range(self.size):
            for x in range(self.size):
                ux = (x + 0.5) / self.scale
                uy = (y + 0.5) / self.scale
                if clip and not (clip[0] <= ux < clip[2] and clip[1] <= uy < clip[3]):
                    continue
                if inside(ux, uy):
                    self.px[y][x] = color

    def onepx(self):
        """One pixel, in units."""
        return 1.0 / self.scale

    def rect(self, x0, y0, x1, y1, color):
        self._each(lambda x, y: x0 <= x < x1 and y0 <= y < y1, color)

    def box(self, x0, y0, x1, y1, fill, edge=INK):
        """A filled rectangle with a one-pixel border."""
        p = self.onepx()
        self.rect(x0, y0, x1, y1, edge)
        self.rect(x0 + p, y0 + p, x1 - p, y1 - p, fill)

    def disc(self, cx, cy, r, color, clip=None):
        self._each(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, color, clip)

    def ring(self, cx, cy, r, fill, edge=INK, clip=None):
        self.disc(cx, cy, r, edge, clip)
        self.disc(cx, cy, r - self.onepx(), fill, clip)

    def seg(self, x0, y0, x1, y1, width, color):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy or 1e-9
        half = width / 2.0

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
            qx, qy = x0 + t * dx - x, y0 + t * dy - y
            return qx * qx + qy * qy <= half * half

        self._each(inside, color)

    def poly(self, points, color):
        def inside(x, y):
            hit = False
            n = len(points)
            for i in range(n):
                (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
                if (ay > y) != (by > y):
                    if x < ax + (y - ay) * (bx - ax) / (by - ay):
                        hit = not hit
            return hit

        self._each(inside, color)

    def edged_poly(self, points, fill, edge=INK):
        """A polygon with a border about one pixel wide."""
        self.poly(points, edge)
        cx = sum(p[0] for p in points) / len(points)
        cy = sum(p[1] for p in points) / len(points)
        p = self.onepx()
        inner = []
        for x, y in points:
            d = math.hypot(x - cx, y - cy) or 1.0
            inner.append((x - (x - cx) / d * p * 1.4, y - (y - cy) / d * p * 1.4))
        self.poly(inner, fill)

    def png(self):
        raw = bytearray()
        for row in self.px:
            raw.append(0)
            for r, g, b, a in row:
                raw += bytes((r, g, b, a))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# Building blocks, in units of a 16-unit square.

def folder(c, fill=FOLDER, edge=FOLDER_DARK):
    c.edged_poly([(1, 3), (6, 3), (7.5, 5), (15, 5), (15, 14), (1, 14)], fill, edge)
    c.rect(1.5, 6, 14.5, 6 + c.onepx(), edge)


def page(c, fill=PAPER, lines=True, x0=3, x1=13):
    c.edged_poly([(x0, 1), (x1 - 3, 1), (x1, 4), (x1, 15), (x0, 15)], fill)
    c.poly([(x1 - 3, 1), (x1 - 3, 4), (x1, 4)], LINE)
    if lines:
        for y in (6, 8.5, 11):
            c.rect(x0 + 2, y, x1 - 2, y + c.onepx() * 1.5, LINE)


def envelope(c, fill=WHITE, y0=4, y1=12):
    c.box(1, y0, 15, y1, fill)
    c.seg(1.5, y0 + 0.5, 8, y0 + (y1 - y0) * 0.6, 0.9, INK)
    c.seg(14.5, y0 + 0.5, 8, y0 + (y1 - y0) * 0.6, 0.9, INK)


def calendar(c, band=RED):
    c.box(1.5, 2, 14.5, 15, WHITE)
    c.rect(1.5, 2, 14.5, 5.5, band)
    c.seg(5, 1, 5, 3.5, 1.2, INK)
    c.seg(11, 1, 11, 3.5, 1.2, INK)
    for gy in (7.5, 10, 12.5):
        for gx in (4, 7, 10, 13):
            c.rect(gx - 0.7, gy - 0.7, gx + 0.7, gy + 0.7, LINE)


def person(c, cx, cy, r, color=BLUE):
    """Head centred at (cx, cy) with radius r, shoulders below it."""
    c.ring(cx, cy + 3.6 * r, 2.2 * r, color, INK, clip=(0, cy + 1.5 * r, 16, cy + 3.6 * r))
    c.ring(cx, cy, r, SKIN)


def tick(c, color=GREEN, width=2.2):
    c.seg(3, 8.5, 6.5, 12, width, color)
    c.seg(6.5, 12, 13, 4, width, color)


def cross(c, color=RED, width=2.2):
    c.seg(4, 4, 12, 12, width, color)
    c.seg(12, 4, 4, 12, width, color)


def checkbox(c):
    c.box(2, 2, 14, 14, WHITE)


def book(c, cover=BROWN):
    c.box(3, 1.5, 13.5, 14.5, cover)
    c.rect(4.5, 1.5, 5.5, 14.5, INK)
    c.rect(7, 4, 12, 5, PAPER)


def note(c, fill=YELLOW):
    c.edged_poly([(2, 2), (14, 2), (14, 10), (10, 14), (2, 14)], fill)
    c.poly([(10, 10), (14, 10), (10, 14)], FOLDER_DARK)


def arrow(c, x, y0, y1, color):
    """A vertical arrow from y0 to y1 (pointing at y1)."""
    c.seg(x, y0, x, y1 - (1.5 if y1 > y0 else -1.5), 1.6, color)
    d = 2.6 if y1 > y0 else -2.6
    c.poly([(x - 2.6, y1 - d), (x + 2.6, y1 - d), (x, y1)], color)


def tray(c):
    c.box(1, 9, 15, 15, BLUE_LIGHT)
    c.rect(5, 9, 11, 11, BLUE)


def gear(c, color=GREY):
    for k in range(8):
        a = k * math.pi / 4
        c.seg(8, 8, 8 + 6.5 * math.cos(a), 8 + 6.5 * math.sin(a), 2.4, INK)
    c.ring(8, 8, 5, color)
    c.ring(8, 8, 2, WHITE)


def magnifier(c, x=6.5, y=6.5, r=4.5):
    c.seg(x + r * 0.7, y + r * 0.7, x + r * 0.7 + 5, y + r * 0.7 + 5, 2.4, BROWN)
    c.ring(x, y, r, BLUE_LIGHT)


def clock(c, face=WHITE):
    c.ring(8, 8, 7, face)
    c.seg(8, 8, 8, 3.5, 1.3, INK)
    c.seg(8, 8, 11.5, 9.5, 1.3, INK)


def funnel(c, color=TEAL):
    c.edged_poly([(1.5, 2), (14.5, 2), (9.5, 8.5), (9.5, 14.5), (6.5, 12.5), (6.5, 8.5)], color)


def warning(c):
    c.edged_poly([(8, 1), (15.5, 14.5), (0.5, 14.5)], YELLOW)
    c.seg(8, 5.5, 8, 10, 1.8, INK)
    c.disc(8, 12.5, 1.0, INK)


def bolt(c):
    c.edged_poly([(10, 0.5), (3, 9), (7.5, 9), (5.5, 15.5), (13, 6.5), (8.5, 6.5)], ORANGE)


def pencil(c):
    c.seg(3, 13, 12, 4, 3.2, INK)
    c.seg(3.5, 12.5, 12, 4, 2.0, ORANGE)
    c.poly([(1.5, 14.5), (2.5, 11.5), (4.5, 13.5)], INK)


def badge(c, color):
    """A small coloured dot at the lower right, marking a variant."""
    c.ring(12.5, 12.5, 3, color)


def weave(c):
    c.box(0.5, 0.5, 15.5, 15.5, WHITE, INK)
    colors = [BLUE, GREEN, ORANGE, PURPLE]
    for i, y in enumerate((2.5, 6, 9.5, 13)):
        c.rect(1.5, y - 1.2, 14.5, y + 1.2, colors[i])
    for i, x in enumerate((4, 8, 12)):
        for j, y in enumerate((2.5, 6, 9.5, 13)):
            if (i + j) % 2 == 0:
                c.rect(x - 1.2, y - 1.2, x + 1.2, y + 1.2, PAPER)


# One drawing per icon id; the list icons are 16 pixels, the section headers,
# the banner and the window icon 32.

def item_task(c, mark):
    checkbox(c)
    mark(c)


DRAWINGS = {
    1: (32, weave),
    # Default folders.
    115: (16, lambda c: (folder(c), c.ring(11.5, 10, 2.5, YELLOW))),
    116: (16, calendar),
    117: (16, lambda c: (c.box(1, 2, 15, 15, PAPER), person(c, 8, 5.5, 2.3))),
    118: (16, lambda c: (c.edged_poly([(3.5, 5), (12.5, 5), (11.5, 15), (4.5, 15)], GREY),
                         c.box(2, 2.5, 14, 5, GREY), c.rect(6, 1, 10, 2.5, INK))),
    119: (16, lambda c: (page(c), pencil(c))),
    120: (16, lambda c: (tray(c), arrow(c, 8, 0.5, 10.5, GREEN))),
    121: (16, book),
    122: (16, note),
    123: (16, lambda c: (tray(c), arrow(c, 8, 10.5, 0.5, ORANGE))),
    124: (16, lambda c: (envelope(c, WHITE, 6, 14), arrow(c, 12.5, 6, 0.5, GREEN))),
    125: (16, lambda c: item_task(c, tick)),
    # Folder kinds without a default-folder node of their own.
    126: (16, lambda c: (folder(c), badge(c, BLUE))),
    127: (16, lambda c: (folder(c), person(c, 8, 7.5, 1.8, TEAL))),
    128: (16, lambda c: (folder(c), badge(c, GREEN))),
    129: (16, lambda c: (folder(c), badge(c, RED))),
    130: (16, lambda c: (folder(c), badge(c, PURPLE))),
    131: (16, lambda c: (folder(c), badge(c, ORANGE))),
    132: (16, lambda c: (folder(c), badge(c, TEAL))),
    133: (16, lambda c: (folder(c), badge(c, GREY))),
    134: (16, lambda c: (folder(c, BLUE_LIGHT, BLUE))),
    # Item types.
    135: (16, lambda c: calendar(c, BLUE)),
    136: (16, lambda c: person(c, 8, 4.5, 3)),
    137: (16, lambda c: (person(c, 5, 4.5, 2.3, TEAL), person(c, 11, 6.5, 2.3, BLUE))),
    138: (16, page),
    139: (16, lambda c: book(c, TEAL)),
    140: (16, envelope),
    141: (16, lambda c: (calendar(c, PURPLE), person(c, 11.5, 9, 1.8))),
    142: (16, lambda c: note(c, YELLOW)),
    143: (16, lambda c: (page(c), c.ring(8, 3, 2, RED))),
    144: (16, lambda c: (envelope(c, BLUE_LIGHT), c.ring(13, 3, 2.5, ORANGE))),
    145: (16, lambda c: (page(c, PAPER, False), c.rect(7, 5, 9, 10.5, RED), c.rect(7, 12, 9, 14, RED))),
    146: (16, lambda c: item_task(c, lambda c: tick(c, BLUE))),
    147: (16, lambda c: item_task(c, tick)),
    148: (16, lambda c: item_task(c, cross)),
    149: (16, lambda c: (item_task(c, lambda c: tick(c, BLUE)), arrow(c, 13, 15.5, 8, ORANGE))),
    150: (16, lambda c: (item_task(c, lambda c: tick(c, BLUE)), badge(c, GREEN))),
    # Options page, section headers and their dialogs.
    2008: (32, lambda c: (folder(c), person(c, 8, 7.5, 2, BLUE))),
    2011: (32, gear),
    2016: (32, lambda c: (book(c, BLUE), c.ring(12, 12, 3.5, YELLOW))),
    2112: (32, lambda c: (folder(c), c.box(6, 7.5, 11, 13, BROWN))),
    2138: (32, lambda c: (folder(c, BLUE_LIGHT, BLUE), person(c, 6, 7.5, 1.6, TEAL),
                          person(c, 10.5, 7.5, 1.6, GREEN))),
    2302: (32, magnifier),
    2308: (32, lambda c: (c.box(2, 1, 14, 15, PAPER),
                          [(c.seg(3.5, y + 1, 4.8, y + 2.2, 0.9, GREEN), c.seg(4.8, y + 2.2, 6.5, y, 0.9, GREEN),
                            c.rect(8, y + 1, 12.5, y + 2, LINE)) for y in (2.5, 6.5, 10.5)])),
    2309: (32, lambda c: (page(c), pencil(c))),
    2331: (32, clock),
    2351: (32, funnel),
    2502: (32, warning),
    2504: (32, lambda c: (gear(c, BLUE_LIGHT), badge(c, ORANGE))),
    2508: (32, bolt),
    2513: (32, lambda c: (page(c), c.ring(11.5, 11.5, 4, RED), cross(c, WHITE, 1.2))),
    # Task-list rows.
    2653: (16, lambda c: (folder(c), magnifier(c, 9.5, 9, 3))),
    3401: (16, lambda c: clock(c, BLUE_LIGHT)),
    4001: (16, lambda c: (c.ring(8, 8, 7, BLUE), c.rect(7, 6.5, 9, 12.5, WHITE), c.disc(8, 4.2, 1.1, WHITE))),
}

# The hand cursor: a 32 by 32 pointing hand, black outline, white inside;
# the tip of the index finger is the hot spot (6, 0).
HAND = """
.....##.........
....#..#........
....#..#........
....#..#........
....#..#........
....#..###......
....#..#..###...
....#..#..#..##.
....#..#..#..#.##
.##.#..#..#..#..#
#..##.....#.....#
#...#...........#
.#..............#
..#.............#
..#.............#
...#...........#.
...#...........#.
....#.........#..
....#.........#..
.....#........#..
.....##########..
"""
HAND_HOT_SPOT = (6, 0)


def draw_hand():
    rows = [r for r in HAND.strip("\n").split("\n")]
    size = 32
    grid = [[" "] * size for _ in range(size)]
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch == "#":
                grid[y][x] = "#"
    # Fill the inside from a point in the index finger (4-connected, so the
    # diagonal steps of the outline hold the fill in).
    stack = [(5, 1)]
    while stack:
        x, y = stack.pop()
        if not (0 <= x < size and 0 <= y < size) or grid[y][x] != " ":
            continue
        grid[y][x] = "."
        stack += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
    if grid[0][0] == "." or grid[size - 1][size - 1] == ".":
        raise SystemExit("the hand outline is not closed")
    hx, hy = HAND_HOT_SPOT
    if grid[hy][hx] != "#":
        raise SystemExit("the hot spot is not on the fingertip")
    c = Canvas(size)
    for y in range(size):
        for x in range(size):
            c.px[y][x] = {"#": (0, 0, 0, 255), ".": (255, 255, 255, 255)}.get(grid[y][x], (0, 0, 0, 0))
    return c


def main():
    icons = os.path.join(HERE, "icons")
    cursors = os.path.join(HERE, "cursors")
    os.makedirs(icons, exist_ok=True)
    os.makedirs(cursors, exist_ok=True)
    for rid, (size, draw) in sorted(DRAWINGS.items()):
        c = Canvas(size)
        draw(c)
        with open(os.path.join(icons, "%d.png" % rid), "wb") as f:
            f.write(c.png())
    with open(os.path.join(cursors, "10.png"), "wb") as f:
        f.write(draw_hand().png())


if __name__ == "__main__":
    main()
