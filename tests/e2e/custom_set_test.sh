#!/usr/bin/env bash
# The real program under Xvfb: a player's own 100 x 74 bubble set in the documents folder is
# chosen in the options with the mouse, and the board is then drawn from it.
#
# Usage: custom_set_test.sh PATH-TO-PROGRAM
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or python3 is missing.
set -u

program=${1:?usage: custom_set_test.sh PATH-TO-PROGRAM}
source "$(dirname "$0")/common.sh"
need_tools Xvfb xdotool import convert python3

start_played_device globbolino-e2e
mkdir -p "$home/My Documents"

# The set: every picture of colour c is one flat colour of its own, easy to tell on screen.
python3 - "$home/My Documents/tiles.bmp" <<'PY'
import struct, sys
width, height = 100, 74
colours = [(255, 128, 0), (0, 160, 160), (128, 0, 255), (90, 90, 90), (200, 40, 120)]
rows = []
for y in range(height - 1, -1, -1):  # bottom-up
    row = bytearray()
    for x in range(width):
        c = x // 20 if y < 60 else x // 14
        r, g, b = colours[c] if c < 5 else (255, 255, 255)
        row += bytes((b, g, r))
    row += b"\0" * ((4 - len(row) % 4) % 4)
    rows.append(bytes(row))
pixels = b"".join(rows)
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + pixels)
PY

"$program" 2>"$work/program.err" &
window=$(find_window)
[ -n "$window" ] || fail "no window"

click() {  # a tap at a point of the handheld's screen
    xdotool mousemove --window "$window" $(($1 * scale)) $(($2 * scale)) click 1
    sleep 0.4
}
pixel() {  # the colour of a point of the handheld's screen, as r,g,b
    import -window "$window" "$work/screen.png" 2>/dev/null
    convert "$work/screen.png" -format "%[fx:int(255*p{$(($1 * scale)),$(($2 * scale))}.r)],%[fx:int(255*p{$(($1 * scale)),$(($2 * scale))}.g)],%[fx:int(255*p{$(($1 * scale)),$(($2 * scale))}.b)]" info:
}

sleep 0.5
# Game (the first button of the menu bar), then Options, the second item of its pop-up, which
# opens upwards from the bar at y 294.
click 20 307
click 40 283
# The bubble-set list of the options (dialog units 59, 110 at 7 x 14 pixels a unit pair).
click 136 227
# Its entries: 彩色, 灰度, then the player's set, one row of 18 pixels each below the list.
click 136 281
# The navigation bar's ok.
click 223 13
sleep 0.5

# The top-left cell at (10, 24) of the board, below the 26-pixel navigation bar: the colour of
# its bubble in the player's set.
colour=$(od -An -t d4 -j 0 -N 4 "$home/Windows/Globbolino.dat" | tr -d ' ')
expected=$(echo "255,128,0 0,160,160 128,0,255 90,90,90 200,40,120" | cut -d' ' -f$((colour + 1)))
shown=$(pixel 20 60)
[ "$shown" = "$expected" ] || { keep=1; fail "the top-left bubble shows $shown, not $expected of the player's set (screen: $work/screen.png)"; }
index=$(od -An -t d4 -j $((12096 + 32)) -N 4 "$home/Windows/Globbolino.dat" | tr -d ' ')
[ "$index" = 2 ] || fail "the saved bubble set index is $index, not 2"
echo "PASS: the board is drawn from the player's own set"
