#!/usr/bin/env bash
# The real program's command line and the messages about its settings. --help prints the usage
# (the options, the environment variables and the files the manual page lists) and --version
# the version, each on standard output with exit code 0 and without opening a window, even
# without a display; anything else is refused with one line on standard error and exit code 2.
# A zoom too large for any reading is refused with one line and the window takes the zoom that
# fits.
#
# Usage: command_line_test.sh PATH-TO-PROGRAM [VERSION [MANUAL-PAGE]]
# Exits 77 (skipped) when Xvfb or xdotool is missing, once the command line has passed.
set -u

program=${1:?usage: command_line_test.sh PATH-TO-PROGRAM [VERSION [MANUAL-PAGE]]}
version=${2:-}
manual=${3:-$(dirname "$0")/../../docs/globbolino.6}
source "$(dirname "$0")/common.sh"
make_work globbolino-command-line

# Runs the program without any display, with the arguments given; sets $status.
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER GLOBBOLINO_HOME="$work/home" \
        "$program" "$@" >"$work/out" 2>"$work/run.err"
    status=$?
}

context="--help"
run --help
[ "$status" = 0 ] || fail "exit code $status"
[ -s "$work/out" ] || fail "no usage printed"
[ -s "$work/run.err" ] && fail "something on standard error"
head -n1 "$work/out" | grep -q '^Usage: globbolino' || fail "the first line is no usage: $(head -n1 "$work/out")"
# Every environment variable and file the manual page lists, and each option.
listed=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH "EXIT STATUS"/p' "$manual" |
    awk '/^\.TP/ { getline; print }' | sed -E 's/^\.[BI] //; s/\\-/-/g')
[ -n "$listed" ] || fail "nothing found in the manual page $manual"
while IFS= read -r entry; do
    grep -qF -- "$entry" "$work/out" || fail "the usage does not list $entry"
done <<<"$listed"
for option in --help --version; do grep -qF -- "$option" "$work/out" || fail "the usage does not list $option"; done
[ -d "$work/home" ] && fail "the device tree was made"

context="--version"
run --version
[ "$status" = 0 ] || fail "exit code $status"
if [ -n "$version" ]; then
    [ "$(cat "$work/out")" = "globbolino $version" ] || fail "not the version line \"globbolino $version\": $(cat "$work/out")"
else
    grep -qE '^globbolino [0-9]+(\.[0-9]+)+$' "$work/out" || fail "no version line: $(cat "$work/out")"
fi
[ "$(wc -l <"$work/out")" = 1 ] || fail "more than the version line"
[ -s "$work/run.err" ] && fail "something on standard error"

# Refused: one line on standard error that points to --help, with nothing of the argument
# reaching the terminal raw.
refused() {
    context="refusing$(printf ' %q' "$@")"
    run "$@"
    [ "$status" = 2 ] || fail "exit code $status"
    [ -s "$work/out" ] && fail "something on standard output"
    [ "$(wc -l <"$work/run.err")" = 1 ] || fail "not one line on standard error: $(cat "$work/run.err")"
    grep -q $'\e' "$work/run.err" && fail "a control character reached the terminal"
    grep -q -- '--help' "$work/run.err" || fail "the line does not point to --help: $(cat "$work/run.err")"
}
refused --bogus
refused -x
refused a-file.txt
refused --help --bogus
refused --help=yes
refused $'--\e[31mred'
[ -d "$work/home" ] && fail "the device tree was made"
context=

need_tools Xvfb xdotool
rm -rf "$work"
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
