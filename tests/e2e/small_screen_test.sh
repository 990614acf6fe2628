#!/usr/bin/env bash
# Never off the screen: on an 800 x 600 desktop with openbox, a GLOBBOLINO_SCALE too large for it
# is lowered with a one-line note, and neither that window nor one of a remembered size larger
# than the desktop opens beyond its edges.
#
# Usage: small_screen_test.sh PATH-TO-PROGRAM
# Exits 77 (skipped) when Xvfb, xdotool, openbox or python3 is missing.
set -u

program=${1:?usage: small_screen_test.sh PATH-TO-PROGRAM}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_tools Xvfb xdotool openbox python3

screen_size=800x600 start_played_device globbolino-small
openbox > "$work/openbox.err" 2>&1 &
helpers+=($!)
sleep 0.5

# Opens the program, checks that its window lies on the screen whole, and closes it.
expect_on_screen() {
    "$program" > "$work/game.out" 2> "$work/game.err" &
    local game=$! window
    window=$(find_window)
    [ -n "$window" ] || fail "no window"
    sleep 0.5
    read -r x y w h < <(xdotool getwindowgeometry --shell "$window" | tr '\n' ' ' |
        sed -E 's/.*X=(-?[0-9]+) Y=(-?[0-9]+) WIDTH=([0-9]+) HEIGHT=([0-9]+).*/\1 \2 \3 \4/')
    [ "$x" -ge 0 ] && [ "$y" -gt 0 ] && [ $((x + w)) -le 800 ] && [ $((y + h)) -le 600 ] ||
        fail "the window lies at $x,$y, $w x $h, beyond the 800 x 600 screen"
    python3 "$here/close_request.py" window "$window" > /dev/null
    wait "$game" || fail "the program ended with $?"
}

context="GLOBBOLINO_SCALE=3"
GLOBBOLINO_SCALE=3 expect_on_screen
[ "$(wc -l < "$work/game.err")" = 1 ] && grep -q "GLOBBOLINO_SCALE=3 does not fit" "$work/game.err" ||
    fail "the note was not one line: $(cat "$work/game.err")"

context="a remembered size"
unset GLOBBOLINO_SCALE
mkdir -p "$XDG_CONFIG_HOME/globbolino"
printf 'x=0\ny=0\nwidth=960\nheight=1280\n' > "$XDG_CONFIG_HOME/globbolino/window"
expect_on_screen
[ ! -s "$work/game.err" ] || fail "a remembered size gave a note: $(cat "$work/game.err")"
echo "PASS: a zoom too large is lowered with a note, and no window opens beyond the screen"
