#!/usr/bin/env bash
# ThreadSanitizer over the program's threads (the later copies' listener, the controllers'
# watch, the fonts' start, the help viewer's reaper, SDL's own), in build-tsan: the device and
# game tests, then the real program on a virtual display while later copies ask without a pause
# during its end, closed each way (SIGTERM, the window's close button, Ctrl+Q) and once just after
# a sound. Any report of ThreadSanitizer fails the script.
#
# Usage: tools/tsan.sh [ROUNDS]   (ROUNDS of the real program's end, 6 by default)
# Built with clang and its ThreadSanitizer runtime (tools/deps.sh test installs both).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-6}
bash tools/deps.sh test
flags="-fsanitize=thread -fno-omit-frame-pointer -g -O1"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBBOLINO_TESTS=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DGLOBBOLINO_WERROR="${CI:+ON}" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" > /dev/null
cmake --build build-tsan -j "${JOBS:-4}" --target globbolino_device_tests globbolino_desktop_tests globbolino_game_tests globbolino
reports=$(mktemp -d "${TMPDIR:-/tmp}/globbolino-tsan.XXXXXX")
# Every process writes its reports to a file of its own; a report also makes it exit with 66.
export TSAN_OPTIONS="halt_on_error=0 exitcode=66 second_deadlock_stack=1 log_path=$reports/report"
# Without the randomisation of the address space, which can put memory where ThreadSanitizer
# does not expect it.
run=()
setarch "$(uname -m)" -R true 2>/dev/null && run=(setarch "$(uname -m)" -R)

# ----- the device and game tests -----
"${run[@]}" ctest --test-dir build-tsan --output-on-failure -j "${JOBS:-4}" -E '_e2e$|artwork'

# ----- the real program's end, while later copies ask -----
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v python3 >/dev/null || {
    echo "tsan.sh: Xvfb, xdotool or python3 missing: the real program was not run" >&2
    exit 1
}
source tests/e2e/common.sh
trap 'cleanup; rm -rf "$reports"' EXIT
start_played_device globbolino-tsan
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
program=build-tsan/globbolino
socket="$home/Windows/.globbolino.socket"
for round in $(seq "$rounds"); do
    case $((round % 3)) in
    0) close=sigterm ;;
    1) close=window ;;
    2) close=ctrl+q ;;
    esac
    "${run[@]}" "$program" 2>"$work/program.err" &
    pid=$!
    window=$(find_window)
    [ -n "$window" ] || fail "round $round: no window named Globbolino appeared"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    for _ in $(seq 100); do
        [ -S "$socket" ] && [ "$(file_size "$state")" = "$state_size" ] && break
        sleep 0.1
    done
    if [ "$round" = 1 ]; then  # two taps in the middle: a pop and its sound, mostly
        for _ in 1 2; do
            xdotool mousemove --window "$window" 240 340 click 1
            sleep 0.3
        done
    fi
    # Later copies asking as fast as they can, through the program's end: raw requests on the
    # socket, and one copy of the program itself.
    python3 - "$socket" <<'PY' &
import socket, sys, time
end = time.time() + 3
while time.time() < end:
    try:
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.connect(sys.argv[1])
        s.send(b"R")
        s.close()
    except OSError:
        time.sleep(0.001)
PY
    asking=$!
    "${run[@]}" "$program" 2>"$work/later.err" &
    later=$!
    sleep 0.5
    case $close in
    sigterm) kill -TERM "$pid" ;;
    *) python3 tests/e2e/close_request.py "$close" "$window" > /dev/null ;;
    esac
    status=0
    wait "$pid" || status=$?
    wait "$asking" || true
    # The later copy handed over, or found the program ending, or started once it had ended.
    for _ in $(seq 100); do
        kill -0 "$later" 2>/dev/null || break
        sleep 0.1
        [ "$_" = 50 ] && kill -TERM "$later"
    done
    wait "$later" || true
    echo "round $round: closed by $close, exit $status"
    [ "$status" = 0 ] || [ "$status" = 66 ] || fail "round $round: the program ended with $status"
done
if compgen -G "$reports/report*" > /dev/null; then
    cat "$reports"/report*
    echo "FAIL: ThreadSanitizer reported the above"
    exit 1
fi
echo "PASS: ThreadSanitizer reported nothing"
