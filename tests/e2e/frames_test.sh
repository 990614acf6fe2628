#!/usr/bin/env bash
# What the X server shows of the window, under Xvfb (1024 x 768) with openbox, once it has given
# the window a new size but before the program has drawn it at that size: made full screen,
# maximised or resized larger, the screen as it was, whole, at the top left, on the border grey,
# never the bare desktop (black) behind it; out of full screen, where the server keeps backing
# stores (as Xvfb does), the middle of the picture it had, never the border grey alone.
# The program is stopped (SIGSTOP) while the window changes, so that the server's own picture
# stays until it is read: the pictures are judged, not the times.
#
# Usage: frames_test.sh PATH-TO-PROGRAM
# Exits 77 (skipped) when Xvfb, xdotool, openbox, wmctrl, xwininfo, xdpyinfo, ImageMagick or python3
# is missing.
set -u

program=${1:?usage: frames_test.sh PATH-TO-PROGRAM}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_tools Xvfb xdotool openbox wmctrl xwininfo xdpyinfo import convert python3

scale=1 start_played_device globbolino-frames
openbox > "$work/openbox.err" 2>&1 &
helpers+=($!)
sleep 0.5
"$program" > "$work/game.out" 2>> "$work/game.err" &
game=$!
window=$(find_window)
[ -n "$window" ] || fail "no window"

size() { xwininfo -id "$window" | awk '/^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print w "x" h }'; }

# Waits (5 s at most) until the window is $1 (WIDTHxHEIGHT), or not $2 when $1 is "-".
wait_for_size() {
    for _ in $(seq 50); do
        if [ "$1" = - ]; then [ "$(size)" != "$2" ] && return 0; else [ "$(size)" = "$1" ] && return 0; fi
        sleep 0.1
    done
    fail "the window is $(size), not ${1/#-/other than $2}"
}

# The screen inside the window, as a PPM file $1.
shoot() {
    local geometry
    geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
                                              /^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print w "x" h "+" x "+" y }')
    import -window root -crop "$geometry" +repage "$work/screen.png" 2>/dev/null || fail "no screenshot"
    convert "$work/screen.png" "$1"
}

# Judges $2 (the window given a new size, the program stopped) against $1 (the window before),
# as $3 says: "grow" (it shows $1 whole at its top left and the border grey everywhere else)
# or "shrink" (it shows the middle of $1); each but for 1% of the pixels, a pixel's leeway for
# where the middle falls.
judge() {
    python3 - "$1" "$2" "$3" <<'PY' || fail "the picture is not the screen as it was"
import sys

def ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:]
    return width, height, [pixels[3 * i:3 * i + 3] for i in range(width * height)]

bw, bh, before = ppm(sys.argv[1])
w, h, after = ppm(sys.argv[2])
how = sys.argv[3]
grey = bytes((0x30, 0x30, 0x30))

def shared(left, top):  # the share of the smaller picture found in the larger one at left, top
    small, sw, sh, large, lw = (before, bw, bh, after, w) if how == "grow" else (after, w, h, before, bw)
    if left < 0 or top < 0 or left + sw > (w if how == "grow" else bw) or top + sh > (h if how == "grow" else bh):
        return 0, (left, top)
    same = sum(large[(top + y) * lw + left + x] == small[y * sw + x] for y in range(sh) for x in range(sw))
    return same / (sw * sh), (left, top)

if how == "grow":
    places = [(0, 0)]
else:
    cx, cy = (abs(w - bw)) // 2, (abs(h - bh)) // 2
    places = [(cx + dx, cy + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
share, (left, top) = max(shared(x, y) for x, y in places)
line = f"{how} to {w}x{h}: {share:.1%} of the old picture's {'whole' if how == 'grow' else 'middle'} at {left},{top}"
ok = share >= 0.99
if how == "grow":
    rest = [after[y * w + x] for y in range(h) for x in range(w)
            if not (left <= x < left + bw and top <= y < top + bh)]
    border = sum(p == grey for p in rest) / max(1, len(rest))
    line += f", {border:.1%} border grey around it"
    ok = ok and border >= 0.99
black = sum(p == b"\0\0\0" for p in after) / (w * h)
print(f"{line}, {black:.1%} black")
sys.exit(0 if ok else 1)
PY
}

# Gives the window a new size with "$@" (WIN stands for the window) while the program is
# stopped, judges the picture as $how says, then lets the program draw and, with $undo, puts
# the window back.
case_of() {
    context=$1
    shift
    local normal
    normal=$(size)
    shoot "$work/before.ppm"
    kill -STOP "$game"
    "${@//WIN/$window}" > /dev/null 2>&1
    wait_for_size - "$normal"
    sleep 0.3  # the window manager's frame follows
    shoot "$work/after.ppm"
    judge "$work/before.ppm" "$work/after.ppm" "$how"
    kill -CONT "$game"
    sleep 0.5
    if [ -n "$undo" ]; then
        ${undo//WIN/$window} > /dev/null 2>&1
        wait_for_size "$normal"
        sleep 0.5
    fi
}

sleep 0.5  # the first screen
how=grow undo="wmctrl -i -r WIN -b remove,fullscreen" case_of "made full screen" wmctrl -i -r WIN -b add,fullscreen
how=grow undo="wmctrl -i -r WIN -b remove,maximized_vert,maximized_horz" \
    case_of "maximised" wmctrl -i -r WIN -b add,maximized_vert,maximized_horz
how=grow undo="xdotool windowsize WIN 240 320" case_of "resized" xdotool windowsize WIN 500 700
if ! xdpyinfo | grep -q "backing-store NO"; then  # else only the frame's top left corner stays
    wmctrl -i -r "$window" -b add,fullscreen
    wait_for_size 1024x768
    sleep 0.7
    how=shrink undo= case_of "out of full screen" wmctrl -i -r WIN -b remove,fullscreen
fi
echo "PASS: a window given a new size shows the screen as it was until it is drawn anew"
