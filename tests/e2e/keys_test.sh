#!/usr/bin/env bash
# The real program played by keys alone on a virtual X display: F10, Down and Return open the
# options from the Game menu, Tab (the first shows the focus), Tab and Space change the question
# asked before a new game, and Return saves it in the state file; End and Home choose the last
# and the first bubble set of the focused list; the Info menu's statistics open by F10, Right
# and Return and close by Escape, leaving the file as it was. SIGTERM then ends the program
# with 0.
#
# Usage: keys_test.sh PATH-TO-PROGRAM [FOLDER]
# With a folder, pictures of the menu opened by F10 and of the options with their focus
# rectangle are left there (menu-by-keys.png, options-by-keys.png).
# Exits 77 (skipped) when Xvfb, xdotool or python3 is missing.
set -u

program=${1:?usage: keys_test.sh PATH-TO-PROGRAM [FOLDER]}
pictures=${2:-}
here=$(dirname "$0")
source "$here/common.sh"
need_tools Xvfb xdotool python3

options_offset=12096  # the options record: after the board, the game state and its status
confirm_offset=$((options_offset + 8))
set_offset=$((options_offset + 32))  # the bubble set chosen: 0 the colour set, 1 the grey one

start_played_device globbolino-keys
echo "virtual display $DISPLAY"

word_at() { python3 -c 'import struct,sys; print(struct.unpack_from("<i", open(sys.argv[1], "rb").read(), int(sys.argv[2]))[0])' "$state" "$1"; }
keys() {  # the keys, one after another, as a player types them
    local key
    for key in "$@"; do
        xdotool key --delay 60 "$key"
        sleep 0.15
    done
}
picture() {  # $1: the file's name; the program's window as the player sees it
    [ -n "$pictures" ] && command -v import >/dev/null 2>&1 || return 0
    sleep 0.3
    import -window "$window" "$pictures/$1" 2>/dev/null && echo "picture: $pictures/$1"
}

"$program" 2>"$work/program.err" &
pid=$!
window=$(find_window)
[ -n "$window" ] || fail "no window named Globbolino appeared"
xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_for_save

# ----- the options, changed and saved by keys -----
before=$(word_at "$confirm_offset")
keys F10
picture menu-by-keys.png
keys Down Return
sleep 0.3
keys Tab Tab space
picture options-by-keys.png
keys Return
after=$before
for _ in $(seq 30); do
    after=$(word_at "$confirm_offset")
    [ "$after" != "$before" ] && break
    sleep 0.1
done
[ "$after" = $((1 - before)) ] || fail "the question before a new game is saved as $after, not $((1 - before))"
python3 "$here/check_state_file.py" "$state" || fail "the state file after the options is not sound"
echo "the question before a new game went from $before to $after"

# ----- the bubble-set list worked by End and Home -----
for key in End Home; do
    want=$([ "$key" = End ] && echo 1 || echo 0)
    keys F10 Down Return
    sleep 0.3
    keys shift+Tab shift+Tab "$key" Return  # the focus shown, then round to the list
    chosen=-1
    for _ in $(seq 30); do
        chosen=$(word_at "$set_offset")
        [ "$chosen" = "$want" ] && break
        sleep 0.1
    done
    [ "$chosen" = "$want" ] || fail "$key in the bubble-set list saved the set $chosen, not $want"
    echo "$key in the bubble-set list chose the set $chosen"
done

# ----- the statistics, opened and closed by keys, change nothing -----
cp "$state" "$work/before-statistics.dat"
keys F10 Right Return
sleep 0.3
keys Escape
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the program ended while the statistics were open"
cmp -s "$state" "$work/before-statistics.dat" || fail "reading the statistics changed the state file"
# Escape left the statistics: F10 opens the main window's menu again, and Escape closes it.
keys F10 Escape

kill -TERM "$pid"
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end on SIGTERM"
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "after SIGTERM the program ended with $status"
[ "$(word_at "$confirm_offset")" = "$after" ] || fail "the saved option changed at the end"
echo "PASS"
