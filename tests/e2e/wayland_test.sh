#!/usr/bin/env bash
# The game on a desktop that runs only Wayland: under sway's headless backend (no DISPLAY), the
# board shows in the window and a stylus tap pops a group; where the compositor cannot give the
# window what SDL needs to draw on it (no EGL), the program says so in one line and exits 16
# instead of showing an empty window.
#
# sway refuses nothing as root, but its headless backend wants a user of its own, so as root
# the compositor and the program run as nobody. grim takes the screenshots, wayland_tap.py taps.
#
# Usage: wayland_test.sh PATH-TO-PROGRAM
# Exits 77 (skipped) when sway, grim, setpriv or ImageMagick is missing.
set -u

program=${1:?usage: wayland_test.sh PATH-TO-PROGRAM}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_tools sway grim setpriv convert python3

make_work globbolino-wayland
home="$work/home"
state="$home/Windows/Globbolino.dat"
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"
as_user=()
if [ "$(id -u)" = 0 ]; then
    # A copy the user can run wherever the build lies (the program carries its resources).
    cp "$program" "$work/globbolino"
    program="$work/globbolino"
    chown -R nobody "$work"
    chmod 755 "$work"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
printf 'output HEADLESS-1 resolution 1024x768\ndefault_border none\n' > "$work/sway.config"
chmod 644 "$work/sway.config"

# Everything the compositor and the program see: no X display, the compositor's socket.
desktop=(env -u DISPLAY HOME="$work" XDG_RUNTIME_DIR="$work/run" WAYLAND_DISPLAY=wayland-1
         GLOBBOLINO_HOME="$home" GLOBBOLINO_SCALE=2 GLOBBOLINO_PACING=0 SDL_AUDIODRIVER=dummy)
run() { "${as_user[@]}" "${desktop[@]}" "$@"; }

# Started without the function, so that the test's end reaches the processes themselves.
"${as_user[@]}" "${desktop[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$work/sway.config" > "$work/sway.err" 2>&1 &
helpers+=($!)
for _ in $(seq 100); do
    [ -S "$work/run/wayland-1" ] && break
    sleep 0.1
done
[ -S "$work/run/wayland-1" ] || fail "sway did not start"

# The window fills the output (sway tiles it): the screen at zoom 2 is centred in 1024 x 768.
left=$(((1024 - 480) / 2)) top=$(((768 - 640) / 2)) nav_bar=26

pixel() { convert "$work/$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6 | tr A-F a-f; }
shot() { run grim "$work/$1" || fail "grim took no screenshot"; }

# No EGL for SDL's renderer: one line and exit 16, no empty window left behind.
run __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent timeout 10 "$program" > "$work/no-egl.out" 2> "$work/no-egl.err"
code=$?
[ "$code" = 16 ] || fail "without EGL the program exited $code, not 16"
[ "$(wc -l < "$work/no-egl.err")" = 1 ] || fail "without EGL the program said: $(cat "$work/no-egl.err")"

"${as_user[@]}" "${desktop[@]}" "$program" > "$work/game.out" 2> "$work/game.err" &
for _ in $(seq 100); do
    [ -s "$state" ] && break
    sleep 0.1
done
[ -s "$state" ] || fail "the game saved no state file"
sleep 0.5
shot board.png
# The navigation bar's blue at the top of the screen, the menu bar's pale blue at its foot.
[ "$(pixel board.png $((left + 4)) $((top + 4)))" = 183c84 ] || fail "no navigation bar at the top of the screen"
[ "$(pixel board.png $((left + 4)) $((top + 626)))" = e8ecf4 ] || fail "no menu bar at the foot of the screen"

read -r cell_left cell_top < <(a_group)
[ -n "${cell_left:-}" ] || fail "no group on the dealt board"
x=$((left + (cell_left + 10) * 2)) y=$((top + (cell_top + 10 + nav_bar) * 2))
[ "$(pixel board.png "$x" "$y")" != ffffff ] || fail "no bubble shows where the board has one"
# The top cell of the tapped column: full on the dealt board, empty once the column has fallen.
column_top=$(cells | awk -v left="$cell_left" '$2 == 0 && $4 == left { print $5; exit }')
top_y=$((top + (column_top + 10 + nav_bar) * 2))
[ "$(pixel board.png "$x" "$top_y")" != ffffff ] || fail "the tapped column's top cell shows no bubble"
# The first tap selects the group, the second pops it.
run python3 "$here/wayland_tap.py" "$x" "$y" 1024 768 2 || fail "no tap could be made"
for _ in $(seq 40); do
    [ "$(score)" != 0 ] && break
    sleep 0.05
done
[ "$(score)" != 0 ] || fail "the taps popped no group"
# What the compositor shows may come a little after the save.
for _ in $(seq 20); do
    shot popped.png
    [ "$(pixel popped.png "$x" "$top_y")" = ffffff ] && break
    sleep 0.1
done
[ "$(pixel popped.png "$x" "$top_y")" = ffffff ] || fail "the pop did not show: the tapped column's top cell is still full"
echo "PASS: the board shows on Wayland and a tap pops a group; without EGL the program exits 16"
