#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitize
# (the end-to-end tests of the real program excepted: they run with the usual test command).
# It is built with clang, so that together with the usual build (GCC) both compilers see the
# code; with CI set, warnings are errors in both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBBOLINO_TESTS=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DGLOBBOLINO_WERROR="${CI:+ON}" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null
cmake --build build-sanitize -j "$(nproc)" --target globbolino_device_tests globbolino_desktop_tests globbolino_game_tests
export ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/fuzz/lsan.supp"
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)" -E '_e2e$' -LE desktop
# The desktop backend's tests run SDL's own video driver, whose libraries SDL loads and unloads:
# what they keep shows as leaked from an unknown module, which no suppression can name. Every
# other fault of memory still stops them.
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)" -L desktop
