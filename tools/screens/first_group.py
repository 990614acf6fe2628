#!/usr/bin/env python3
"""Prints "LEFT TOP", in the main window, of the top left cell of a group of two or more on the
board of a saved state file, or nothing when the board has no group.

Usage: first_group.py STATE-FILE
"""
import struct
import sys

data = open(sys.argv[1], "rb").read()
columns, rows = struct.unpack_from("<2i", data, 9680)


def cell(c, r):
    return struct.unpack_from("<5i", data, (c * 22 + r) * 20)


for c in range(columns):
    for r in range(rows):
        color, left, top, present, _ = cell(c, r)
        if present and any(0 <= c + dc < columns and 0 <= r + dr < rows and cell(c + dc, r + dr)[3] and
                           cell(c + dc, r + dr)[0] == color for dc, dr in ((1, 0), (0, 1))):
            print(left, top)
            sys.exit(0)
