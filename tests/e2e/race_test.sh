#!/usr/bin/env bash
# Copies of the real program started at the same moment on one device tree: exactly one runs
# on with a window, every other one ends at once with 0, so two copies never write the state
# file.
#
# Usage: race_test.sh PATH-TO-PROGRAM [COPIES, default 6] [ROUNDS, default 3]
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u

program=${1:?usage: race_test.sh PATH-TO-PROGRAM [COPIES] [ROUNDS]}
copies=${2:-6}
rounds=${3:-3}
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/globbolino-race.XXXXXX")
pids=()
xvfb=
cleanup() {
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
export GLOBBOLINO_HOME="$work/home" GLOBBOLINO_SCALE=1 SDL_AUDIODRIVER=dummy GLOBBOLINO_PACING=0

for round in $(seq "$rounds"); do
    pids=()
    for _ in $(seq "$copies"); do
        "$program" 2>/dev/null &
        pids+=($!)
    done
    sleep 2
    running=()
    for pid in "${pids[@]}"; do
        if kill -0 "$pid" 2>/dev/null; then
            running+=("$pid")
        else
            wait "$pid"
            status=$?
            [ "$status" = 0 ] || fail "round $round: a later copy ended with $status"
        fi
    done
    [ "${#running[@]}" = 1 ] || fail "round $round: ${#running[@]} copies run at once"
    windows=$(xdotool search --onlyvisible --name '^Globbolino$' 2>/dev/null | wc -l)
    [ "$windows" = 1 ] || fail "round $round: $windows windows are open"
    kill -TERM "${running[0]}"
    wait "${running[0]}"
done
echo "PASS: $rounds rounds of $copies copies started at once, one ran each time"
