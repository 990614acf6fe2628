#!/usr/bin/env bash
# The real program played by keys on a virtual X display: the arrows bring the board cursor
# (which shows in the middle of the grid) onto a group, Return selects it and pops it, and the
# score is saved; Ctrl+Z takes the pop back, and the saved board and score are the dealt ones.
#
# Usage: board_keys_test.sh PATH-TO-PROGRAM
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u

program=${1:?usage: board_keys_test.sh PATH-TO-PROGRAM}
source "$(dirname "$0")/common.sh"
need_tools Xvfb xdotool od

start_played_device globbolino-board-keys-e2e
board() { od -An -v -t d4 -N 9680 "$state"; }

# Waits up to three seconds for the saved score to be $1.
wait_for_score() {
    for _ in $(seq 30); do
        [ "$(score)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# The first cell, column by column, with a neighbour of its colour below or to its right, as
# "COLUMN ROW", then the grid's columns and rows.
first_move() {
    cells | awk '
        { color[$1, $2] = $3; columns = $1 + 1; if ($2 >= rows) rows = $2 + 1 }
        END {
            for (c = 0; c < columns; c++) for (r = 0; r < rows; r++) {
                if (color[c, r] < 0) continue
                if ((r + 1 < rows && color[c, r + 1] == color[c, r]) || (c + 1 < columns && color[c + 1, r] == color[c, r])) {
                    print c, r, columns, rows
                    exit
                }
            }
        }'
}

# Waits up to three seconds for the saved score to leave 0.
wait_for_a_score() {
    for _ in $(seq 30); do
        [ "$(score)" != 0 ] && return 0
        sleep 0.1
    done
    return 1
}

# $2 presses of key $1, or none.
press() {
    local i
    for ((i = 0; i < $2; i++)); do xdotool key "$1"; done
}

"$program" 2>"$work/program.err" &
window=$(find_window)
[ -n "$window" ] || fail "no window named Globbolino appeared"
wait_for_save
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
dealt=$(board)

# ----- a pop by keys -----
read -r column row columns rows < <(first_move)
[ -n "$column" ] || fail "no move on the dealt board"
xdotool key Right  # shows the cursor in the middle
dx=$((column - columns / 2)) dy=$((row - rows / 2))
if [ "$dx" -lt 0 ]; then press Left $((-dx)); else press Right "$dx"; fi
if [ "$dy" -lt 0 ]; then press Up $((-dy)); else press Down "$dy"; fi
xdotool key Return
sleep 0.3
xdotool key space
wait_for_a_score || fail "keys on the group at $column,$row saved no score"
[ "$(board)" != "$dealt" ] || fail "the saved board is the dealt one after the pop"
echo "a pop by keys at $column,$row scored $(score)"
if command -v import >/dev/null 2>&1 && import -window root "$work/popped.png" 2>/dev/null; then
    keep=1
    echo "screenshot: $work/popped.png"
fi

# ----- Ctrl+Z takes it back -----
xdotool key ctrl+z
wait_for_score 0 || fail "after Ctrl+Z the saved score is $(score)"
[ "$(board)" = "$dealt" ] || fail "after Ctrl+Z the saved board is not the dealt one"
echo "Ctrl+Z took it back"

rm -rf "$home"  # only the screenshot stays
echo "PASS"
