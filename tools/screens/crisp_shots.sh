#!/usr/bin/env bash
# Screenshots of the desktop window at zoom 4 drawn crisp, in English and Chinese, and drawn in
# pixels in English beside them: the board, a selection with its score bubble, Options and
# Statistics, into docs/screenshots/crisp/ as DRAWING-LANGUAGE-WHAT.png. The built program runs
# under an Xvfb of its own on a device tree of its own for each set.
#
# Usage: tools/screens/crisp_shots.sh [OUT]   (default: docs/screenshots/crisp)
# Needs Xvfb, xdotool, ImageMagick's import and python3 (tools/deps.sh test).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-docs/screenshots/crisp}
for tool in Xvfb xdotool import python3; do
    command -v "$tool" >/dev/null || { echo "crisp_shots: $tool is missing (bash tools/deps.sh test)" >&2; exit 1; }
done
cmake -S . -B build >/dev/null
cmake --build build -j 4 --target globbolino >/dev/null
mkdir -p "$out"
work=$(mktemp -d)
xvfb=
program=
finish() {
    [ -n "$program" ] && kill "$program" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT

zoom=4
bar=26  # the navigation bar above the main window, in handheld pixels

# "LEFT TOP" of the top left cell of a group of two or more on the saved board.
a_group() { python3 tools/screens/first_group.py "$1"; }

shoot() {  # DRAWING LANGUAGE
    local drawing=$1 language=$2 tag home state window
    tag=$(echo "$language" | tr 'A-Z' 'a-z')
    home="$work/$drawing-$tag"
    state="$home/Windows/Globbolino.dat"
    mkdir -p "$home"
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1400x1400x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$work/display")"
    GLOBBOLINO_HOME="$home" XDG_CONFIG_HOME="$home/config" GLOBBOLINO_SCALE=$zoom GLOBBOLINO_PACING=0 \
        GLOBBOLINO_DRAWING="$drawing" GLOBBOLINO_LANGUAGE="$language" SDL_AUDIODRIVER=dummy build/globbolino &
    program=$!
    window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Globbolino$' | head -n1)
    [ -n "$window" ] || { echo "crisp_shots: no window ($drawing, $language)" >&2; exit 1; }
    for _ in $(seq 50); do [ "$(stat -c %s "$state" 2>/dev/null || echo 0)" = 13312 ] && break; sleep 0.1; done
    sleep 0.5
    snap() {
        import -window "$window" -strip -define png:exclude-chunks=date,time "$out/$drawing-$tag-$1.png"
        echo "$out/$drawing-$tag-$1.png"
    }
    key() { xdotool key --window "$window" --delay 150 "$@"; sleep 0.6; }
    snap board
    local left top
    read -r left top < <(a_group "$state")
    xdotool mousemove --window "$window" $(((left + 8) * zoom)) $(((top + 8 + bar) * zoom)) click 1
    sleep 0.6
    snap selection
    key F10 Down Return  # Game, past New game: Options
    snap options
    key Escape
    key F10 Right Return  # Info: Statistics
    snap statistics
    key Escape
    kill "$program" 2>/dev/null; wait "$program" 2>/dev/null || true
    program=
    kill "$xvfb"; wait "$xvfb" 2>/dev/null || true
    xvfb=
}

shoot crisp en
shoot crisp zh-CN
shoot pixels en
