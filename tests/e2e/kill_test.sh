#!/usr/bin/env bash
# Kills the real program with SIGKILL at random moments while it is being played, again and
# again. After every kill the state file must be whole (a complete, sound save: never cut
# short, never mixed), it must be one of the states the game saved (a watcher notes each one
# as it lands), and the next start must take it up and play on.
#
# Usage: kill_test.sh PATH-TO-PROGRAM [KILLS, default 20]
# Exits 77 (skipped) when Xvfb, xdotool or python3 is missing.
set -u

program=${1:?usage: kill_test.sh PATH-TO-PROGRAM [KILLS]}
kills=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_tools Xvfb xdotool python3

make_work globbolino-kill
home="$work/home"
mkdir -p "$home/Windows"
state="$home/Windows/Globbolino.dat"
saved="$work/saved"
context="after 0 kills"  # how far the test got, for fail

# The state file must be one of the saved states: the watcher may still be reading the last one.
check_saved() {
    local current
    current=$(sha256sum "$state" | cut -d' ' -f1)
    for _ in $(seq 50); do
        grep -qx "$current" "$saved" && return 0
        sleep 0.1
    done
    return 1
}

start_display
# Paced drawing, as a player sees it: kills land in the middle of collapses too.
export GLOBBOLINO_HOME="$home" GLOBBOLINO_SCALE=1 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config"
unset GLOBBOLINO_PACING

python3 "$here/watch_saves.py" "$home/Windows" Globbolino.dat "$saved" &
helpers+=($!)
for _ in $(seq 100); do [ -s "$saved" ] && break; sleep 0.1; done
[ -s "$saved" ] || fail "the watcher of saves did not start"

RANDOM=${KILL_TEST_SEED:-4242}
for round in $(seq "$kills"); do
    "$program" 2>>"$work/program.err" &
    pid=$!
    window=$(find_window)
    [ -n "$window" ] || fail "round $round: no window (the state file left by the last kill did not start)"
    # Taps on random cells, each twice so that groups pop, with the Undo button and the Game
    # menu's New game now and then; the kill comes at a random moment among them.
    taps=$((RANDOM % 12))
    for _ in $(seq "$taps"); do
        x=$((20 + 20 * (RANDOM % 11))) y=$((60 + 20 * (RANDOM % 12)))
        case $((RANDOM % 10)) in
            0) xdotool mousemove --window "$window" 110 307 click 1 ;;  # Undo
            1) xdotool mousemove --window "$window" 20 307 click 1 mousemove --window "$window" 40 255 click 1 ;;
            *) xdotool mousemove --window "$window" "$x" "$y" click 1 click 1 ;;
        esac
        sleep "0.0$((RANDOM % 10))"
    done
    sleep "0.$((RANDOM % 5))"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    context="after $round kills"
    why=$(python3 "$here/check_state_file.py" "$state") || fail "the state file is not whole: $why"
    check_saved || fail "the state file is none of the states the game saved"
done

# The game takes the last file up and plays on: a new start shows its window and can save.
"$program" 2>>"$work/program.err" &
pid=$!
window=$(find_window)
[ -n "$window" ] || fail "no window after the last kill"
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "the last start ended with $status"
why=$(python3 "$here/check_state_file.py" "$state") || fail "the state file is not whole at the end: $why"
check_saved || fail "the state file at the end is none of the states the game saved"
echo "PASS: $kills kills, the state file whole and one of the saved states after each ($(sort -u "$saved" | grep -cv watching) states saved)"
