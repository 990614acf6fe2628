#!/usr/bin/env python3
"""Draw the device's standard small button pictures into std_small_color.bmp
beside this script.

std_small_color.bmp, 240 x 16, 24-bit: fifteen 16 x 16 button pictures in a
row on magenta, which the device leaves out: cut, copy, paste, undo, redo,
delete, new, open, save, print preview, properties, help, find, replace,
print. Hard-edged pixel pictures drawn pixel by pixel, for a smoothed edge
would blend into the magenta.

They are also drawn afresh at 2, 3 and 4 times the size, into 2x/, 3x/ and 4x/
beside it: the shapes filled at that many pixels, their outlines k pixels
wide, and the pixels laid on one by one k x k; 8-bit with the magenta first
in their palette of the sixteen colours, encoded RLE8.

Usage: python3 device/resources/make_pictures.py [--out DIR] [--preview DIR]

--out DIR writes std_small_color.bmp into DIR instead of device/resources/.
--preview DIR also writes the pictures on the menu bar's colour at 1x and 6x
as PNG pictures into DIR.
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # no cache of the shared module left in the tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "art"))
from artwork import BAR, DENSITIES, bmp_bytes, command_line, dense_path, rle8_bmp_bytes, show, write, zoom  # noqa: E402

USAGE = "usage: python3 device/resources/make_pictures.py [--out DIR] [--preview DIR]"

# The magenta the device leaves out, and the colours of the pictures by letter.
STD_KEY = (255, 0, 255)
STD_COLOURS = {
    "k": (0, 0, 0),
    "d": (72, 72, 80),
    "g": (128, 128, 136),
    "s": (196, 196, 204),
    "w": (255, 255, 255),
    "n": (0, 40, 140),
    "b": (36, 104, 226),
    "l": (150, 190, 246),
    "r": (224, 32, 32),
    "m": (136, 0, 0),
    "y": (252, 212, 48),
    "o": (196, 140, 16),
    "e": (24, 156, 48),
    "t": (156, 100, 44),
    "p": (244, 160, 160),
}


class Icon16:
    """A 16 x 16 picture of colour letters; None is the transparent key. Its
    calls take 1x coordinates; at density k (DENSITY, while drawing) it holds
    16k x 16k pixels."""

    def __init__(self):
        self.k = DENSITY[0]
        self.side = 16 * self.k
        self.px = [[None] * self.side for _ in range(self.side)]

    def put(self, x, y, c):
        k = self.k
        if 0 <= x < 16 and 0 <= y < 16:
            for row in self.px[y * k:(y + 1) * k]:
                row[x * k:(x + 1) * k] = [c] * k

    def art(self, text, ox=0, oy=0):
        """Lays ASCII art on: '.' and ' ' leave what is there."""
        rows = [r for r in text.strip("\n").splitlines()]
        for y, row in enumerate(rows):
            for x, ch in enumerate(row):
                if ch not in ". ":
                    self.put(ox + x, oy + y, ch)

    def shape(self, inside, fill, outline=None):
        """Fills the pixels whose centres lie inside; those with a 4-neighbour
        outside take the outline colour. A fill of None cuts a hole. At
        density k the outline is the pixels within k steps of the outside."""
        k, side = self.k, self.side
        hit = [[inside((x + 0.5) / k, (y + 0.5) / k) for x in range(side)] for y in range(side)]
        steps = [(d * j, e * j) for j in range(1, k + 1) for d, e in ((1, 0), (-1, 0), (0, 1), (0, -1))]
        for y in range(side):
            for x in range(side):
                if not hit[y][x]:
                    continue
                edge = any(not (0 <= x + dx < side and 0 <= y + dy < side and hit[y + dy][x + dx])
                           for dx, dy in steps)
                self.px[y][x] = outline if edge and outline else fill

    def rgb(self):
        return [[STD_KEY if c is None else STD_COLOURS[c] for c in row] for row in self.px]


def in_rect(x0, y0, x1, y1):
    """Pixels x0..x1, y0..y1 inclusive."""
    return lambda x, y: x0 <= x < x1 + 1 and y0 <= y < y1 + 1


def in_polygon(points):
    def inside(x, y):
        n, hit = len(points), False
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside


def in_circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 < r * r


def in_band(ax, ay, bx, by, half):
    """A stroke from a to b, half wide on each side, with round ends."""
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= half * half
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def page(icon, x0, y0, x1, y1, fold=3, lines=None):
    """A white sheet with its top-right corner folded over; lines: rows of
    text, as (y, x from, x to) in navy."""
    icon.shape(in_polygon([(x0, y0), (x1 + 1 - fold, y0), (x1 + 1, y0 + fold), (x1 + 1, y1 + 1), (x0, y1 + 1)]),
               "w", "k")
    for i in range(fold):  # the fold: a silver triangle under the diagonal
        for j in range(i + 1):
            icon.put(x1 - fold + 1 + j, y0 + 1 + i, "s")
        icon.put(x1 - fold + 1 + i, y0 + 1 + i, "s")
    for j in range(fold + 1):
        icon.put(x1 - fold + j, y0 + fold, "k")
    for i in range(fold):
        icon.put(x1 - fold, y0 + i, "k")
    for y, a, b in lines or []:
        for x in range(a, b + 1):
            icon.put(x, y, "g")


def std_cut():
    i = Icon16()
    i.shape(in_band(4.5, 0.8, 10.6, 11.0, 0.8), "d")     # the blades, crossing
    i.shape(in_band(11.5, 0.8, 5.4, 11.0, 0.8), "d")
    i.put(7, 7, "s"), i.put(8, 7, "s")
    for cx in (3.6, 12.4):                                # the handles: rings
        i.shape(in_circle(cx, 12.6, 3.1), "b", "n")
        i.shape(in_circle(cx, 12.6, 1.3), None)
    i.put(7, 8, "k"), i.put(8, 8, "k")                    # the pivot
    return i


def std_copy():
    i = Icon16()
    page(i, 1, 1, 9, 11, lines=[(4, 3, 5), (6, 3, 7), (8, 3, 7)])
    page(i, 6, 5, 14, 15, lines=[(8, 8, 10), (10, 8, 12), (12, 8, 12)])
    return i


def std_paste():
    i = Icon16()
    i.shape(in_rect(1, 2, 12, 15), "t", "k")        # the board
    i.shape(in_rect(4, 1, 9, 4), "s", "k")          # the clip
    i.put(6, 1, "k"), i.put(7, 1, "k")
    i.art("""
......dd........
....kkkkkk......
""", 0, 0)
    page(i, 6, 6, 14, 15, lines=[(9, 8, 12), (11, 8, 12), (13, 8, 11)])
    return i


def undo_arrow(mirror=False):
    """A thick arrow that runs right from its head on the left, then bends down
    and back to the left: the undo; mirrored, the redo."""
    cx, cy, ro, ri = 8.5, 9.0, 5.8, 2.6
    def arc(x, y):  # the right half of a ring
        d = math.sqrt((x - cx) ** 2 + (y - cy) ** 2)
        return x >= cx and ri <= d <= ro
    shaft = in_rect(5, 3, 8, 5)        # rows of the top stroke (y 3.2 .. 6.2)
    bottom = in_rect(4, 12, 8, 14)
    head = in_polygon([(0.6, 4.6), (6.2, -0.2), (6.2, 9.4)])
    shape = union(arc, shaft, bottom, head)
    i = Icon16()
    if mirror:
        i.shape(lambda x, y: shape(16 - x, y), "b", "n")
    else:
        i.shape(shape, "b", "n")
    return i


def std_delete():
    i = Icon16()
    i.shape(union(in_band(3.5, 3.5, 12.5, 12.5, 1.9), in_band(12.5, 3.5, 3.5, 12.5, 1.9)), "r", "m")
    return i


def std_new():
    i = Icon16()
    page(i, 3, 1, 13, 14, fold=4)
    return i


def std_open():
    i = Icon16()
    i.shape(union(in_rect(0, 4, 11, 13), in_rect(1, 3, 5, 4)), "o", "k")   # the back and its tab
    i.shape(in_polygon([(3, 7), (15, 7), (12, 14), (0, 14)]), "y", "k")   # the front, tipped open
    return i


def std_save():
    i = Icon16()
    i.shape(in_polygon([(1, 1), (14, 1), (15, 2), (15, 15), (1, 15)]), "n", "k")
    i.shape(in_rect(3, 1, 12, 7), "w", "k")         # the label
    for y in (3, 5):
        for x in range(5, 11):
            i.put(x, y, "l")
    i.shape(in_rect(4, 10, 12, 15), "s", "k")       # the shutter
    i.shape(in_rect(9, 11, 10, 13), "d")            # its window
    return i


def std_print_preview():
    i = Icon16()
    page(i, 1, 1, 10, 14, lines=[(4, 3, 7), (6, 3, 6), (8, 3, 5), (10, 3, 5), (12, 3, 6)])
    i.shape(in_band(11.0, 11.0, 14.6, 14.6, 1.3), "t", "k")
    i.shape(in_circle(9.5, 9.5, 4.2), "l", "k")
    i.put(8, 8, "w"), i.put(8, 9, "w"), i.put(9, 8, "w")
    return i


def std_properties():
    """A settings sheet: a title bar, then three settings, each a box (two of
    them ticked, filled blue) and a grey label."""
    i = Icon16()
    i.shape(in_rect(1, 1, 14, 14), "w", "k")
    i.shape(in_rect(1, 1, 14, 4), "b", "k")         # the title bar
    i.put(12, 2, "w"), i.put(12, 3, "w"), i.put(11, 2, "w"), i.put(11, 3, "w")
    for y, ticked in ((5, True), (8, False), (11, True)):
        i.shape(in_rect(3, y, 5, y + 2), "b" if ticked else "w", "k")
        for x in range(7, 13):
            i.put(x, y + 1, "g")
    return i


def std_help():
    i = Icon16()
    i.shape(in_circle(8.0, 8.0, 7.3), "b", "n")
    i.art("""
................
................
................
......wwww......
.....ww..ww.....
.....ww..ww.....
.........ww.....
........ww......
.......ww.......
.......ww.......
................
.......ww.......
.......ww.......
................
................
................
""")
    return i


def magnifier(i, cx, cy, r, handle_to, thick_rim=True):
    hx, hy = handle_to
    i.shape(in_band(cx + r * 0.6, cy + r * 0.6, hx, hy, 1.4), "t", "k")
    i.shape(in_circle(cx, cy, r), "l", "k")
    if thick_rim:
        i.shape(in_circle(cx, cy, r - 1.0), "l", "d")


def std_find():
    i = Icon16()
    magnifier(i, 6.5, 6.5, 5.6, (14.3, 14.3))
    i.art("""
ww.
w..
""", 4, 4)
    return i


def std_replace():
    """The magnifier of find, smaller, top left, and a pencil writing, bottom
    right."""
    i = Icon16()
    magnifier(i, 5.0, 5.0, 4.6, (8.4, 8.4), thick_rim=False)
    i.art("""
ww
w.
""", 3, 3)
    i.shape(in_polygon([(15.6, 8.6), (13.0, 6.0), (7.4, 11.6), (10.0, 14.2)]), "y", "k")   # the body
    i.shape(in_polygon([(7.4, 11.6), (10.0, 14.2), (5.6, 16.0)]), "s", "k")               # the wood
    i.put(6, 15, "k"), i.put(5, 15, "k")                                                  # the lead
    i.put(14, 7, "p"), i.put(13, 7, "p"), i.put(14, 8, "p")                               # the eraser
    return i


def std_print():
    i = Icon16()
    i.shape(in_rect(4, 0, 11, 6), "w", "k")                 # the paper going in
    for y in (2, 4):
        for x in range(6, 10):
            i.put(x, y, "g")
    i.shape(in_rect(0, 5, 15, 12), "s", "k")                # the body
    for x in range(1, 15):
        i.put(x, 11, "g")
    i.shape(in_rect(3, 10, 12, 15), "w", "k")               # the sheet coming out
    i.put(13, 7, "e"), i.put(12, 7, "e")
    return i


STD_PICTURES = [std_cut, std_copy, std_paste, lambda: undo_arrow(False), lambda: undo_arrow(True),
                std_delete, std_new, std_open, std_save, std_print_preview, std_properties, std_help,
                std_find, std_replace, std_print]


# The density the pictures are being drawn at.
DENSITY = [1]


def std_small_color(k=1):
    DENSITY[0] = k
    side = 16 * k
    image = [[STD_KEY] * (side * len(STD_PICTURES)) for _ in range(side)]
    for n, draw in enumerate(STD_PICTURES):
        for y, row in enumerate(draw().rgb()):
            image[y][side * n:side * n + side] = row
    DENSITY[0] = 1
    return image


def main(argv):
    out, preview = command_line(argv, USAGE, "device/resources")
    std = std_small_color()
    write(os.path.join(out, "std_small_color.bmp"), bmp_bytes(len(std[0]), 16, 24, std))
    for k in DENSITIES:
        dense = std_small_color(k)
        palette = [STD_KEY] + list(STD_COLOURS.values())
        indices = [[palette.index(px) for px in row] for row in dense]
        write(dense_path(out, k, "std_small_color.bmp"), rle8_bmp_bytes(len(dense[0]), len(dense), indices, palette))
    if preview:
        on_bar = [[BAR if px == STD_KEY else px for px in row] for row in std]
        show(preview, "std_small_color_on_bar_1x", on_bar)
        show(preview, "std_small_color_on_bar_6x", zoom(on_bar, 6))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
