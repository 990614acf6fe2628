#!/usr/bin/env bash
# The program ends promptly and loses nothing, however the player leaves it: for each way of
# closing (the window's close button, Ctrl+Q, SIGTERM) and each state it is closed in (idle,
# just after a pop and its sound, with the help viewer open, with a dialog or a menu open), the
# time from the closing to the process's end is measured and printed, and the state file is
# then whole and holds the last move. The times are figures, not a test: only a program that
# lingers $limit_ms or more fails, as one waiting for a thread of SDL's did (1.5 s and more).
#
# Usage: exit_test.sh PATH-TO-PROGRAM
# Prints one line a case, "CLOSE STATE MS...". GLOBBOLINO_EXIT_LIMIT_MS sets the limit (default
# 1000). Exits 77 (skipped) when Xvfb, xdotool or python3 is missing.
set -u

program=${1:?usage: exit_test.sh PATH-TO-PROGRAM}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_tools Xvfb xdotool python3

limit_ms=${GLOBBOLINO_EXIT_LIMIT_MS:-1000}
nav_bar=26  # the main window sits below the navigation bar

start_played_device globbolino-exit
# Sounds go to a file through SDL's disk driver, which plays them at a real device's pace.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
# The help viewer: a browser that stays open until the end of the test.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "$$ $*" >> "%s/help.log"\nexec sleep 600\n' "$work" > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

now_ms() { date +%s%3N; }

tap() {  # a tap at the middle of the cell whose top left corner is $1 $2
    xdotool mousemove --window "$window" $((($1 + 10) * scale)) $((($2 + 10 + nav_bar) * scale)) click 1
}

keys() {
    local key
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.15
    done
}

# Brings the program into state $1; sets $expected_score to the score it must have saved.
enter_state() {
    case $1 in
    idle) ;;
    sound)
        read -r left top < <(a_group)
        [ -n "${left:-}" ] || fail "no group on the dealt board"
        tap "$left" "$top"
        sleep 0.3
        tap "$left" "$top"
        # The pop's frames and its collapse, and the save after them, then the close at once.
        for _ in $(seq 40); do
            [ "$(score)" != 0 ] && break
            sleep 0.025
        done
        [ "$(score)" != 0 ] || fail "the pop was not saved"
        [ -s "$work/audio.raw" ] || fail "the pop made no sound"
        ;;
    help)
        keys F1
        for _ in $(seq 30); do
            [ -s "$work/help.log" ] && break
            sleep 0.1
        done
        [ -s "$work/help.log" ] || fail "F1 opened no help"
        ;;
    dialog) keys F10 Right Return; sleep 0.3 ;;  # the statistics
    menu) keys F10; sleep 0.2 ;;
    esac
    expected_score=$(score)
}

# Closes the program the way $1 says; prints when the closing went, in milliseconds.
close_by() {
    case $1 in
    window | ctrl+q) python3 "$here/close_request.py" "$1" "$window" ;;
    sigterm) now_ms; kill -TERM "$pid" ;;
    esac
}

cases=()
for close in window ctrl+q sigterm; do
    for state_name in idle sound help dialog menu; do
        cases+=("$close $state_name")
    done
done

# One run of a case: starts the program, brings it into the state, closes it and checks what it
# left; sets $took to the milliseconds from the closing to its end.
run_case() {
    rm -rf "$home" "$work/audio.raw" "$work/help.log"
    mkdir -p "$home"
    "$program" 2>>"$work/program.err" &
    pid=$!
    window=$(find_window)
    [ -n "$window" ] || fail "no window named Globbolino appeared"
    wait_for_save
    sleep 0.3  # the first screen is up and the program waits
    enter_state "$state_name"
    kill -0 "$pid" 2>/dev/null || fail "the program ended before it was closed"
    local started status
    started=$(close_by "$close")
    wait "$pid"
    status=$?
    took=$(($(now_ms) - started))
    [ "$status" = 0 ] || fail "the program ended with $status"
    python3 "$here/check_state_file.py" "$state" || fail "the state file is not sound"
    [ "$(score)" = "$expected_score" ] || fail "the saved score is $(score), not $expected_score"
    # The help viewer's stand-in, by the process id it wrote.
    [ -s "$work/help.log" ] && kill "$(cut -d' ' -f1 "$work/help.log")" 2>/dev/null
    return 0
}

failures=0
for case in "${cases[@]}"; do
    read -r close state_name <<<"$case"
    context="($case)"
    run_case
    times=("$took")
    # A busy machine may delay one end: a case over the limit is measured twice more, and
    # judged by the middle of the three.
    if [ "$took" -gt "$limit_ms" ]; then
        run_case
        times+=("$took")
        run_case
        times+=("$took")
        took=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p)
    fi
    echo "$close $state_name ${times[*]} ms"
    if [ "$took" -gt "$limit_ms" ]; then
        echo "FAIL $context: the program took $took ms to end, more than $limit_ms"
        failures=$((failures + 1))
    fi
done
[ "$failures" = 0 ] || { keep=1; exit 1; }
echo "PASS"
