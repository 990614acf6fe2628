#!/usr/bin/env python3
"""Draw the game's two bubble sets into resources/bitmaps/.

A bubble set is a 100 x 74 picture read as areas, colour index c = 0..4:

    bubble of colour c        x 20c, y  0, 20 x 20
    small pop frame           x 20c, y 20, 20 x 20   (groups of up to nine)
    large pop frame           x 20c, y 40, 20 x 20   (groups of ten or more)
    mini bubble (feed strip)  x 14c, y 60, 14 x 14
    unused                    x 70..99, y 60..73, white

Every area is copied as a plain rectangle onto the white board, so every
background is white.

bubbleset_color.bmp is 24-bit: shaded glossy spheres (blue, magenta, green,
red, yellow), bursts of eight short rays, the large one on a soft glow of its
colour, drawn with 8 x 8 supersampling in linear light.
bubbleset_gray.bmp is 8-bit with a palette whose first four entries are
white, black, grey and light grey; no pixel uses any other entry. Its five
bubbles differ by pattern and are drawn pixel by pixel, without smoothing.

The tool is deterministic: running it twice gives byte-identical files.

Usage: python3 tools/make_bitmaps.py [--out DIR] [--preview DIR]

--out DIR writes the two sets there instead of resources/bitmaps/.
--preview DIR also writes PNG previews: each set at 1x and 6x, and a mock
board of each set (cells, a popped group with small frames, one with large
frames, and a strip of feed minis) at 1x and 3x.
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
# The mock board for the previews.

BOARD_W, BOARD_H = 240, 268
SCREEN_H = 320
GRID_X, GRID_Y = 10, 24
COLS, ROWS = 11, 12

# Two popped groups: one small (frames from row 20), one large (row 40).
SMALL_GROUP = [(1, 2), (2, 2), (3, 2), (2, 3), (2, 4)]
LARGE_GROUP = [(6, 7), (7, 7), (8, 7), (9, 7), (6, 8), (7, 8), (8, 8),
               (7, 9), (8, 9), (9, 9), (7, 10)]


def mock_board(rgb_set):
    """A 240 x 320 screen drawn from a set: the 240 x 268 board area with an
    11 x 12 grid of cells at (10, 24) holding the two popped groups, and below
    it a strip of feed minis. The cells come from a fixed seed."""
    seed = 20240613

    def rand(n):
        nonlocal seed
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        return (seed >> 16) % n

    screen = [[WHITE] * BOARD_W for _ in range(SCREEN_H)]

    def copy(dx, dy, sx, sy, w, h):
        for y in range(h):
            screen[dy + y][dx:dx + w] = rgb_set[sy + y][sx:sx + w]

    cells = [[rand(COLOURS) for _ in range(COLS)] for _ in range(ROWS)]
    for col, row in SMALL_GROUP:
        cells[row][col] = 1
    for col, row in LARGE_GROUP:
        cells[row][col] = 4
    for row in range(ROWS):
        for col in range(COLS):
            frame = 1 if (col, row) in SMALL_GROUP else 2 if (col, row) in LARGE_GROUP else 0
            copy(GRID_X + col * CELL, GRID_Y + row * CELL, cells[row][col] * CELL, frame * CELL,
                 CELL, CELL)
    # A thin grey line marks where the board area ends.
    for x in range(BOARD_W):
        screen[BOARD_H][x] = (160, 160, 160)
    # The feed strip: a row of minis.
    for i in range(16):
        copy(8 + i * MINI, BOARD_H + 12, rand(COLOURS) * MINI, MINI_Y, MINI, MINI)
    return screen


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "resources", "bitmaps")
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

    colour = colour_set()
    grey = grey_set()
    os.makedirs(out, exist_ok=True)
    palette = GREY_PALETTE + [(0, 0, 0)] * (256 - len(GREY_PALETTE))
    files = {
        "bubbleset_color.bmp": bmp_bytes(WIDTH, HEIGHT, 24, colour),
        "bubbleset_gray.bmp": bmp_bytes(WIDTH, HEIGHT, 8, grey, palette),
    }
    for name, data in files.items():
        path = os.path.join(out, name)
        with open(path, "wb") as f:
            f.write(data)
        print(f"{os.path.normpath(path)}: {len(data)} bytes")

    if preview:
        os.makedirs(preview, exist_ok=True)
        grey_rgb = [[GREY_PALETTE[i] for i in row] for row in grey]
        for name, rows in (("color", colour), ("gray", grey_rgb)):
            board = mock_board(rows)
            for suffix, img in (("set_1x", rows), ("set_6x", zoom(rows, 6)),
                                ("board_1x", board), ("board_3x", zoom(board, 3))):
                path = os.path.join(preview, f"{name}_{suffix}.png")
                with open(path, "wb") as f:
                    f.write(png_bytes(img))
                print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
