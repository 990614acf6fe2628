#!/usr/bin/env bash
# Keys that come while the real program is busy, with its drawing paced as a player sees it:
# five Left presses 12 ms apart move the board cursor five cells, and Control pressed during a
# pop's pause still makes the Z after it Ctrl+Z. The board is made known first: no two
# neighbours share a colour but in two pairs, one five cells left of where the cursor shows.
#
# Usage: quick_keys_test.sh PATH-TO-PROGRAM
# Exits 77 (skipped) when Xvfb, xdotool or python3 is missing.
set -u

program=${1:?usage: quick_keys_test.sh PATH-TO-PROGRAM}
source "$(dirname "$0")/common.sh"
need_tools Xvfb xdotool python3

start_played_device globbolino-quick-keys

wait_for_score() {  # $1: "0" or "not 0"; three seconds at most
    for _ in $(seq 30); do
        if [ "$1" = 0 ]; then [ "$(score)" = 0 ] && return 0; else [ "$(score)" != 0 ] && return 0; fi
        sleep 0.1
    done
    return 1
}

# A first run deals a game and saves it.
"$program" 2>"$work/first.err" &
pid=$!
wait_for_save
kill -TERM "$pid"
wait "$pid"

# Its board, every cell kept, coloured afresh: a checkerboard of two colours, a pair of a third
# colour in the column five left of the middle (where five Lefts from the middle lead) and a
# pair of a fourth in the bottom right corner, so that the game goes on after the first pop.
python3 - "$state" <<'EOF' || fail "the saved board could not be made known"
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
columns, rows = struct.unpack_from("<2i", data, 9680)
assert columns >= 10 and rows >= 4, (columns, rows)
middle_column, middle_row = columns // 2, rows // 2
special = {(middle_column - 5, middle_row): 2, (middle_column - 5, middle_row + 1): 2,
           (columns - 2, rows - 1): 3, (columns - 1, rows - 1): 3}
for c in range(columns):
    for r in range(rows):
        offset = (c * 22 + r) * 20
        struct.pack_into("<i", data, offset, special.get((c, r), (c + r) % 2))
        struct.pack_into("<i", data, offset + 12, 1)  # present
        struct.pack_into("<i", data, offset + 16, 0)  # not selected
struct.pack_into("<i", data, 9700, 0)  # the score
open(path, "wb").write(data)
EOF

# The second run paces its drawing, as a player's does.
export GLOBBOLINO_PACING=1
"$program" 2>"$work/program.err" &
window=$(find_window)
[ -n "$window" ] || fail "no window named Globbolino appeared"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.5

xdotool key Right  # shows the cursor in the middle
sleep 0.5
xdotool key --delay 12 Left Left Left Left Left
sleep 0.5
xdotool key Return  # selects the pair under the cursor
sleep 0.5
xdotool key Return  # pops it; Control goes down during the pop's pause
sleep 0.05
xdotool keydown ctrl
wait_for_score "not 0" || { xdotool keyup ctrl; fail "five quick Lefts did not bring the cursor five cells left"; }
echo "five quick Lefts moved five cells: the pair there popped for $(score)"
sleep 0.3
xdotool key z
xdotool keyup ctrl
wait_for_score 0 || fail "Control pressed during the pop's pause was lost: Z did not undo (score $(score))"
echo "Control held through the pop's pause made Z Ctrl+Z"
echo "PASS"
