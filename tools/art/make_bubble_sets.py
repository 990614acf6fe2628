#!/usr/bin/env python3
"""Draw the two bubble sets of the game into resources/bitmaps/.

A bubble set is a 100 x 74 picture read as areas, colour index c = 0..4
(blue, magenta, green, red, yellow):

    bubble of colour c        x 20c, y  0, 20 x 20
    small pop frame           x 20c, y 20, 20 x 20   (groups of up to nine)
    large pop frame           x 20c, y 40, 20 x 20   (groups of ten or more)
    mini bubble (feed strip)  x 14c, y 60, 14 x 14
    unused                    x 70..99, y 60..73, white

Every area is copied as a plain rectangle onto the white board, so every
background is white.

bubbleset_color.bmp is 24-bit: shaded glossy spheres, bursts of eight short
rays, the large one on a soft glow of its colour, drawn with 8 x 8
supersampling in linear light.
bubbleset_gray.bmp is 8-bit with a palette whose first four entries are white,
black, grey and light grey; no pixel uses any other entry. Its five bubbles
differ by pattern and are drawn pixel by pixel, without smoothing.

Usage: python3 tools/art/make_bubble_sets.py [--out DIR] [--preview DIR]

Each set is also drawn afresh at 2, 3 and 4 times the size, into 2x/, 3x/ and
4x/ beside it: the colour set supersampled at that size, the grey one pixel by
pixel with its outlines, hatching and lines k pixels wide and the bursts'
pixels k x k (encoded RLE8, which its even areas shrink to a tenth).

--out DIR writes the sets into DIR instead of resources/bitmaps/.
--preview DIR also writes each set at 1x and 6x as PNG pictures into DIR.

The built program carries the sets: after changing one, rebuild, then run
build/globbolino_board_preview DIR to see the board with each set as the game
shows it (tools/screens/board_preview.cpp), and build/globbolino_make_titles, whose
headings take their bubbles from the colour set.
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # no cache of the shared module left in the tree
from artwork import (BODY, DENSITIES, LIGHT, LIN_WHITE, SHADOW, WHITE, bmp_bytes, command_line,  # noqa: E402
                     dense_path, dense_samples, lin, mix, padded, render_supersampled, rle8_bmp_bytes, scaled, show,
                     sphere_sample, write, zoom)

USAGE = "usage: python3 tools/art/make_bubble_sets.py [--out DIR] [--preview DIR]"

WIDTH, HEIGHT = 100, 74
CELL = 20
MINI = 14
MINI_Y = 60
COLOURS = 5

# ---------------------------------------------------------------------------
# The colour set, supersampled.

# The deeper tone of each colour's burst rays, so they read on white (yellow
# especially).
RAY = [
    (30, 84, 228),
    (206, 30, 188),
    (26, 160, 40),
    (222, 26, 26),
    (240, 164, 0),
]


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


def colour_set(k=1):
    """The colour set at density k: k times the size, every area drawn afresh."""
    image = [[WHITE] * (WIDTH * k) for _ in range(HEIGHT * k)]
    n = 8 if k == 1 else dense_samples(8, k)
    cell, mini = CELL * k, MINI * k
    for c in range(COLOURS):
        render_supersampled(image, cell * c, 0, cell, cell, scaled(colour_bubble(c, 9.0), k), n)
        render_supersampled(image, cell * c, cell, cell, cell, scaled(colour_small_frame(c), k), n)
        render_supersampled(image, cell * c, 2 * cell, cell, cell, scaled(colour_large_frame(c), k), n)
        render_supersampled(image, mini * c, MINI_Y * k, mini, mini, scaled(colour_bubble(c, 6.0), k), n)
    return image


# ---------------------------------------------------------------------------
# The grey set: palette indices, drawn pixel by pixel.

G_WHITE, G_BLACK, G_GREY, G_LIGHT = 0, 1, 2, 3
GREY_PALETTE = [(255, 255, 255), (0, 0, 0), (128, 128, 128), (192, 192, 192)]


def disc_mask(size, radius):
    c = size / 2.0
    return [[(x + 0.5 - c) ** 2 + (y + 0.5 - c) ** 2 < radius * radius
             for x in range(size)] for y in range(size)]


def grey_pattern(kind, x, y, size, k=1):
    """Palette index inside the outline of bubble kind at pixel (x, y) of a
    size x size sphere drawn at density k (size counts 1x pixels)."""
    c = size / 2.0
    u, v = (x + 0.5) / k - c, (y + 0.5) / k - c
    big = size >= 18
    if kind == 0:  # white with a black centre dot
        dot = 2.9 if big else 2.0
        return G_BLACK if u * u + v * v < dot * dot else G_WHITE
    if kind == 1:  # grey, hatched diagonally
        # Bands k pixels wide along the diagonals of the 1x pixels' middles.
        return G_GREY if (2 * (x + y) - 2 * (k - 1) + k) // (2 * k) % 3 == 0 else G_LIGHT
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
        return G_GREY if x // k in lines or y // k in lines else G_WHITE
    # kind 4: a horizontal band
    half = 2 if big else 1.5
    return G_BLACK if abs(v) < half else G_WHITE


def grey_bubble(kind, size, radius, k=1):
    """A size x size bubble at density k: k times as many pixels across, its
    outline k pixels wide."""
    side = size * k
    mask = disc_mask(side, radius * k)
    steps = [(d * j, e * j) for j in range(1, k + 1) for d, e in ((1, 0), (-1, 0), (0, 1), (0, -1))]
    out = [[G_WHITE] * side for _ in range(side)]
    for y in range(side):
        for x in range(side):
            if not mask[y][x]:
                continue
            edge = any(not (0 <= x + dx < side and 0 <= y + dy < side and mask[y + dy][x + dx])
                       for dx, dy in steps)
            out[y][x] = G_BLACK if edge else grey_pattern(kind, x, y, size, k)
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


def parse_art(text, k=1):
    """Pixel art, each pixel k x k."""
    rows = [r for r in text.strip().splitlines()]
    art = [[G_BLACK if ch == "#" else G_WHITE for ch in r for _ in range(k)] for r in rows]
    return [row for row in art for _ in range(k)]


def blit(image, ox, oy, art):
    for y, row in enumerate(art):
        for x, v in enumerate(row):
            image[oy + y][ox + x] = v


def grey_set(k=1):
    """The grey set at density k: k times the size, every area drawn afresh."""
    image = [[G_WHITE] * (WIDTH * k) for _ in range(HEIGHT * k)]
    small = parse_art(SMALL_BURST, k)
    large = parse_art(LARGE_BURST, k)
    s, g = len(small) // k, len(large) // k  # their sizes in 1x pixels
    for c in range(COLOURS):
        blit(image, (CELL * c + 1) * k, k, grey_bubble(c, 18, 9.0, k))
        blit(image, (CELL * c + (CELL - s) // 2) * k, (CELL + (CELL - s) // 2) * k, small)
        blit(image, (CELL * c + (CELL - g) // 2) * k, (2 * CELL + (CELL - g) // 2) * k, large)
        blit(image, (MINI * c + 1) * k, (MINI_Y + 1) * k, grey_bubble(c, 12, 6.0, k))
    return image


def main(argv):
    out, preview = command_line(argv, USAGE, "resources/bitmaps")
    colour = colour_set()
    grey = grey_set()
    write(os.path.join(out, "bubbleset_color.bmp"), bmp_bytes(WIDTH, HEIGHT, 24, colour))
    write(os.path.join(out, "bubbleset_gray.bmp"), bmp_bytes(WIDTH, HEIGHT, 8, grey, padded(GREY_PALETTE)))
    for k in DENSITIES:
        write(dense_path(out, k, "bubbleset_color.bmp"), bmp_bytes(WIDTH * k, HEIGHT * k, 24, colour_set(k)))
        write(dense_path(out, k, "bubbleset_gray.bmp"),
              rle8_bmp_bytes(WIDTH * k, HEIGHT * k, grey_set(k), padded(GREY_PALETTE)))
    if preview:
        grey_rgb = [[GREY_PALETTE[i] for i in row] for row in grey]
        for name, rows in (("color", colour), ("gray", grey_rgb)):
            show(preview, f"{name}_set_1x", rows)
            show(preview, f"{name}_set_6x", zoom(rows, 6))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
