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
source "$(dirname "$0")/common.sh"
need_tools Xvfb xdotool

make_work globbolino-race
start_display
export GLOBBOLINO_HOME="$work/home" GLOBBOLINO_SCALE=1 SDL_AUDIODRIVER=dummy GLOBBOLINO_PACING=0 XDG_CONFIG_HOME="$work/config"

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
