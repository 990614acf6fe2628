#!/usr/bin/env bash
# The real program in a real window on a virtual X display: it starts and deals a game, a
# pop clicked with the mouse raises the saved score, SIGTERM ends it like closing the window
# (exit code 0, the game saved), and a second copy on the same device tree hands over to the
# running one and ends at once.
#
# Usage: run_window_test.sh PATH-TO-PROGRAM
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u

program=${1:?usage: run_window_test.sh PATH-TO-PROGRAM}
for tool in Xvfb xdotool od; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

scale=2
state_size=13312
score_offset=9700
# Screen pixels of a cell's centre: the main window sits below the 26-pixel navigation bar,
# its cells are 20 pixels square from (10, 24).
nav_bar=26

work=$(mktemp -d "${TMPDIR:-/tmp}/globbolino-e2e.XXXXXX")
home="$work/home"
mkdir -p "$home"
state="$home/Windows/Globbolino.dat"
started=()
xvfb=

cleanup() {
    for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    # The folder stays when the test failed, for a look at the screenshot and the logs.
    [ "${keep:-0}" = 1 ] || rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for log in "$work"/*.err; do
        [ -s "$log" ] && { echo "--- $(basename "$log")"; cat "$log"; }
    done
    keep=1
    exit 1
}

# Xvfb picks a free display number itself and writes it to the descriptor it is given.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$(head -n1 "$work/display")"
echo "virtual display $DISPLAY"

export GLOBBOLINO_HOME="$home" GLOBBOLINO_SCALE=$scale GLOBBOLINO_PACING=0 SDL_AUDIODRIVER=dummy

score() { od -An -t u4 -j "$score_offset" -N 4 "$state" | tr -d ' '; }
file_size() { stat -c %s "$1" 2>/dev/null || echo 0; }

start_program() {  # $1: name of its log; sets $pid
    "$program" 2>"$work/$1.err" &
    pid=$!
    started+=("$pid")
}

# Waits up to $2 tenths of a second for process $1 to end; its exit code lands in $status.
wait_for_exit() {
    local tenths=$2
    while kill -0 "$1" 2>/dev/null && [ "$tenths" -gt 0 ]; do
        sleep 0.1
        tenths=$((tenths - 1))
    done
    if kill -0 "$1" 2>/dev/null; then
        status=running
    else
        wait "$1"
        status=$?
    fi
}

find_window() {
    timeout 10 xdotool search --sync --onlyvisible --name '^Globbolino$' 2>/dev/null | head -n1
}

click_cell() {  # $1 column, $2 row: a press at the cell's centre, in window pixels
    local x=$(((20 + 20 * $1) * scale)) y=$(((nav_bar + 34 + 20 * $2) * scale))
    xdotool mousemove --window "$window" "$x" "$y" click 1
}

# ----- the first start: a window, and a game dealt and saved -----
start_program first
first=$pid
window=$(find_window)
[ -n "$window" ] || fail "no window named Globbolino appeared"
echo "window $window"
for _ in $(seq 50); do
    [ "$(file_size "$state")" = "$state_size" ] && break
    sleep 0.1
done
[ "$(file_size "$state")" = "$state_size" ] || fail "the state file is $(file_size "$state") bytes, not $state_size"
read -r width height < <(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p; s/^HEIGHT=//p' | paste -sd' ')
[ "$width" = $((240 * scale)) ] && [ "$height" = $((320 * scale)) ] ||
    fail "the window is ${width}x$height, not the screen zoomed by $scale"
before=$(score)
[ "$before" = 0 ] || fail "a fresh game's score is $before"

# ----- a pop: the same cell clicked twice, cell after cell, until the score moves -----
after=$before
for row in $(seq 0 11); do
    for column in $(seq 0 10); do
        click_cell "$column" "$row"
        sleep 0.15
        click_cell "$column" "$row"
        for _ in $(seq 5); do
            sleep 0.1
            after=$(score)
            [ "$after" != "$before" ] && break 3
        done
    done
done
[ "$after" != "$before" ] || fail "no pop changed the saved score"
echo "a pop raised the score from $before to $after"

if command -v import >/dev/null 2>&1; then
    sleep 0.3
    if import -window root "$work/screen.png" 2>/dev/null; then
        keep=1
        echo "screenshot: $work/screen.png"
    fi
fi

# ----- SIGTERM ends the program as closing its window does -----
kill -TERM "$first"
wait_for_exit "$first" 50
[ "$status" = 0 ] || fail "after SIGTERM the program ended with $status"
[ "$(file_size "$state")" = "$state_size" ] || fail "the state file is $(file_size "$state") bytes after the end"
[ "$(score)" = "$after" ] || fail "the saved score is $(score) after the end, not $after"

# ----- a second copy on the same tree hands over to the first and ends at once -----
start_program running
running=$pid
[ -n "$(find_window)" ] || fail "the program's window did not come back"
[ "$(score)" = "$after" ] || fail "the game read back a score of $(score), not $after"
start_program second
second=$pid
wait_for_exit "$second" 50
[ "$status" = 0 ] || fail "the second copy ended with $status"
kill -0 "$running" 2>/dev/null || fail "the first copy ended when the second started"
windows=$(xdotool search --onlyvisible --name '^Globbolino$' | wc -l)
[ "$windows" = 1 ] || fail "$windows windows are open, not one"
kill -TERM "$running"
wait_for_exit "$running" 50
[ "$status" = 0 ] || fail "the first copy ended with $status"

echo "PASS"
