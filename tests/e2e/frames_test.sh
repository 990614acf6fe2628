#!/usr/bin/env bash
# What the X server shows of the window, under Xvfb (1024 x 768) with openbox, once it has made
# the window larger but before the program has drawn it at the new size: the screen as it was,
# at the window's top left, on the border grey, never the bare desktop (black) behind it. The
# program is stopped (SIGSTOP) while the window is made full screen, maximised and resized, so
# that the server's own picture stays until it is read: the pictures are judged, not the times.
# (A window that shrinks keeps only the top left of its frame, which is the border grey when the
# screen is centred in a larger window: that case is bench/resize_frames.py's to measure.)
#
# Usage: frames_test.sh PATH-TO-PROGRAM
# Exits 77 (skipped) when Xvfb, xdotool, openbox, wmctrl, xwininfo, ImageMagick or python3 is missing.
set -u

program=${1:?usage: frames_test.sh PATH-TO-PROGRAM}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
need_tools Xvfb xdotool openbox wmctrl xwininfo import convert python3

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

# Judges $2 (the window made larger, the program stopped) against $1 (the window before): it
# shows $1 at its top left and the border grey everywhere else, each but for 1% of its pixels.
judge() {
    python3 - "$1" "$2" <<'PY' || fail "the picture is not the screen as it was on the border grey"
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
grey = bytes((0x30, 0x30, 0x30))
kept = sum(after[y * w + x] == before[y * bw + x] for y in range(bh) for x in range(bw))
rest = [after[y * w + x] for y in range(h) for x in range(w) if x >= bw or y >= bh]
border = sum(p == grey for p in rest)
black = sum(p == b"\0\0\0" for p in after)
print(f"{w}x{h}: {kept / (bw * bh):.1%} of the old picture kept at the top left, "
      f"{border / max(1, len(rest)):.1%} border grey around it, {black / (w * h):.1%} black")
sys.exit(0 if kept >= 0.99 * bw * bh and border >= 0.99 * len(rest) else 1)
PY
}

# Makes the window larger with "$@" (WIN stands for the window) while the program is stopped,
# judges the picture, then lets the program draw and puts the window back with $undo.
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
    judge "$work/before.ppm" "$work/after.ppm"
    kill -CONT "$game"
    sleep 0.5
    ${undo//WIN/$window} > /dev/null 2>&1
    wait_for_size "$normal"
    sleep 0.5
}

sleep 0.5  # the first screen
undo="wmctrl -i -r WIN -b remove,fullscreen" case_of "made full screen" wmctrl -i -r WIN -b add,fullscreen
undo="wmctrl -i -r WIN -b remove,maximized_vert,maximized_horz" \
    case_of "maximised" wmctrl -i -r WIN -b add,maximized_vert,maximized_horz
undo="xdotool windowsize WIN 240 320" case_of "resized" xdotool windowsize WIN 500 700
echo "PASS: a window made larger shows the screen as it was on the border grey until it is drawn anew"
