#!/usr/bin/env python3
"""Checks a state file the way the game would trust it: 13312 bytes of five whole blocks.

A file cut short, or one whose blocks come from different saves in a way the records cannot
hold, fails. Prints what is wrong and exits 1; exits 0 for a sound file.
Usage: check_state_file.py FILE
"""
import struct
import sys

data = open(sys.argv[1], "rb").read()
problems = []
if len(data) != 13312:
    problems.append(f"{len(data)} bytes, not 13312")
else:
    words = lambda offset, count: struct.unpack_from(f"<{count}i", data, offset)
    columns, rows, style, cell_size, color_count = words(9680, 5)
    score_slot, in_progress = words(11972 + 4, 2)
    reserved24, = words(11972 + 24, 1)
    version, = words(11972 + 56, 1)
    if version != 120 or reserved24 != 1:
        problems.append(f"version {version}, reserved word {reserved24}")
    if not (1 <= columns <= 22 and 1 <= rows <= 22 and 0 <= style <= 3 and cell_size == 20 and color_count == 5):
        problems.append(f"game record {columns}x{rows} style {style} cell {cell_size} colours {color_count}")
    else:
        for c in range(22):
            for r in range(22):
                color, _, _, present, _ = words((c * 22 + r) * 20, 5)
                inside = c < columns and r < rows
                if inside and (color < -1 or color > 4 or (present != 0) != (color != -1)):
                    problems.append(f"cell {c},{r}: colour {color} present {present}")
                if not inside and (color != -1 or present != 0):
                    problems.append(f"cell {c},{r} outside the grid holds colour {color}")
    if in_progress not in (0, 1) or score_slot != 0:
        problems.append(f"status: in progress {in_progress}, score slot {score_slot}")
if problems:
    print("; ".join(problems[:5]))
    sys.exit(1)
