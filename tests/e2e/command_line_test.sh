#!/usr/bin/env bash
# The real program's command line and the messages about its settings: a zoom too large for
# any reading is refused with one line and the window takes the zoom that fits.
#
# Usage: command_line_test.sh PATH-TO-PROGRAM
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u

program=${1:?usage: command_line_test.sh PATH-TO-PROGRAM}
source "$(dirname "$0")/common.sh"
need_tools Xvfb xdotool

start_played_device globbolino-command-line

# 2^32 + 3 read as a 32-bit number is 3; the 1024x768 display fits a zoom of 2.
GLOBBOLINO_SCALE=4294967299 "$program" 2>"$work/scale.err" &
pid=$!
window=$(find_window)
[ -n "$window" ] || fail "no window with GLOBBOLINO_SCALE=4294967299"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 480 ] && [ "$HEIGHT" = 640 ] || fail "the window is ${WIDTH}x$HEIGHT, not the fitting 480x640"
kill -TERM "$pid"
wait "$pid"
grep -q '^globbolino: GLOBBOLINO_SCALE="4294967299" is not a whole number from 1 to 16; using the default$' \
    "$work/scale.err" || fail "no message about the zoom"
[ "$(wc -l <"$work/scale.err")" = 1 ] || fail "more than one line about the zoom"

echo "PASS"
