# What the tests of the real program share, sourced by each of them after `set -u`:
#
#   need_tools Xvfb xdotool ...   skips the test (exit 77) when one of the tools is missing
#   make_work NAME                 $work, a folder of the test's own; removed at the end
#                                  unless the test failed or set keep=1
#   start_display                  a virtual X display of the test's own in $DISPLAY
#                                  ($screen_size, 1024x768 unless set)
#   start_played_device NAME       make_work NAME and start_display, a device tree in
#                                  $home (the state file $state) and the program set for a
#                                  test: zoom $scale (2), no pacing, no sound
#   score, file_size FILE          the saved score; a file's size (0 when it is missing)
#   wait_for_save                  waits (5 s at most) for the program's first save, a state
#                                  file of its whole size; fails saying what is there instead
#   a_group                        prints "LEFT TOP", in the main window, of the top left cell
#                                  of a group of two or more on the saved board (nothing if none)
#   find_window                    prints the program's window once it shows (10 s at most)
#   fail MESSAGE                   prints the message (after $context when set) and the
#                                  test's logs, $work/*.err, keeps $work and ends the test
#
# At the end every process the test left running in the background is ended: those listed in
# $helpers (the display, watchers) with SIGTERM, the programs under test with SIGKILL.

helpers=()
work=

# The program speaks Chinese, as the tests' taps and pictures expect, whatever the machine's locale.
export GLOBBOLINO_LANGUAGE=zh-CN

need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

make_work() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
}

cleanup() {
    local pid
    for pid in $(jobs -p); do
        if [[ " ${helpers[*]} " == *" $pid "* ]]; then kill "$pid"; else kill -KILL "$pid"; fi 2>/dev/null
    done
    wait 2>/dev/null
    [ "${keep:-0}" = 1 ] || [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL${context:+ $context}: $*"
    local log
    for log in "$work"/*.err; do
        [ -s "$log" ] && { echo "--- $(basename "$log")"; cat "$log"; }
    done
    keep=1
    exit 1
}

# Xvfb picks a free display number itself and writes it to the descriptor it is given.
start_display() {
    Xvfb -displayfd 3 -screen 0 "${screen_size:-1024x768}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    local xvfb=$!
    helpers+=("$xvfb")
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
    export DISPLAY=":$(head -n1 "$work/display")"
}

# The state file's size, and where the score of the game in progress is in it.
state_size=13312
score_offset=9700

start_played_device() {
    make_work "$1"
    home="$work/home"
    mkdir -p "$home"
    state="$home/Windows/Globbolino.dat"
    start_display
    scale=${scale:-2}
    export GLOBBOLINO_HOME="$home" GLOBBOLINO_SCALE=$scale GLOBBOLINO_PACING=0 SDL_AUDIODRIVER=dummy
    # The window's remembered place is the test's own.
    export XDG_CONFIG_HOME="$work/config"
}

score() { od -An -t u4 -j "$score_offset" -N 4 "$state" | tr -d ' '; }
file_size() { stat -c %s "$1" 2>/dev/null || echo 0; }

# The saved board, a line a cell of the grid column by column: "COLUMN ROW COLOUR LEFT TOP",
# the colour -1 where no bubble is. The file holds 22 x 22 cells column by column, each five
# 32-bit words (colour, left, top, present, selected), then the grid's columns and rows.
cells() {
    od -An -v -t d4 -N 9688 "$state" | tr -s ' ' '\n' | grep -v '^$' | awk '
        { w[NR - 1] = $1 }
        END {
            for (c = 0; c < w[2420]; c++) for (r = 0; r < w[2421]; r++) {
                i = (c * 22 + r) * 5
                print c, r, (w[i + 3] ? w[i] : -1), w[i + 1], w[i + 2]
            }
        }'
}

first_group=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools/screens" && pwd)/first_group.py

wait_for_save() {
    for _ in $(seq 50); do
        [ "$(file_size "$state")" = "$state_size" ] && return 0
        sleep 0.1
    done
    fail "no game was saved: the state file is $(file_size "$state") bytes, not $state_size"
}

a_group() { python3 "$first_group" "$state"; }

find_window() {
    timeout 10 xdotool search --sync --onlyvisible --name '^Globbolino$' 2>/dev/null | head -n1
}
