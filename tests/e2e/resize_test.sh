#!/usr/bin/env bash
# The window the player sizes, under Xvfb (1024 x 768) with openbox: resized, maximised and made
# full screen (F11, Alt+Enter) and back, it shows the screen at the largest whole zoom that fits,
# centred on the border grey, and a tap lands where the screen shows; a tap on the border does
# nothing. Full screen fills the height between whole zooms, F12 toggles that and the whole
# zoom, and GLOBBOLINO_FIT chooses for a run. Its size, place and full screen come back at the next start, and whatever the
# settings file holds (garbage, huge numbers, a folder in its place) the game starts. The
# window's icon is the 64-pixel one.
#
# Usage: resize_test.sh PATH-TO-PROGRAM
# Exits 77 (skipped) when Xvfb, xdotool, openbox, wmctrl, xprop, ImageMagick or python3 is missing.
set -u

program=${1:?usage: resize_test.sh PATH-TO-PROGRAM}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_tools Xvfb xdotool openbox wmctrl xprop import convert python3

start_played_device globbolino-resize
openbox > "$work/openbox.err" 2>&1 &
helpers+=($!)
sleep 0.5
settings="$XDG_CONFIG_HOME/globbolino/window"
nav_blue=183c84 grey=303030 nav_bar=26

start() {
    "$program" > "$work/game.out" 2>> "$work/game.err" &
    game=$!
    window=$(find_window)
    [ -n "$window" ] || fail "no window"
    sleep 0.5
}

close() {
    python3 "$here/close_request.py" window "$window" > /dev/null
    wait "$game" || fail "the program ended with $?"
}

geometry() {  # "WIDTH HEIGHT" of the window
    xdotool getwindowgeometry "$window" | awk '/Geometry/ { sub("x", " ", $2); print $2 }'
}

position() { xdotool getwindowgeometry "$window" | awk '/Position/ { print $2 }'; }

pixel() { convert "$work/shot.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6 | tr A-F a-f; }

# The window (or, full screen, the whole display) shows the screen at zoom $1, its top left
# corner at $2 $3 of the window, the border grey around it.
expect_screen() {
    local zoom=$1 left=$2 top=$3
    import -window "${4:-$window}" "$work/shot.png" 2>/dev/null || fail "no screenshot"
    [ "$(pixel $((left + zoom)) $((top + zoom)))" = "$nav_blue" ] || fail "no screen at zoom $zoom at $left,$top"
    [ "$(pixel $((left + 240 * zoom - 2 * zoom)) $((top + zoom)))" = "$nav_blue" ] || fail "the screen is not $((240 * zoom)) wide"
    if [ "$left" -gt 0 ]; then  # centred: as much border on the right
        [ "$(pixel $((left - 1)) $((top + zoom)))" = "$grey" ] || fail "no border grey left of the screen"
        [ "$(pixel $((left + 240 * zoom)) $((top + zoom)))" = "$grey" ] || fail "the screen is wider than zoom $zoom"
    fi
    if [ "$top" -gt 0 ]; then [ "$(pixel $((left + zoom)) $((top - 1)))" = "$grey" ] || fail "no border grey above the screen"; fi
}

resize() {
    xdotool windowsize "$window" "$1" "$2"
    sleep 0.5
    [ "$(geometry)" = "$1 $2" ] || fail "the window is $(geometry), not $1 x $2"
}

key() { xdotool key --window "$window" "$1"; sleep 0.6; }


# Full screen and filled: the screen at 576 x 768 (2.4 times), from 224 across, the grey beside it.
expect_filled() {
    import -window root "$work/shot.png" 2>/dev/null || fail "no screenshot"
    [ "$(pixel 226 2)" = "$nav_blue" ] && [ "$(pixel 797 2)" = "$nav_blue" ] || fail "the screen does not fill the height"
    [ "$(pixel 223 2)" = "$grey" ] && [ "$(pixel 800 2)" = "$grey" ] || fail "the filled screen is not 576 wide"
}

start
context="at start"
[ "$(geometry)" = "480 640" ] || fail "the window opened at $(geometry), not 480 x 640"
expect_screen 2 0 0
# The window's icon: the program's largest picture of it.
xprop -id "$window" -notype 32c _NET_WM_ICON | grep -q "^_NET_WM_ICON = 64, 64," ||
    fail "the window's icon is $(xprop -id "$window" -notype 32c _NET_WM_ICON | cut -c1-40)"

context="resized"
# Table: window size -> zoom, left, top.
while read -r width height zoom left top; do
    resize "$width" "$height"
    expect_screen "$zoom" "$left" "$top"
done <<'TABLE'
800 700 2 160 30
400 400 1 80 40
760 980 3 20 10
TABLE

# At zoom 1 in 400 x 400 (left 80, top 40): a tap on the border does nothing, taps on a group pop it.
context="tapped"
resize 400 400
read -r cell_left cell_top < <(a_group)
before=$(md5sum < "$state")
for _ in 1 2; do xdotool mousemove --window "$window" 20 200 click 1; sleep 0.3; done
[ "$(md5sum < "$state")" = "$before" ] || fail "taps on the border changed the game"
for _ in 1 2; do
    xdotool mousemove --window "$window" $((80 + cell_left + 10)) $((40 + cell_top + 10 + nav_bar)) click 1
    sleep 0.4
done
[ "$(score)" != 0 ] || fail "taps on a group popped nothing"

context="maximised"
resize 500 660
wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
sleep 0.6
read -r width height < <(geometry)
[ "$width" = 1024 ] || fail "the maximised window is $width wide"
expect_screen 2 $(((width - 480) / 2)) $(((height - 640) / 2))
wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
sleep 0.6
[ "$(geometry)" = "500 660" ] || fail "the window came back from maximised at $(geometry)"

context="full screen"
for toggle in F11 alt+Return; do
    key "$toggle"
    [ "$(geometry)" = "1024 768" ] || fail "$toggle made the window $(geometry)"
    expect_filled
    key "$toggle"
    [ "$(geometry)" = "500 660" ] || fail "$toggle again left the window at $(geometry)"
done

# F12 keeps the whole zoom in full screen, and fills again; a tap lands where the filled screen shows it.
context="filled"
key F11
key F12
expect_screen 2 272 64 root
key F12
expect_filled
read -r cell_left cell_top < <(a_group)
before=$(score)
for _ in 1 2; do
    xdotool mousemove --window "$window" $((224 + (cell_left + 10) * 12 / 5)) $(((cell_top + 10 + nav_bar) * 12 / 5)) click 1
    sleep 0.4
done
[ "$(score)" != "$before" ] || fail "taps on a group of the filled screen popped nothing"
key F11

context="remembered"
xdotool windowmove "$window" 100 50
sleep 0.5
left_at=$(position)
close
grep -qx "width=500" "$settings" && grep -qx "height=660" "$settings" || fail "the settings file holds: $(cat "$settings")"
unset GLOBBOLINO_SCALE
GLOBBOLINO_FIT=whole start  # F12 chose fill, remembered: the whole zoom for this run only
[ "$(geometry)" = "500 660" ] || fail "the next start opened $(geometry), not 500 x 660"
[ "$(position)" = "$left_at" ] || fail "the next start opened at $(position), not $left_at"
expect_screen 2 10 10
key F11
close
grep -qx "fullscreen=1" "$settings" && grep -qx "fit=fill" "$settings" ||
    fail "full screen and fill were not remembered: $(cat "$settings")"
GLOBBOLINO_FIT=whole start
[ "$(geometry)" = "1024 768" ] || fail "the next start is not full screen: $(geometry)"
expect_screen 2 272 64 root
key F11
[ "$(geometry)" = "500 660" ] || fail "out of the remembered full screen at $(geometry)"
close

context="GLOBBOLINO_FULLSCREEN"
rm -rf "$settings"
GLOBBOLINO_FULLSCREEN=1 start
[ "$(geometry)" = "1024 768" ] || fail "GLOBBOLINO_FULLSCREEN=1 opened $(geometry)"
close
grep -qx "fullscreen=1" "$settings" || fail "the full screen was not remembered: $(cat "$settings")"
GLOBBOLINO_FULLSCREEN=0 start
[ "$(geometry)" != "1024 768" ] || fail "GLOBBOLINO_FULLSCREEN=0 opened full screen"
close

context="bad settings"
export GLOBBOLINO_SCALE=2
while read -r name contents; do
    rm -rf "$settings"
    case $name in
    folder) mkdir -p "$settings/x" ;;
    *) printf "$contents" > "$settings" ;;
    esac
    start
    [ "$(geometry)" = "480 640" ] || fail "with $name the window opened at $(geometry)"
    expect_screen 2 0 0
    close
done <<'TABLE'
garbage \x00\xff\x89PNG\r\nwidth=\nheight=-\n==\n
huge width=99999999999999999999\nheight=4000000000\nx=-99999999999\ny=2147483648\n
folder -
TABLE
unset GLOBBOLINO_SCALE
rm -rf "$settings"
printf 'width=100000\nheight=65536\nx=60000\ny=60000\n' > "$settings"
start
read -r width height < <(geometry)
[ "$width" -le 1024 ] && [ "$height" -le 768 ] || fail "a huge remembered size opened $width x $height"
xdotool getwindowgeometry "$window" | grep -q "Position: [0-9]*,[0-9]* " || fail "a far place opened the window off the screen"
close
echo "PASS: resized, maximised, full screen and back at the largest whole zoom; remembered; bad settings ignored"
