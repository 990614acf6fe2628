#!/usr/bin/env bash
# Long monkey play: builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-monkey (or, with --plain, as usual in build) and plays the monkey's runs, each in its
# own process, with TAPS taps in all (default 1200000) shared evenly among them.
#   bash tools/monkey.sh [--plain] [TAPS]
# GLOBBOLINO_MONKEY_SEED=N shifts every run's seed, for a different million taps.
set -euo pipefail
cd "$(dirname "$0")/.."
plain=0
if [ "${1:-}" = "--plain" ]; then plain=1; shift; fi
total="${1:-1200000}"
bash tools/deps.sh test

if [ "$plain" = 1 ]; then
  dir=build
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBBOLINO_TESTS=ON > /dev/null
else
  dir=build-monkey
  flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBBOLINO_TESTS=ON \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null
fi
cmake --build "$dir" -j "$(nproc)" --target globbolino_game_tests
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/fuzz/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

runs=$("$dir/globbolino_game_tests" --gtest_list_tests --gtest_filter='Runs/Monkey.*' |
  awk '/^Runs\/Monkey\./ { suite = $1 } /^  / { print suite $1 }')
count=$(echo "$runs" | wc -l)
per_run=$(( (total + count - 1) / count ))
echo "== $count runs of $per_run taps ($dir)"
export GLOBBOLINO_MONKEY_TAPS="$per_run"
# The runs' device folders, apart from those of the usual test runs.
export TEST_TMPDIR="$PWD/$dir/monkey-tmp"
mkdir -p "$TEST_TMPDIR"
start=$(date +%s)
status=0
echo "$runs" | xargs -P "$count" -I{} sh -c \
  '"$0/globbolino_game_tests" --gtest_filter="$1" > "$0/monkey-$(echo "$1" | tr / _).log" 2>&1' "$dir" {} || status=$?
for run in $runs; do
  log="$dir/monkey-$(echo "$run" | tr / _).log"
  if grep -q '^\[  PASSED  \] 1 test' "$log"; then
    grep '^monkey ' "$log" || true
  else
    echo "== $run failed: $log"
    tail -n 60 "$log"
    status=1
  fi
done
echo "== $((per_run * count)) taps in $(( $(date +%s) - start )) s: $([ "$status" = 0 ] && echo passed || echo FAILED)"
exit "$status"
