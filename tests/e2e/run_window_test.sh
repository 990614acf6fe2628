#!/usr/bin/env bash
# The real program in a real window on a virtual X display: it starts in a window of the
# screen's size times the zoom and deals a game; mouse clicks are taps at the zoomed screen
# points (a lone bubble does not pop, a group does and its score is saved); SIGTERM ends it as
# closing the window does (exit code 0, the game saved); and a second copy on the same device
# tree hands over to the running one and ends at once. A screenshot of the played board is
# left in the test's temporary folder, whose path is printed.
#
# Usage: run_window_test.sh PATH-TO-PROGRAM
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u

program=${1:?usage: run_window_test.sh PATH-TO-PROGRAM}
source "$(dirname "$0")/common.sh"
need_tools Xvfb xdotool od

nav_bar=26  # the main window sits below the navigation bar

start_played_device globbolino-e2e
echo "virtual display $DISPLAY"

start_program() {  # $1: name of its log; sets $pid
    "$program" 2>"$work/$1.err" &
    pid=$!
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

# One cell of each kind on the saved board, as "KIND LEFT TOP GROUP-SIZE": a bubble with no
# neighbour of its colour ("single") and one that has one ("group"), each the last of its kind
# column by column, far from the top left corner, so that taps placed at the wrong zoom miss them.
board_cells() {
    cells | awk '
        { color[$1, $2] = $3; left[$1, $2] = $4; top[$1, $2] = $5; columns = $1 + 1; if ($2 >= rows) rows = $2 + 1 }
        END {
            for (c = 0; c < columns; c++) for (r = 0; r < rows; r++) {
                if (color[c, r] < 0) continue
                n = size(c, r)
                if (n == 1) single = left[c, r] " " top[c, r] " 1"
                if (n > 1) group = left[c, r] " " top[c, r] " " n
            }
            if (single != "") print "single", single
            if (group != "") print "group", group
        }
        function size(c, r,    k, n, q, head, cc, rr, d) {
            split("", seen); q[0] = c SUBSEP r; seen[c, r] = 1; head = 0; n = 1
            while (head < n) {
                split(q[head++], k, SUBSEP); cc = k[1]; rr = k[2]
                for (d = 0; d < 4; d++) {
                    nc = cc + (d == 0) - (d == 1); nr = rr + (d == 2) - (d == 3)
                    if (((nc, nr) in color) && color[nc, nr] == color[c, r] && !((nc, nr) in seen)) {
                        seen[nc, nr] = 1; q[n++] = nc SUBSEP nr
                    }
                }
            }
            return n
        }'
}

tap_twice() {  # $1 $2: a cell's top left corner in the main window; both taps at its centre
    local x=$((($1 + 10) * scale)) y=$((($2 + 10 + nav_bar) * scale))
    xdotool mousemove --window "$window" "$x" "$y" click 1
    sleep 0.3
    xdotool mousemove --window "$window" "$x" "$y" click 1
}

# ----- the first start: a window, and a game dealt and saved -----
start_program first
first=$pid
window=$(find_window)
[ -n "$window" ] || fail "no window named Globbolino appeared"
echo "window $window"
wait_for_save
read -r width height < <(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p; s/^HEIGHT=//p' | paste -sd' ')
[ "$width" = $((240 * scale)) ] && [ "$height" = $((320 * scale)) ] ||
    fail "the window is ${width}x$height, not the screen zoomed by $scale"
[ "$(score)" = 0 ] || fail "a fresh game's score is $(score)"

# ----- taps: a lone bubble does not pop; a group pops and scores n x (n - 1) -----
cells=$(board_cells)
read -r _ single_left single_top _ < <(grep '^single' <<<"$cells")
read -r _ group_left group_top group_size < <(grep '^group' <<<"$cells")
[ -n "$single_left" ] && [ -n "$group_left" ] || fail "no lone bubble and group on the dealt board: $cells"
tap_twice "$single_left" "$single_top"
sleep 0.5
[ "$(score)" = 0 ] || fail "two taps on a lone bubble scored $(score)"
tap_twice "$group_left" "$group_top"
expected=$((group_size * (group_size - 1)))
after=0
for _ in $(seq 30); do
    sleep 0.1
    after=$(score)
    [ "$after" = "$expected" ] && break
done
[ "$after" = "$expected" ] || fail "popping a group of $group_size saved a score of $after, not $expected"
echo "popping a group of $group_size scored $after"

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
wait_for_exit "$second" 30
[ "$status" = 0 ] || fail "the second copy ended with $status"
kill -0 "$running" 2>/dev/null || fail "the first copy ended when the second started"
windows=$(xdotool search --onlyvisible --name '^Globbolino$' | wc -l)
[ "$windows" = 1 ] || fail "$windows windows are open, not one"
kill -TERM "$running"
wait_for_exit "$running" 50
[ "$status" = 0 ] || fail "the first copy ended with $status"

rm -rf "$home"  # only the screenshot stays
echo "PASS"
