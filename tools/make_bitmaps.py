#!/usr/bin/env python3
"""Draw the program's icon and the device's standard small button pictures
(tools/make_bubble_sets.py draws the bubble sets, tools/make_emblem.py the
About emblem).

resources/icons/globbolino.ico: three bubbles (blue on top, red and yellow
below) on a transparent background, as five images: 32 x 32 in 4, 2 and 8 bits
and 16 x 16 in 4 and 2 bits. 4 bits use the 16 standard VGA colours, 2 bits
the four greys of a 2-bit display; both ring the bubbles with a dark line.
resources/icons/hicolor/SIZE/globbolino.png: the same drawing as smooth RGBA
pictures for a desktop, at 16, 32, 48, 64, 128 and 256 pixels.

device/resources/std_small_color.bmp, 240 x 16, 24-bit: fifteen
16 x 16 button pictures on magenta (which the device leaves out): cut, copy,
paste, undo, redo, delete, new, open, save, print preview, properties, help,
find, replace, print. Hard-edged pixel pictures, for a smoothed edge would
blend into the magenta.

The tool is deterministic: running it twice gives byte-identical files.

Usage: python3 tools/make_bitmaps.py [--out DIR] [--preview DIR]

--out DIR writes every file into DIR instead of its place in the tree (the
desktop icons into DIR/hicolor/SIZE/).
--preview DIR also writes PNG previews: each image of the icon at 8x on the
menu bar's colour and on a dark one, the desktop icons on white, and the
button pictures on the menu bar's colour at 1x and 6x.
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # no cache of the shared module left in the tree
from artwork import (BODY, SHADOW, WHITE, bmp_bytes, ico_bytes, lin, nearest_index, palette_of,  # noqa: E402
                     png_bytes, sphere_sample, to_srgb, write, zoom)

USAGE = "usage: python3 tools/make_bitmaps.py [--out DIR] [--preview DIR]"


# ---------------------------------------------------------------------------
# The program's icon: three bubbles, blue on top, red and yellow below, on a
# transparent background. Drawn in unit coordinates, so any size comes from
# the same drawing.

ICON_BUBBLES = [  # colour, centre x, centre y, radius (of a 1 x 1 picture)
    (0, 0.500, 0.285, 0.235),
    (3, 0.262, 0.715, 0.235),
    (4, 0.738, 0.715, 0.235),
]


def icon_sample(outline=0.0, tones=None):
    """Linear colour or None (transparent) at a point of the unit square.
    outline, in units of the picture, rings each bubble with its shadow tone
    darkened, for the pictures of few colours; tones replace the body and
    shadow colours by colour index."""
    bubbles = []
    for c, bx, by, r in ICON_BUBBLES:
        body, shadow = (tones or {}).get(c, (BODY[c], SHADOW[c]))
        bubbles.append((lin(body), lin(shadow), bx, by, r))

    def sample(x, y):
        hit = None
        for body, shadow, bx, by, r in bubbles:
            u, v = (x - bx) / r, (y - by) / r
            d2 = u * u + v * v
            if d2 >= 1.0:
                continue
            if outline and math.sqrt(d2) > 1.0 - outline / r:
                hit = tuple(c * 0.35 for c in shadow)
            else:
                hit = sphere_sample(body, shadow, u, v)
        return hit
    return sample


def render_rgba(size, sample, n):
    """size x size straight-alpha sRGBA pixels, each from n x n samples."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(n):
                y = (py + (sy + 0.5) / n) / size
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / size
                    c = sample(x, y)
                    if c is not None:
                        hits += 1
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
            if hits:
                row.append(tuple(to_srgb(a / hits) for a in acc) + (int(round(255.0 * hits / (n * n))),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


VGA_PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
# In the 16 colours the bubbles take the plain tones of their colours.
VGA_TONES = {
    0: ((0, 0, 255), (0, 0, 128)),
    3: ((255, 0, 0), (128, 0, 0)),
    4: ((255, 255, 0), (128, 128, 0)),
}
# The four greys of a 2-bit display.
GREY4_PALETTE = [(0, 0, 0), (128, 128, 128), (192, 192, 192), (255, 255, 255)]
# In greys the bubbles tell apart by tone: blue dark, red middle, yellow light.
GREY4_TONES = {
    0: ((110, 110, 110), (40, 40, 40)),
    3: ((176, 176, 176), (100, 100, 100)),
    4: ((250, 250, 250), (170, 170, 170)),
}


def icon_image(size, bpp):
    """(palette, rows of indices, rows of mask bits: 1 transparent) of one
    image of the icon."""
    if bpp == 8:
        rgba = render_rgba(size, icon_sample(), 6)
        solid = [[px[:3] for px in row if px[3] >= 128] for row in rgba]
        palette = palette_of(solid, [(0, 0, 0)])
        palette += [(0, 0, 0)] * (256 - len(palette))
    elif bpp == 4:
        rgba = render_rgba(size, icon_sample(outline=1.0 / size, tones=VGA_TONES), 6)
        palette = VGA_PALETTE
    else:
        rgba = render_rgba(size, icon_sample(outline=1.0 / size, tones=GREY4_TONES), 6)
        palette = GREY4_PALETTE
    cache = {}
    pixels, mask = [], []
    for row in rgba:
        pixels.append([nearest_index(palette, px[:3], cache) if px[3] >= 128 else 0 for px in row])
        mask.append([0 if px[3] >= 128 else 1 for px in row])
    return palette, pixels, mask


ICON_IMAGES = [(32, 4), (32, 2), (32, 8), (16, 4), (16, 2)]


HICOLOR_SIZES = [16, 32, 48, 64, 128, 256]


def desktop_icon(size):
    # Finer sampling for the small ones, where every edge pixel shows.
    return render_rgba(size, icon_sample(), 8 if size <= 64 else 4 if size <= 128 else 3)


# ---------------------------------------------------------------------------
# The device's standard small button pictures: fifteen 16 x 16 pictures in a
# row on magenta, which the device leaves out. Drawn pixel by pixel with hard
# edges: a smoothed edge would blend into the magenta.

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
    """A 16 x 16 picture of colour letters; None is the transparent key."""

    def __init__(self):
        self.px = [[None] * 16 for _ in range(16)]

    def put(self, x, y, c):
        if 0 <= x < 16 and 0 <= y < 16:
            self.px[y][x] = c

    def art(self, text, ox=0, oy=0):
        """Lays ASCII art on: '.' and ' ' leave what is there."""
        rows = [r for r in text.strip("\n").splitlines()]
        for y, row in enumerate(rows):
            for x, ch in enumerate(row):
                if ch not in ". ":
                    self.put(ox + x, oy + y, ch)

    def shape(self, inside, fill, outline=None):
        """Fills the pixels whose centres lie inside; those with a 4-neighbour
        outside take the outline colour. A fill of None cuts a hole."""
        hit = [[inside(x + 0.5, y + 0.5) for x in range(16)] for y in range(16)]
        for y in range(16):
            for x in range(16):
                if not hit[y][x]:
                    continue
                edge = any(not (0 <= x + dx < 16 and 0 <= y + dy < 16 and hit[y + dy][x + dx])
                           for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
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


def std_small_color():
    image = [[STD_KEY] * (16 * len(STD_PICTURES)) for _ in range(16)]
    for k, draw in enumerate(STD_PICTURES):
        for y, row in enumerate(draw().rgb()):
            image[y][16 * k:16 * k + 16] = row
    return image


def on_background(rows, key, colour):
    return [[colour if px == key else px for px in row] for row in rows]


def over(rgba_rows, colour):
    """Straight-alpha sRGBA pixels laid over a colour, for looking at."""
    out = []
    for row in rgba_rows:
        line = []
        for r, g, b, a in row:
            t = a / 255.0
            line.append(tuple(int(round(c * t + k * (1 - t))) for c, k in zip((r, g, b), colour)))
        out.append(line)
    return out


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.join(here, "..")
    out = None
    preview = None
    args = argv[1:]
    while args:
        a = args.pop(0)
        if a == "--out" and args:
            out = args.pop(0)
        elif a == "--preview" and args:
            preview = args.pop(0)
        else:
            print(USAGE, file=sys.stderr)
            return 2

    def place(tree_path):
        """Where a file of the tree goes: its place, or under --out by name
        (the desktop icons keep their size folders)."""
        if out is None:
            return os.path.join(root, tree_path)
        parts = tree_path.split("/")
        if "hicolor" in parts:
            return os.path.join(out, *parts[parts.index("hicolor"):])
        return os.path.join(out, parts[-1])

    images = [(size, bpp, icon_image(size, bpp)) for size, bpp in ICON_IMAGES]
    write(place("resources/icons/globbolino.ico"), ico_bytes(images))
    desktop = {}
    for size in HICOLOR_SIZES:
        desktop[size] = desktop_icon(size)
        write(place(f"resources/icons/hicolor/{size}/globbolino.png"), png_bytes(desktop[size]))

    std = std_small_color()
    write(place("device/resources/std_small_color.bmp"), bmp_bytes(len(std[0]), 16, 24, std))

    if preview:
        os.makedirs(preview, exist_ok=True)

        def show(name, rows):
            path = os.path.join(preview, name + ".png")
            with open(path, "wb") as f:
                f.write(png_bytes(rows))
            print(path)

        bar = (232, 236, 244)
        for size, bpp, (pal, pixels, mask) in images:
            for bg_name, bg in (("bar", bar), ("dark", (40, 40, 48))):
                rows = [[bg if m else pal[v] for v, m in zip(prow, mrow)] for prow, mrow in zip(pixels, mask)]
                show(f"icon_{size}_{bpp}bit_on_{bg_name}_8x", zoom(rows, 8))
        for size in HICOLOR_SIZES:
            show(f"desktop_{size}_on_white", over(desktop[size], WHITE))
        show("desktop_256_on_dark", over(desktop[256], (40, 40, 48)))
        std_bar = on_background(std, STD_KEY, bar)
        show("std_small_color_on_bar_1x", std_bar)
        show("std_small_color_on_bar_6x", zoom(std_bar, 6))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
