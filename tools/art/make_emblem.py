#!/usr/bin/env python3
"""Draw the emblem of the About dialog into resources/bitmaps/about.bmp.

about.bmp, 103 x 103, 8-bit: the five bubbles stacked three and two on a pale
disc inside a glossy blue ring, white outside the circle; supersampled in
linear light, then reduced to a palette of 256 colours, white first.

Usage: python3 tools/art/make_emblem.py [--out DIR] [--preview DIR]

It is also drawn afresh at 2, 3 and 4 times the size, into 2x/, 3x/ and 4x/
beside it, each with a palette of its own and encoded RLE8.

--out DIR writes about.bmp into DIR instead of resources/bitmaps/.
--preview DIR also writes the emblem at 1x and 4x as PNG pictures into DIR.
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # no cache of the shared module left in the tree
from artwork import (BODY, DENSITIES, LIGHT, LIN_WHITE, SHADOW, WHITE, bmp_bytes, command_line,  # noqa: E402
                     dense_path, dense_samples, indexed, lin, mix, padded, palette_of, render_supersampled,
                     rle8_bmp_bytes, scaled, show, smoothstep, sphere_sample, write, zoom)

USAGE = "usage: python3 tools/art/make_emblem.py [--out DIR] [--preview DIR]"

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


def about_picture(k=1):
    """The emblem at density k, k times the size."""
    side = ABOUT_SIZE * k
    image = [[WHITE] * side for _ in range(side)]
    render_supersampled(image, 0, 0, side, side, scaled(about_sample(), k), n=6 if k == 1 else dense_samples(6, k))
    return image


def eight_bits(about, rle=False):
    """The emblem as an 8-bit BMP file (encoded RLE8 if rle), and its indices
    and palette."""
    palette = palette_of(about, [WHITE])
    indices = indexed(about, palette)
    side = len(about)
    if rle:
        return rle8_bmp_bytes(side, side, indices, padded(palette)), indices, palette
    return bmp_bytes(side, side, 8, indices, padded(palette)), indices, palette


def main(argv):
    out, preview = command_line(argv, USAGE, "resources/bitmaps")
    about = about_picture()
    data, indices, palette = eight_bits(about)
    write(os.path.join(out, "about.bmp"), data)
    for k in DENSITIES:
        write(dense_path(out, k, "about.bmp"), eight_bits(about_picture(k), rle=True)[0])
    if preview:
        shown = [[palette[i] for i in row] for row in indices]
        show(preview, "about_1x", shown)
        show(preview, "about_4x", zoom(shown, 4))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
