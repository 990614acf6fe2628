#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs each from its seed corpus: bash tools/fuzz.sh [seconds per target, default 600].
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
bash tools/deps.sh fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g -O1"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBBOLINO_TESTS=OFF -DGLOBBOLINO_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_ASM_COMPILER=clang \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null
cmake --build build-fuzz -j "$(nproc)" --target state_file_fuzzer bitmap_fuzzer
export LSAN_OPTIONS="suppressions=$PWD/tools/fuzz/lsan.supp"
for target in state_file:tools/fuzz/corpus/state_file bitmap:tests/device/fuzz/corpus; do
  seeds=${target#*:}
  target=${target%%:*}
  work="build-fuzz/corpus-$target"
  mkdir -p "$work"
  echo "== $target: $seconds s"
  "build-fuzz/${target}_fuzzer" -max_total_time="$seconds" -max_len=24000 -print_final_stats=1 \
    "$work" "$seeds"
done
