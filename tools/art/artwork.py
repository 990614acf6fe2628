"""What the picture-making scripts share: colour in linear light, the look of
a bubble, drawing with supersampling, palettes of at most 256 colours, the
BMP, ICO and PNG files, and the command line every script takes.

Not run by itself. The scripts that import it, each for one product:

    tools/art/make_bubble_sets.py         the colour and the grey bubble set
    tools/art/make_emblem.py              the About emblem
    tools/art/make_icons.py               the program's icon and its desktop icons
    device/resources/make_pictures.py the device's standard button pictures

Each takes [--out DIR] [--preview DIR]: --out writes its files into DIR
instead of their folder in the tree, --preview also writes PNG pictures for
looking at into DIR. All of them are deterministic: running one twice gives
byte-identical files, which tools/art/check_artwork.py holds them to.

Every picture the game loads as a bitmap is also drawn afresh at 2, 3 and 4
times its size (DENSITIES), for screens with that many pixels to each of the
handheld's; such a file goes into the folder named for its density beside the
1x one (dense_path: 2x/, 3x/, 4x/), under the same name.
"""

import math
import os
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

WHITE = (255, 255, 255)
# Backgrounds for the previews: the menu bar's colour and a dark one.
BAR = (232, 236, 244)
DARK = (40, 40, 48)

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
    """Colour a towards colour b by t (0 = a, 1 = b)."""
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def smoothstep(e0, e1, x):
    t = (x - e0) / (e1 - e0)
    t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
    return t * t * (3.0 - 2.0 * t)


LIN_WHITE = lin(WHITE)

# The densities the pictures are drawn at besides the handheld's own.
DENSITIES = (2, 3, 4)


def dense_path(out, k, name):
    """Where the picture called name, drawn at density k, goes below out."""
    return os.path.join(out, f"{k}x", name)


def dense_samples(n, k):
    """The samples across a pixel at density k for a picture supersampled n
    times at 1x: about as many to each handheld pixel, and at least two."""
    return max(2, n // k)

# ---------------------------------------------------------------------------
# The look of a bubble, the same in the set, the emblem and the icon.

# The five bubble colours (blue, magenta, green, red, yellow): the lit body and
# the tone of its shadowed side.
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

# The light comes from the top left, in front.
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
    dim = 1.0 - 0.4 * rim
    col = (col[0] * dim, col[1] * dim, col[2] * dim)
    # Gloss: a soft bright spot top left inside a broader sheen.
    du, dv = u + 0.36, v + 0.40
    spot = 1.0 - smoothstep(0.05, 0.34, math.sqrt(du * du + dv * dv))
    sheen = max(ndl, 0.0) ** 8
    return mix(col, LIN_WHITE, min(0.92 * spot + 0.25 * sheen, 1.0))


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


def scaled(sample, k):
    """sample(x, y), whose (x, y) count 1x pixels, for an area drawn k times
    as large."""
    return lambda x, y: sample(x / k, y / k)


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


def padded(palette, size=256):
    """The palette filled up with black to size entries."""
    return palette + [(0, 0, 0)] * (size - len(palette))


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


def rle8_rows(rows):
    """Rows of palette indices (top-down) as the RLE8 encoding, bottom-up:
    runs of three or more of one index, stretches of three or more others as
    they are (padded to whole words), single ones and pairs as runs of one,
    the end of each line, and the end of the picture after the last."""
    out = bytearray()
    for y, row in enumerate(reversed(rows)):
        i, n = 0, len(row)
        while i < n:
            j = i
            while j < n and j - i < 255 and row[j] == row[i]:
                j += 1
            if j - i >= 3:
                out += bytes((j - i, row[i]))
                i = j
                continue
            k = i  # a stretch up to where a run of three starts
            while k < n and k - i < 255 and not (k + 2 < n and row[k] == row[k + 1] == row[k + 2]):
                k += 1
            stretch = row[i:k]
            if len(stretch) < 3:
                for v in stretch:
                    out += bytes((1, v))
            else:
                out += bytes((0, len(stretch))) + bytes(stretch) + b"\0" * (len(stretch) % 2)
            i = k
        out += b"\0\1" if y == len(rows) - 1 else b"\0\0"
    return bytes(out)


def rle8_bmp_bytes(width, height, rows, palette):
    """An 8-bit BMP file of rows of palette indices (top-down), encoded RLE8:
    a fraction of the size for pictures of large even areas."""
    pixels = rle8_rows(rows)
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(pixels), 2835, 2835, len(palette), 0)
    return header + info + pal + pixels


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


def ico_bytes(images):
    """An icon file of (size, bpp, (palette, rows of indices, rows of mask
    bits: 1 transparent)) images (for 32 bits no palette and rows of sRGBA): the directory, an entry per image, then each
    image as a DIB: info header of twice the height, 2^bpp palette entries,
    the colour pixels and the 1-bit mask."""
    blobs = []
    for size, bpp, (palette, pixels, mask) in images:
        if bpp == 32:  # no palette: each pixel blue, green, red and alpha
            xor = b"".join(bytes(c for r, g, b, a in row for c in (b, g, r, a)) for row in reversed(pixels))
            pal = b""
        else:
            xor = pack_rows(pixels, bpp)
            pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette[:1 << bpp])
            pal += b"\0" * (4 * (1 << bpp) - len(pal))
        and_mask = pack_rows(mask, 1)
        info = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bpp, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
        blobs.append((size, bpp, info + pal + xor + and_mask))
    head = struct.pack("<HHH", 0, 1, len(blobs))
    offset = len(head) + 16 * len(blobs)
    entries = b""
    for size, bpp, blob in blobs:
        colours = 1 << bpp if bpp < 8 else 0
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bpp, len(blob), offset)
        offset += len(blob)
    return head + entries + b"".join(blob for _, _, blob in blobs)


def png_bytes(rows):
    """rows of sRGB tuples, or of straight-alpha sRGBA tuples."""
    height, width = len(rows), len(rows[0])
    colour_type = 6 if len(rows[0][0]) == 4 else 2
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw += bytes(px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(f"{os.path.normpath(path)}: {len(data)} bytes")


# ---------------------------------------------------------------------------
# The command line and the previews.


def command_line(argv, usage, folder):
    """(out, preview) from [--out DIR] [--preview DIR]: out is folder, a path
    in the tree, without --out; preview is None without --preview."""
    out, preview = os.path.join(ROOT, folder), None
    args = argv[1:]
    while args:
        a = args.pop(0)
        if a == "--out" and args:
            out = args.pop(0)
        elif a == "--preview" and args:
            preview = args.pop(0)
        else:
            print(usage, file=sys.stderr)
            sys.exit(2)
    if preview:
        os.makedirs(preview, exist_ok=True)
    return out, preview


def show(preview, name, rows):
    """A preview of rows of sRGB tuples as preview/name.png."""
    path = os.path.join(preview, name + ".png")
    with open(path, "wb") as f:
        f.write(png_bytes(rows))
    print(path)


def zoom(rows, k):
    out = []
    for row in rows:
        wide = [px for px in row for _ in range(k)]
        out.extend(list(wide) for _ in range(k))
    return out
