#!/usr/bin/env python3
"""Draw the program's icon into resources/icons/.

globbolino.ico: three bubbles (blue on top, red and yellow below) on a
transparent background, as five images: 32 x 32 in 4, 2 and 8 bits and
16 x 16 in 4 and 2 bits. 4 bits use the 16 standard VGA colours, 2 bits the
four greys of a 2-bit display; both ring the bubbles with a dark line.
globbolino_desktop.ico: the desktop window's icon, beside the program's: the
same drawing at 64 x 64 in 32 bits with its alpha.
hicolor/SIZE/globbolino.png: the same drawing as smooth RGBA pictures for a
desktop, at 16, 24, 32, 48, 64, 128 and 256 pixels.
web/: the icons of the game's web site: icon-192.png and icon-512.png, the
drawing on a transparent background, and icon-maskable-512.png, which a phone
may cut to a circle or a rounded square: the drawing smaller, inside the
middle circle of 80 % of its width that every cut keeps, on the site's grey.

Usage: python3 tools/art/make_icons.py [--out DIR] [--preview DIR]

--out DIR writes the icons into DIR (the desktop ones into DIR/hicolor/SIZE/)
instead of resources/icons/.
--preview DIR also writes PNG pictures into DIR: each image of the icon at 8x
on the menu bar's colour and on a dark one, and the desktop icons on white and
the largest on the dark colour.
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # no cache of the shared module left in the tree
from artwork import (BAR, BODY, DARK, SHADOW, WHITE, command_line, ico_bytes, lin, nearest_index,  # noqa: E402
                     padded, palette_of, png_bytes, show, sphere_sample, to_srgb, write, zoom)

USAGE = "usage: python3 tools/art/make_icons.py [--out DIR] [--preview DIR]"

# The icon: three bubbles, blue on top, red and yellow below, on a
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
    if bpp == 32:  # the window's icon on a desktop: smooth edges, straight alpha
        rgba = desktop_icon(size)
        return None, rgba, [[0 if px[3] >= 128 else 1 for px in row] for row in rgba]
    if bpp == 8:
        rgba = render_rgba(size, icon_sample(), 6)
        solid = [[px[:3] for px in row if px[3] >= 128] for row in rgba]
        palette = padded(palette_of(solid, [(0, 0, 0)]))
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
DESKTOP_WINDOW_IMAGES = [(64, 32)]


HICOLOR_SIZES = [16, 24, 32, 48, 64, 128, 256]


def desktop_icon(size):
    # Finer sampling for the small ones, where every edge pixel shows.
    return render_rgba(size, icon_sample(), 8 if size <= 64 else 4 if size <= 128 else 3)


WEB_SIZES = [192, 512]
WEB_GREY = (48, 48, 48)  # the site's background and theme colour, #303030
MASKABLE_SCALE = 0.7  # the drawing reaches 0.556 from the middle; the cut keeps 0.4


def web_icon(size):
    return render_rgba(size, icon_sample(), 3 if size <= 256 else 2)


def maskable_icon(size):
    whole = icon_sample()

    def sample(x, y):
        return whole((x - 0.5) / MASKABLE_SCALE + 0.5, (y - 0.5) / MASKABLE_SCALE + 0.5)
    return over(render_rgba(size, sample, 2), WEB_GREY)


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
    out, preview = command_line(argv, USAGE, "resources/icons")
    images = [(size, bpp, icon_image(size, bpp)) for size, bpp in ICON_IMAGES]
    write(os.path.join(out, "globbolino.ico"), ico_bytes(images))
    window_images = [(size, bpp, icon_image(size, bpp)) for size, bpp in DESKTOP_WINDOW_IMAGES]
    write(os.path.join(out, "globbolino_desktop.ico"), ico_bytes(window_images))
    desktop = {}
    for size in HICOLOR_SIZES:
        desktop[size] = desktop_icon(size)
        write(os.path.join(out, "hicolor", str(size), "globbolino.png"), png_bytes(desktop[size]))
    web = {size: web_icon(size) for size in WEB_SIZES}
    for size in WEB_SIZES:
        write(os.path.join(out, "web", f"icon-{size}.png"), png_bytes(web[size]))
    maskable = maskable_icon(512)
    write(os.path.join(out, "web", "icon-maskable-512.png"), png_bytes(maskable))
    if preview:
        show(preview, "web_maskable_512", maskable)
        for size, bpp, (pal, pixels, mask) in images:
            if bpp == 32:  # the desktop picture of that size shows it
                continue
            for bg_name, bg in (("bar", BAR), ("dark", DARK)):
                rows = [[bg if m else pal[v] for v, m in zip(prow, mrow)] for prow, mrow in zip(pixels, mask)]
                show(preview, f"icon_{size}_{bpp}bit_on_{bg_name}_8x", zoom(rows, 8))
        for size in HICOLOR_SIZES:
            show(preview, f"desktop_{size}_on_white", over(desktop[size], WHITE))
        show(preview, "desktop_256_on_dark", over(desktop[256], DARK))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
