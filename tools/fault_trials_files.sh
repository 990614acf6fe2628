# Trials of the player's own files against the real program under a virtual display, for
# tools/fault_trials.sh to source. Each is a function taking the program's path:
#
#   trial_bmp_folder PROGRAM    2,000 BMP files in the documents folder, each a small run-length
#                               file claiming 16384 x 4096 pixels: the options show within half
#                               a second of the tap (as fine as screenshots can tell)
#   trial_large_sound PROGRAM   a loose pop sound of 16 MiB (8-bit mono at 8 kHz): the
#                               pops after the first take at most 50 ms longer than with the
#                               built-in sound, the first (which reads the file) at most 300 ms
#
# Each runs in a subshell with a device tree and an Xvfb display of its own, prints one line,
# "PASS: ...", "FAIL: ..." or "SKIP: ..." (a tool missing), and returns 0, 1 or 77. A failed
# trial keeps its folder and names it. Needs Xvfb, xdotool, ImageMagick (import, compare) and
# python3.

# Starts the program in a fresh device tree under a display of its own: sets $work, $home,
# $state, $scale, $program_pid, $window; returns 1 with $problem set when anything fails.
# $1 is the program, $2 names the folder; $3, when given, is run with the tree made and before
# the program starts (to put the player's files in place).
_files_start() {
    local program=$1 name=$2 prepare=${3:-}
    work=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
    home="$work/home"
    state="$home/Windows/Globbolino.dat"
    scale=1
    mkdir -p "$home/Windows" "$home/My Documents"
    [ -z "$prepare" ] || "$prepare" || { problem="the player's files could not be made"; return 1; }
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    _files_xvfb=$!
    local i
    for i in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || { problem="Xvfb did not start"; return 1; }
    export DISPLAY=":$(head -n1 "$work/display")"
    export GLOBBOLINO_HOME="$home" GLOBBOLINO_SCALE=$scale GLOBBOLINO_PACING=0 GLOBBOLINO_LANGUAGE=zh-CN
    export SDL_AUDIODRIVER=dummy
    "$program" 2>"$work/program.err" &
    program_pid=$!
    window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Globbolino$' 2>/dev/null | head -n1)
    [ -n "$window" ] || { problem="no window"; return 1; }
    for i in $(seq 50); do
        [ "$(stat -c %s "$state" 2>/dev/null)" = 13312 ] && return 0
        sleep 0.1
    done
    problem="no state file"
    return 1
}

# Ends what _files_start started; the folder goes unless $keep is 1.
_files_stop() {
    [ -z "${program_pid:-}" ] || kill -KILL "$program_pid" 2>/dev/null
    [ -z "${_files_xvfb:-}" ] || kill "$_files_xvfb" 2>/dev/null
    wait 2>/dev/null
    [ "${keep:-0}" = 1 ] || [ -z "${work:-}" ] || rm -rf "$work"
}

_files_need() {
    local tool
    for tool in Xvfb xdotool import compare python3; do
        command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; return 77; }
    done
}

_files_click() {  # a tap at a point of the handheld's screen
    xdotool mousemove --window "$window" $(($1 * scale)) $(($2 * scale)) click 1
}

_files_now_ms() { echo $(($(date +%s%N) / 1000000)); }

# ----- 2,000 pictures in the documents folder -----

_files_put_pictures() {
    python3 - "$home/My Documents" <<'PY'
import struct, sys
# A run-length picture of 16384 x 4096 with one palette entry whose pixels end at once.
pixels = b"\0\1"
offset = 14 + 40 + 4
info = struct.pack("<IiiHHIIiiII", 40, 16384, 4096, 1, 8, 1, len(pixels), 2835, 2835, 1, 0)
data = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + info + b"\x80\x80\x80\0" + pixels
for i in range(2000):
    open(f"{sys.argv[1]}/photo{i:04}.bmp", "wb").write(data)
PY
}

trial_bmp_folder() (
    _files_need || exit $?
    keep=0
    trap _files_stop EXIT
    _files_start "$1" globbolino-trial-bmp _files_put_pictures || {
        keep=1
        echo "FAIL: 2,000 pictures: $problem ($work)"
        exit 1
    }
    sleep 0.5
    # Game, the first button of the menu bar; the screen with its pop-up open is the one the
    # options must replace. Then Options, the pop-up's second item.
    _files_click 20 307
    sleep 0.5
    import -window "$window" "$work/menu.png" 2>/dev/null
    start=$(_files_now_ms)
    _files_click 40 283
    opened=
    while [ $(($(_files_now_ms) - start)) -lt 20000 ]; do
        import -window "$window" "$work/now.png" 2>/dev/null
        # The options cover the board's top half, where the pop-up never reaches.
        changed=$(compare -metric AE -extract "$((240 * scale))x$((150 * scale))+0+0" "$work/menu.png" "$work/now.png" null: 2>&1)
        changed=${changed%% *}
        if [[ $changed =~ ^[0-9.]+$ ]] && [ "$changed" != 0 ]; then
            opened=$(($(_files_now_ms) - start))
            break
        fi
    done
    if [ -z "$opened" ]; then
        keep=1
        echo "FAIL: 2,000 pictures: the options did not open within 20 s ($work)"
        exit 1
    fi
    # Taking a picture of the screen takes tens of milliseconds itself: half a second is as
    # close as this can tell "at once".
    if [ "$opened" -gt 500 ]; then
        keep=1
        echo "FAIL: 2,000 pictures: the options took $opened ms to open ($work)"
        exit 1
    fi
    echo "PASS: 2,000 pictures: the options opened in $opened ms, pictures and all"
)

# ----- a large loose sound -----

_files_put_sound() {
    python3 - "$home/Windows/qobl_pop.wav" <<'PY'
import struct, sys
# 16 MiB in all, as the built-in sounds are made: 8-bit mono at 8 kHz, a soft square wave. The
# device plays 16-bit samples at 22050 Hz: this is the longest sound of the largest size.
size = 16 * 1024 * 1024
data = size - 44
header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", size - 8, b"WAVE", b"fmt ", 16, 1, 1, 8000,
                     8000, 1, 8, b"data", data)
period = b"\x70" * 20 + b"\x90" * 20
open(sys.argv[1], "wb").write(header + period * (data // len(period)) + period[: data % len(period)])
PY
}

_files_score() { od -An -t u4 -j 9700 -N 4 "$state" | tr -d ' '; }

# The top-left corner of a bubble in the smallest group on the saved board, "LEFT TOP".
_files_small_group() {
    python3 - "$state" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
columns, rows = struct.unpack_from("<2i", data, 9680)
cell = lambda c, r: struct.unpack_from("<5i", data, (c * 22 + r) * 20)
color = {(c, r): cell(c, r)[0] for c in range(columns) for r in range(rows) if cell(c, r)[3]}
best = None
for start in color:
    seen, todo = {start}, [start]
    while todo:
        c, r = todo.pop()
        for n in ((c + 1, r), (c - 1, r), (c, r + 1), (c, r - 1)):
            if n in color and n not in seen and color[n] == color[start]:
                seen.add(n)
                todo.append(n)
    if 1 < len(seen) < 10 and (best is None or len(seen) < best[0]):
        best = (len(seen), start)
if best:
    _, left, top, _, _ = cell(*best[1])
    print(left, top)
PY
}

# One pop of a small group: the milliseconds from the second tap until the score is saved.
_files_pop_ms() {
    local left top before start x y
    read -r left top < <(_files_small_group)
    [ -n "$left" ] || return 1
    x=$(((left + 10) * scale)) y=$(((top + 10 + 26) * scale))  # below the navigation bar
    before=$(_files_score)
    xdotool mousemove --window "$window" "$x" "$y" click 1
    sleep 0.4
    start=$(_files_now_ms)
    xdotool mousemove --window "$window" "$x" "$y" click 1
    while [ "$(_files_score)" = "$before" ]; do
        [ $(($(_files_now_ms) - start)) -lt 20000 ] || return 1
        sleep 0.005
    done
    echo $(($(_files_now_ms) - start))
    sleep 0.3
}

_files_median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

trial_large_sound() (
    _files_need || exit $?
    keep=0
    trap _files_stop EXIT
    _files_start "$1" globbolino-trial-sound _files_put_sound || {
        keep=1
        echo "FAIL: a 16 MiB sound: $problem ($work)"
        exit 1
    }
    sleep 0.5
    # The first pop reads the file and converts it; the next ones play what was kept. Then the
    # file goes and the built-in sound plays, for the pops to compare with.
    first=$(_files_pop_ms) || { keep=1; echo "FAIL: a 16 MiB sound: the first pop did not happen ($work)"; exit 1; }
    with=() without=()
    for pop in 1 2 3 4 5 6; do
        [ "$pop" != 4 ] || rm "$home/Windows/qobl_pop.wav"
        took=$(_files_pop_ms) || { keep=1; echo "FAIL: a 16 MiB sound: pop $pop did not happen ($work)"; exit 1; }
        if [ "$pop" -le 3 ]; then with+=("$took"); else without+=("$took"); fi
    done
    slower=$(($(_files_median "${with[@]}") - $(_files_median "${without[@]}")))
    report="pops of ${with[*]} ms with it, ${without[*]} ms without, the first $first ms"
    if [ "$slower" -gt 50 ] || [ $((first - $(_files_median "${without[@]}"))) -gt 300 ]; then
        keep=1
        echo "FAIL: a 16 MiB sound: $report ($work)"
        exit 1
    fi
    echo "PASS: a 16 MiB sound: $report"
)
