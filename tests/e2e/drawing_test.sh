#!/usr/bin/env bash
# Crisp and pixels in the real program at zoom 3: pixels shows each of the handheld's pixels as
# a 3 x 3 block; F9 turns to crisp, finer than the blocks, the same picture as a run that starts
# crisp; the choice is remembered for the next start and GLOBBOLINO_DRAWING overrides it for a
# run (a wrong value is told in one line); and in crisp a tap pops the group it lands on.
#
# Usage: drawing_test.sh PATH-TO-PROGRAM
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or python3 is missing.
set -u

program=${1:?usage: drawing_test.sh PATH-TO-PROGRAM}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_tools Xvfb xdotool import convert python3

scale=3
screen_size=1024x1100 start_played_device globbolino-drawing
nav_bar=26
settings="$XDG_CONFIG_HOME/globbolino/window"

# Starts the program, waits for its window and its first save.
start() {
    "$program" > "$work/game.out" 2>> "$work/game.err" &
    game=$!
    window=$(find_window)
    [ -n "$window" ] || fail "no window"
    wait_for_save
    sleep 0.8
}

stop() {
    python3 "$here/close_request.py" window "$window" > /dev/null
    wait "$game" || fail "the program ended with $?"
}

key() { xdotool key --window "$window" "$1"; sleep 0.8; }

shot() { import -window "$window" "$work/$1.png" || fail "no screenshot $1"; }

# How many 3 x 3 blocks of the screen in the picture are not of one colour.
finer_blocks() {
    convert "$work/$1.png" ppm:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    end = at
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[at:end]); at = end
width, height = int(fields[1]), int(fields[2])
pixels = data[at + 1:]
row = 3 * width
finer = 0
for y in range(0, height - 2, 3):
    for x in range(0, width - 2, 3):
        first = pixels[y * row + 3 * x:y * row + 3 * x + 3]
        if any(pixels[(y + dy) * row + 3 * (x + dx):(y + dy) * row + 3 * (x + dx) + 3] != first
               for dy in range(3) for dx in range(3)):
            finer += 1
print(finer)'
}

# How many bubbles the saved board holds, and how many are in the group of the cell at LEFT TOP.
bubbles_and_group() {
    python3 - "$state" "$1" "$2" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
columns, rows = struct.unpack_from("<2i", data, 9680)
cell = lambda c, r: struct.unpack_from("<5i", data, (c * 22 + r) * 20)
present = {(c, r): cell(c, r)[0] for c in range(columns) for r in range(rows) if cell(c, r)[3]}
start = [k for k in present if cell(*k)[1:3] == (int(sys.argv[2]), int(sys.argv[3]))]
group, todo = set(start), list(start)
while todo:
    c, r = todo.pop()
    for n in ((c + 1, r), (c - 1, r), (c, r + 1), (c, r - 1)):
        if n in present and n not in group and present[n] == present[(c, r)]:
            group.add(n)
            todo.append(n)
print(len(present), len(group))
PY
}

context="pixels, the default"
start
shot pixels
[ "$(finer_blocks pixels)" = 0 ] || fail "the picture is not made of 3 x 3 blocks"
key F9
shot toggled
[ "$(finer_blocks toggled)" -gt 50 ] || fail "F9 gave no detail finer than the blocks ($(finer_blocks toggled))"
stop
grep -qx "drawing=crisp" "$settings" || fail "crisp is not remembered: $(cat "$settings")"

context="crisp, remembered"
start
shot crisp
pixels_of() { convert "$work/$1.png" rgb:-; }
cmp -s <(pixels_of crisp) <(pixels_of toggled) || fail "a run started crisp shows another picture than F9 made"
read -r cell_left cell_top < <(a_group)
[ -n "$cell_left" ] || fail "no group on the board"
read -r bubbles group < <(bubbles_and_group "$cell_left" "$cell_top")
for _ in 1 2; do  # select, then pop
    xdotool mousemove --window "$window" $(((cell_left + 8) * scale)) $(((cell_top + 8 + nav_bar) * scale)) click 1
    sleep 0.8
done
# A desktop may give the window less than the screen at zoom 1 (a tiling window manager, a
# compositor): the picture is cut to the window, and the program goes on.
xdotool windowsize "$window" 200 150
sleep 0.8
kill -0 "$game" 2>/dev/null || fail "the program ended in a window smaller than its screen"
stop
read -r left_over _ < <(bubbles_and_group "$cell_left" "$cell_top")
[ "$left_over" = $((bubbles - group)) ] ||
    fail "not the tapped group of $group popped: $bubbles bubbles before, $left_over after"

context="GLOBBOLINO_DRAWING=pixels over crisp remembered"
GLOBBOLINO_DRAWING=pixels start
shot pixels-for-run
[ "$(finer_blocks pixels-for-run)" = 0 ] || fail "not the handheld's pixels"
stop
grep -qx "drawing=crisp" "$settings" || fail "the run's choice was remembered: $(cat "$settings")"
grep -q "GLOBBOLINO" "$work/game.err" && fail "a message about the settings: $(cat "$work/game.err")"
context="GLOBBOLINO_DRAWING=sharp"
: > "$work/game.err"
GLOBBOLINO_DRAWING=sharp start
shot sharp
[ "$(finer_blocks sharp)" -gt 50 ] || fail "a wrong value did not leave crisp, as remembered"
stop
[ "$(cat "$work/game.err")" = 'globbolino: GLOBBOLINO_DRAWING="sharp" is not crisp or pixels; using the default' ] ||
    fail "not the one line about the value: $(cat "$work/game.err")"
echo "PASS: pixels and crisp, F9, remembered, GLOBBOLINO_DRAWING, taps in crisp"
