#!/usr/bin/env bash
# Help in the real program on a virtual X display, asked for by F1 as a player does: on the
# board, in the question before a new game and in About it opens the help file at the topic of
# the window that asks (a stand-in xdg-open writes down what it was given); when xdg-open fails,
# a message box says that the help cannot be shown, Return closes it, and the game plays on.
#
# Usage: help_test.sh PATH-TO-PROGRAM
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

program=${1:?usage: help_test.sh PATH-TO-PROGRAM}
source "$(dirname "$0")/common.sh"
need_tools Xvfb xdotool import cmp

start_played_device globbolino-help

# The stand-in viewer: notes its arguments, then ends with the code in $work/viewer-exit.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
echo "\$*" >>"$work/opened"
exit \$(cat "$work/viewer-exit")
SCRIPT
chmod +x "$work/bin/xdg-open"
echo 0 >"$work/viewer-exit"
: >"$work/opened"

keys() {
    local key
    for key in "$@"; do
        xdotool key --delay 60 "$key"
        sleep 0.2
    done
}
# Waits for the viewer's next request and checks the page and topic: $1 the count of requests
# by then, $2 the end of the address.
opened() {
    for _ in $(seq 30); do
        [ "$(wc -l <"$work/opened")" -ge "$1" ] && break
        sleep 0.1
    done
    [ "$(wc -l <"$work/opened")" = "$1" ] || fail "$(wc -l <"$work/opened") requests of the viewer, not $1"
    local address
    address=$(tail -n1 "$work/opened")
    [[ "$address" == file://*"$2" ]] || fail "the viewer was given $address, not a file ending in $2"
}
shot() { sleep 0.4; import -window "$window" "$work/$1.png" 2>/dev/null || fail "no picture of the window"; }

PATH="$work/bin:$PATH" "$program" 2>"$work/program.err" &
pid=$!
window=$(find_window)
[ -n "$window" ] || fail "no window named Globbolino appeared"
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.5

context="on the board"
keys F1
opened 1 "/globbolino.htm"

context="in the question before a new game"
keys F2 F1
opened 2 "/globbolino.htm"
keys Escape

context="in About"
keys F10 Right Down Return F1
opened 3 "/globbolino.htm"
keys Escape

context="with a viewer that fails"
echo 3 >"$work/viewer-exit"
shot before
keys F1
opened 4 "/globbolino.htm"
shot told
cmp -s "$work/before.png" "$work/told.png" && fail "nothing shows that the help cannot be shown"
keys Return
shot after
cmp -s "$work/before.png" "$work/after.png" || fail "Return did not take the message away"
kill -0 "$pid" 2>/dev/null || fail "the program ended"

context=
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "exit code $status after SIGTERM"
echo "PASS"
