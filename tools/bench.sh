#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench) and runs them; arguments go to the benchmark
# program, e.g. bash tools/bench.sh --benchmark_filter=Tap --benchmark_repetitions=5
# The machine may be shared and noisy: compare the figures of one run with each other.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh play
if ! dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q 'install ok installed'; then
  as_root=()
  [ "$(id -u)" -ne 0 ] && as_root=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" apt-get install -y -q --no-install-recommends libbenchmark-dev
fi
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DGLOBBOLINO_TESTS=OFF -DGLOBBOLINO_BENCH=ON > /dev/null
cmake --build build-bench -j "$(nproc)" --target globbolino_bench
exec ./build-bench/globbolino_bench "$@"
