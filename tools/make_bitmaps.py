#!/usr/bin/env python3
"""Draw the game's pictures: the two bubble sets, the About emblem, the
program's icon and the device's standard small button pictures.

A bubble set is a 100 x 74 picture read as areas, colour index c = 0..4:

    bubble of colour c        x 20c, y  0, 20 x 20
    small pop frame           x 20c, y 20, 20 x 20   (groups of up to nine)
    large pop frame           x 20c, y 40, 20 x 20   (groups of ten or more)
    mini bubble (feed strip)  x 14c, y 60, 14 x 14
    unused                    x 70..99, y 60..73, white

Every area is copied as a plain rectangle onto the white board, so every
background is white.

resources/bitmaps/bubbleset_color.bmp is 24-bit: shaded glossy spheres (blue,
magenta, green, red, yellow), bursts of eight short rays, the large one on a
soft glow of its colour, drawn with 8 x 8 supersampling in linear light.
resources/bitmaps/bubbleset_gray.bmp is 8-bit with a palette whose first four
entries are white, black, grey and light grey; no pixel uses any other entry.
Its five bubbles differ by pattern and are drawn pixel by pixel, without
smoothing.

resources/bitmaps/about.bmp, 103 x 103, 8-bit: the five bubbles stacked three
and two on a pale disc inside a glossy blue ring, white outside the circle;
supersampled, then reduced to a palette of 256 colours, white first.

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
--preview DIR also writes PNG previews: each set at 1x and 6x, the emblem at
1x and 4x, each image of the icon at 8x on the menu bar's colour and on a dark
one, the desktop icons on white, and the button pictures on the menu bar's
colour at 1x and 6x. build/globbolino_board_preview draws the board with each
set as the game shows it (tools/board_preview.cpp).
"""

import math
import os
import struct
import sys
import zlib

USAGE = "usage: python3 tools/make_bitmaps.py [--out DIR] [--preview DIR]"

WIDTH, HEIGHT = 100, 74
CELL = 20
MINI = 14
MINI_Y = 60
COLOURS = 5

WHITE = (255, 255, 255)

# ---------------------------------------------------------------------------
# Colour handling: shading and averaging happen in linear light.


def to_linear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def to_srgb(v):
    v = min(max(v, 0.0), 1.0)
    s = v * 12.92 if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055
    return int(round(s * 255.0))


def lin(rgb):
    return tuple(to_linear(c) for c in rgb)


def mix(a, b, t):
    """a towards b by t (0 = a, 1 = b)."""
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smoothstep(e0, e1, x):
    t = min(max((x - e0) / (e1 - e0), 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


LIN_WHITE = lin(WHITE)

# The five bubble colours: the lit body, the tone of its shadowed side, and the
# deeper tone of the burst rays so they read on white (yellow especially).
BODY = [
    (44, 104, 240),   # blue
    (222, 52, 206),   # magenta
    (46, 186, 58),    # green
    (232, 38, 36),    # red
    (255, 214, 30),   # yellow
]
SHADOW = [
    (8, 22, 110),
    (96, 0, 104),
    (0, 74, 16),
    (112, 0, 6),
    (176, 92, 0),
]
RAY = [
    (30, 84, 228),
    (206, 30, 188),
    (26, 160, 40),
    (222, 26, 26),
    (240, 164, 0),
]

LIGHT = (-0.48, -0.58, 0.66)
_n = math.sqrt(sum(c * c for c in LIGHT))
LIGHT = tuple(c / _n for c in LIGHT)


def sphere_sample(body, shadow, u, v):
    """Colour of a glossy sphere at (u, v) in unit-disc coordinates, or None
    outside. body and shadow are linear RGB."""
    r2 = u * u + v * v
    if r2 >= 1.0:
        return None
    nz = math.sqrt(1.0 - r2)
    ndl = u * LIGHT[0] + v * LIGHT[1] + nz * LIGHT[2]
    # Shadow tone on the far side, the body colour where the light falls.
    col = mix(shadow, body, smoothstep(-0.35, 0.75, ndl))
    # A faint reflected light just inside the bottom-right rim.
    r = math.sqrt(r2)
    away = (u + v) * 0.7071
    bounce = smoothstep(0.55, 0.85, r) * (1.0 - smoothstep(0.88, 1.0, r)) * smoothstep(0.2, 0.8, away)
    col = mix(col, body, 0.35 * bounce)
    # The rim darkens towards the bottom right.
    rim = smoothstep(0.86, 1.0, r) * smoothstep(-0.2, 0.7, away)
    col = tuple(c * (1.0 - 0.4 * rim) for c in col)
    # Gloss: a soft bright spot top left inside a broader sheen.
    du, dv = u + 0.36, v + 0.40
    spot = 1.0 - smoothstep(0.05, 0.34, math.sqrt(du * du + dv * dv))
    sheen = max(ndl, 0.0) ** 8
    return mix(col, LIN_WHITE, min(0.92 * spot + 0.25 * sheen, 1.0))


def burst_rays(inner, outer, count, phase=0.0):
    """count rays from radius inner to outer, the first at angle phase."""
    rays = []
    for k in range(count):
        a = phase + k * 2.0 * math.pi / count
        rays.append((math.cos(a), math.sin(a), inner, outer))
    return rays


def on_ray(rays, x, y, half, diagonal_half):
    """Whether (x, y) lies on one of the rays. Rays on the axes are strokes
    half wide on each side with square ends, so they land on whole pixels;
    the others are diagonal_half wide with round ends."""
    for ca, sa, inner, outer in rays:
        along = x * ca + y * sa
        across = -x * sa + y * ca
        if abs(ca * sa) < 0.1:
            if inner <= along <= outer and abs(across) <= half:
                return True
        else:
            off = along - min(max(along, inner), outer)
            if off * off + across * across <= diagonal_half * diagonal_half:
                return True
    return False


# The burst: rays on the axes two pixels wide; the diagonal ones a little
# wider so they look as strong.
BURST_RAYS = burst_rays(3.0, 7.0, 4) + burst_rays(3.9, 7.2, 4, math.pi / 4)
RAY_HALF, DIAGONAL_HALF = 1.0, 1.15


def render_supersampled(image, ox, oy, w, h, sample, n=8):
    """Fill w x h pixels at (ox, oy) of image (rows of sRGB tuples), each pixel
    the average of n x n samples of sample(x, y) -> linear RGB, where (x, y)
    is relative to the area's centre."""
    cx, cy = w / 2.0, h / 2.0
    for py in range(h):
        for px in range(w):
            acc = [0.0, 0.0, 0.0]
            for sy in range(n):
                y = py + (sy + 0.5) / n - cy
                for sx in range(n):
                    x = px + (sx + 0.5) / n - cx
                    c = sample(x, y)
                    acc[0] += c[0]
                    acc[1] += c[1]
                    acc[2] += c[2]
            k = 1.0 / (n * n)
            image[oy + py][ox + px] = tuple(to_srgb(a * k) for a in acc)


def colour_bubble(c, radius):
    body, shadow = lin(BODY[c]), lin(SHADOW[c])

    def sample(x, y):
        s = sphere_sample(body, shadow, x / radius, y / radius)
        return LIN_WHITE if s is None else s
    return sample


def colour_small_frame(c):
    ray = lin(RAY[c])

    def sample(x, y):
        return ray if on_ray(BURST_RAYS, x, y, RAY_HALF, DIAGONAL_HALF) else LIN_WHITE
    return sample


def colour_large_frame(c):
    ray = lin(RAY[c])
    glow = lin(BODY[c])

    def sample(x, y):
        if on_ray(BURST_RAYS, x, y, RAY_HALF, DIAGONAL_HALF):
            return ray
        # The glow: strongest in the middle, fading out towards the edges.
        d = math.sqrt(x * x + y * y)
        return mix(LIN_WHITE, glow, 0.6 * math.exp(-(d / 9.0) ** 2))
    return sample


def colour_set():
    image = [[WHITE] * WIDTH for _ in range(HEIGHT)]
    for c in range(COLOURS):
        render_supersampled(image, CELL * c, 0, CELL, CELL, colour_bubble(c, 9.0))
        render_supersampled(image, CELL * c, CELL, CELL, CELL, colour_small_frame(c))
        render_supersampled(image, CELL * c, 2 * CELL, CELL, CELL, colour_large_frame(c))
        render_supersampled(image, MINI * c, MINI_Y, MINI, MINI, colour_bubble(c, 6.0))
    return image


# ---------------------------------------------------------------------------
# The grey set: palette indices, drawn pixel by pixel.

G_WHITE, G_BLACK, G_GREY, G_LIGHT = 0, 1, 2, 3
GREY_PALETTE = [(255, 255, 255), (0, 0, 0), (128, 128, 128), (192, 192, 192)]


def disc_mask(size, radius):
    c = size / 2.0
    return [[(x + 0.5 - c) ** 2 + (y + 0.5 - c) ** 2 < radius * radius
             for x in range(size)] for y in range(size)]


def grey_pattern(kind, x, y, size):
    """Palette index inside the outline of bubble kind at pixel (x, y) of a
    size x size sphere."""
    c = size / 2.0
    u, v = x + 0.5 - c, y + 0.5 - c
    big = size >= 18
    if kind == 0:  # white with a black centre dot
        dot = 2.9 if big else 2.0
        return G_BLACK if u * u + v * v < dot * dot else G_WHITE
    if kind == 1:  # grey, hatched diagonally
        return G_GREY if (x + y) % 3 == 0 else G_LIGHT
    if kind == 2:  # plain white, shaded: highlight top left, shadow bottom right
        r = c
        nu, nv = u / r, v / r
        nz = math.sqrt(max(1.0 - nu * nu - nv * nv, 0.0))
        ndl = nu * LIGHT[0] + nv * LIGHT[1] + nz * LIGHT[2]
        if ndl > 0.55:
            return G_WHITE
        if ndl > 0.15:
            return G_LIGHT
        return G_GREY
    if kind == 3:  # a lattice
        lines = (2, 6, 11, 15) if big else (4, 7)
        return G_GREY if x in lines or y in lines else G_WHITE
    # kind 4: a horizontal band
    half = 2 if big else 1.5
    return G_BLACK if abs(v) < half else G_WHITE


def grey_bubble(kind, size, radius):
    mask = disc_mask(size, radius)
    out = [[G_WHITE] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            if not mask[y][x]:
                continue
            edge = any(not (0 <= x + dx < size and 0 <= y + dy < size and mask[y + dy][x + dx])
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            out[y][x] = G_BLACK if edge else grey_pattern(kind, x, y, size)
    return out


# Bursts, '#' black. The small one is 14 x 14; the large one 16 x 16 and bolder.
SMALL_BURST = """
......##......
.##...##...##.
.###..##..###.
..###.##.###..
...##....##...
..............
####......####
####......####
..............
...##....##...
..###.##.###..
.###..##..###.
.##...##...##.
......##......
"""

LARGE_BURST = """
.......##.......
.##....##....##.
.###...##...###.
..###..##..###..
...###.##.###...
....##....##....
................
#####......#####
#####......#####
................
....##....##....
...###.##.###...
..###..##..###..
.###...##...###.
.##....##....##.
.......##.......
"""


def parse_art(text):
    rows = [r for r in text.strip().splitlines()]
    return [[G_BLACK if ch == "#" else G_WHITE for ch in r] for r in rows]


def blit(image, ox, oy, art):
    for y, row in enumerate(art):
        for x, v in enumerate(row):
            image[oy + y][ox + x] = v


def grey_set():
    image = [[G_WHITE] * WIDTH for _ in range(HEIGHT)]
    small = parse_art(SMALL_BURST)
    large = parse_art(LARGE_BURST)
    for c in range(COLOURS):
        blit(image, CELL * c + 1, 1, grey_bubble(c, 18, 9.0))
        blit(image, CELL * c + (CELL - len(small)) // 2, CELL + (CELL - len(small)) // 2, small)
        blit(image, CELL * c + (CELL - len(large)) // 2, 2 * CELL + (CELL - len(large)) // 2, large)
        blit(image, MINI * c + 1, MINI_Y + 1, grey_bubble(c, 12, 6.0))
    return image


# ---------------------------------------------------------------------------
# Files.


def bmp_bytes(width, height, bpp, rows, palette=None):
    """rows top-down: tuples (24-bit) or palette indices (8-bit)."""
    stride = (width * bpp // 8 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        if bpp == 24:
            for r, g, b in row:
                line += bytes((b, g, r))
        else:
            line += bytes(row)
        line += b"\0" * (stride - len(line))
        pixels += line
    pal = b""
    if palette is not None:
        pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, len(pixels),
                       2835, 2835, len(palette) if palette else 0, 0)
    return header + info + pal + bytes(pixels)


def png_bytes(rows):
    height, width = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw += bytes(px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def zoom(rows, k):
    out = []
    for row in rows:
        wide = [px for px in row for _ in range(k)]
        out.extend(list(wide) for _ in range(k))
    return out


# ---------------------------------------------------------------------------
# Palettes for 8-bit pictures: at most 256 colours, some fixed ones first.


def palette_of(rows, fixed, size=256):
    """A palette for rows of sRGB tuples: the fixed colours first, then every
    other colour used when they fit, else averages of boxes cut from the colour
    space at their medians (each time the box with the most pixels times its
    widest side is cut across that side)."""
    counts = {}
    for row in rows:
        for px in row:
            counts[px] = counts.get(px, 0) + 1
    for c in fixed:
        counts.pop(c, None)
    room = size - len(fixed)
    if len(counts) <= room:
        return list(fixed) + sorted(counts)
    boxes = [sorted(counts.items())]

    def widest(box):
        best, side = -1, 0
        for k in range(3):
            lo = min(c[k] for c, _ in box)
            hi = max(c[k] for c, _ in box)
            if hi - lo > best:
                best, side = hi - lo, k
        return best, side

    while len(boxes) < room:
        chosen, score, side = None, 0.0, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            rng, k = widest(box)
            s = rng * math.sqrt(sum(n for _, n in box))
            if s > score:
                chosen, score, side = i, s, k
        if chosen is None:
            break
        box = sorted(boxes[chosen], key=lambda e: (e[0][side], e[0]))
        total = sum(n for _, n in box)
        half, cut = 0, 1
        for j in range(len(box) - 1):
            half += box[j][1]
            cut = j + 1
            if half * 2 >= total:
                break
        boxes[chosen] = box[:cut]
        boxes.append(box[cut:])
    palette = list(fixed)
    for box in boxes:
        n = sum(k for _, k in box)
        palette.append(tuple(int(round(sum(c[i] * k for c, k in box) / n)) for i in range(3)))
    return palette


def nearest_index(palette, c, cache):
    """Index of the palette colour nearest to c (weighted for the eye)."""
    if c in cache:
        return cache[c]
    best, best_d = 0, None
    for i, p in enumerate(palette):
        d = 3 * (p[0] - c[0]) ** 2 + 4 * (p[1] - c[1]) ** 2 + 2 * (p[2] - c[2]) ** 2
        if best_d is None or d < best_d:
            best, best_d = i, d
    cache[c] = best
    return best


def indexed(rows, palette):
    cache = {}
    return [[nearest_index(palette, px, cache) for px in row] for row in rows]


# ---------------------------------------------------------------------------
# The About emblem: the five bubbles stacked three and two on a pale disc,
# inside a glossy blue ring; white outside the circle.

ABOUT_SIZE = 103
RING_OUTER, RING_INNER = 50.6, 42.6
RING_DARK = (0, 26, 112)
RING_BODY = (24, 86, 216)
DISC_CENTRE = (246, 250, 255)
DISC_EDGE = (200, 218, 246)
ABOUT_RADIUS = 13.0
# Centres relative to the emblem's centre, in drawing order: the upper two
# first, so the lower three lie in front where they touch.
_STEP = 2 * ABOUT_RADIUS - 0.6
_ROW = _STEP * math.sqrt(3) / 2
ABOUT_BUBBLES = [
    (3, -_STEP / 2, -_ROW / 2 + 1.5),   # red
    (4, _STEP / 2, -_ROW / 2 + 1.5),    # yellow
    (2, -_STEP, _ROW / 2 + 1.5),        # green
    (0, 0.0, _ROW / 2 + 1.5),           # blue
    (1, _STEP, _ROW / 2 + 1.5),         # magenta
]


def about_sample():
    bodies = [(lin(BODY[c]), lin(SHADOW[c]), bx, by) for c, bx, by in ABOUT_BUBBLES]
    ring_dark, ring_body = lin(RING_DARK), lin(RING_BODY)
    disc_centre, disc_edge = lin(DISC_CENTRE), lin(DISC_EDGE)
    shadow_tone = lin((120, 140, 190))

    def sample(x, y):
        d = math.sqrt(x * x + y * y)
        if d >= RING_OUTER:
            return LIN_WHITE
        if d >= RING_INNER:
            # The ring as a tube: its cross-section lit from the top left.
            t = (d - RING_INNER) / (RING_OUTER - RING_INNER) * 2.0 - 1.0
            ux, uy = x / d, y / d
            nz = math.sqrt(max(1.0 - t * t, 0.0))
            ndl = t * (ux * LIGHT[0] + uy * LIGHT[1]) + nz * LIGHT[2]
            col = mix(ring_dark, ring_body, smoothstep(-0.2, 0.8, ndl))
            shine = max(ndl, 0.0) ** 12
            col = mix(col, LIN_WHITE, 0.75 * shine)
            # A crisp dark line along both borders.
            edge = min(d - RING_INNER, RING_OUTER - d)
            return mix(ring_dark, col, smoothstep(0.0, 0.9, edge))
        # The bubbles, front ones last.
        hit = None
        for body, shadow, bx, by in bodies:
            s = sphere_sample(body, shadow, (x - bx) / ABOUT_RADIUS, (y - by) / ABOUT_RADIUS)
            if s is not None:
                hit = s
        if hit is not None:
            return hit
        # The pale disc, lighter towards the top left, with the bubbles' soft
        # shadows falling down and to the right.
        k = math.sqrt((x + 12) ** 2 + (y + 14) ** 2) / (RING_INNER + 16)
        col = mix(disc_centre, disc_edge, smoothstep(0.2, 1.0, k))
        shade = 0.0
        for _, _, bx, by in bodies:
            sd = math.sqrt((x - bx - 2.2) ** 2 + (y - by - 3.0) ** 2)
            shade = max(shade, 1.0 - smoothstep(ABOUT_RADIUS - 2.0, ABOUT_RADIUS + 3.0, sd))
        col = mix(col, shadow_tone, 0.45 * shade)
        # The disc darkens just inside the ring.
        col = mix(col, ring_dark, 0.35 * (1.0 - smoothstep(0.0, 2.5, RING_INNER - d)))
        return col
    return sample


def about_picture():
    image = [[WHITE] * ABOUT_SIZE for _ in range(ABOUT_SIZE)]
    render_supersampled(image, 0, 0, ABOUT_SIZE, ABOUT_SIZE, about_sample(), n=6)
    return image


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


def pack_rows(rows, bpp):
    """Rows bottom-up, bpp bits a pixel, the first pixel in the high bits,
    each row padded to four bytes."""
    out = bytearray()
    for row in reversed(rows):
        line = bytearray()
        acc, bits = 0, 0
        for v in row:
            acc = (acc << bpp) | v
            bits += bpp
            if bits == 8:
                line.append(acc)
                acc, bits = 0, 0
        if bits:
            line.append(acc << (8 - bits))
        line += b"\0" * ((-len(line)) % 4)
        out += line
    return bytes(out)


ICON_IMAGES = [(32, 4), (32, 2), (32, 8), (16, 4), (16, 2)]


def ico_bytes(images):
    """An icon file: the directory, an entry per image, then each image as a
    DIB: info header of twice the height, 2^bpp palette entries, the colour
    pixels and the 1-bit mask."""
    blobs = []
    for size, bpp, (palette, pixels, mask) in images:
        xor = pack_rows(pixels, bpp)
        and_mask = pack_rows(mask, 1)
        info = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bpp, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
        pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette[:1 << bpp])
        pal += b"\0" * (4 * (1 << bpp) - len(pal))
        blobs.append((size, bpp, info + pal + xor + and_mask))
    head = struct.pack("<HHH", 0, 1, len(blobs))
    offset = len(head) + 16 * len(blobs)
    entries = b""
    for size, bpp, blob in blobs:
        colours = 1 << bpp if bpp < 8 else 0
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bpp, len(blob), offset)
        offset += len(blob)
    return head + entries + b"".join(blob for _, _, blob in blobs)


HICOLOR_SIZES = [16, 32, 48, 64, 128, 256]


def png_rgba_bytes(rows):
    height, width = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw += bytes(px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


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


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(f"{os.path.normpath(path)}: {len(data)} bytes")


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

    colour = colour_set()
    grey = grey_set()
    palette = GREY_PALETTE + [(0, 0, 0)] * (256 - len(GREY_PALETTE))
    write(place("resources/bitmaps/bubbleset_color.bmp"), bmp_bytes(WIDTH, HEIGHT, 24, colour))
    write(place("resources/bitmaps/bubbleset_gray.bmp"), bmp_bytes(WIDTH, HEIGHT, 8, grey, palette))

    about = about_picture()
    about_palette = palette_of(about, [WHITE])
    about_indices = indexed(about, about_palette)
    about_palette += [(0, 0, 0)] * (256 - len(about_palette))
    write(place("resources/bitmaps/about.bmp"),
          bmp_bytes(ABOUT_SIZE, ABOUT_SIZE, 8, about_indices, about_palette))

    images = [(size, bpp, icon_image(size, bpp)) for size, bpp in ICON_IMAGES]
    write(place("resources/icons/globbolino.ico"), ico_bytes(images))
    desktop = {}
    for size in HICOLOR_SIZES:
        desktop[size] = desktop_icon(size)
        write(place(f"resources/icons/hicolor/{size}/globbolino.png"), png_rgba_bytes(desktop[size]))

    std = std_small_color()
    write(place("device/resources/std_small_color.bmp"), bmp_bytes(len(std[0]), 16, 24, std))

    if preview:
        os.makedirs(preview, exist_ok=True)

        def show(name, rows):
            path = os.path.join(preview, name + ".png")
            with open(path, "wb") as f:
                f.write(png_bytes(rows))
            print(path)

        grey_rgb = [[GREY_PALETTE[i] for i in row] for row in grey]
        for name, rows in (("color", colour), ("gray", grey_rgb)):
            show(f"{name}_set_1x", rows)
            show(f"{name}_set_6x", zoom(rows, 6))
        about_shown = [[about_palette[i] for i in row] for row in about_indices]
        show("about_1x", about_shown)
        show("about_4x", zoom(about_shown, 4))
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
