#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench) and runs them; arguments go to the benchmark
# program, e.g. bash tools/bench.sh --benchmark_filter=Tap --benchmark_repetitions=5
# The machine may be shared and noisy: compare the figures of one run with each other. By
# default each benchmark runs five times, the runs of all of them shuffled together so that a
# noisy minute falls on each alike, and the medians are the figures to read.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DGLOBBOLINO_TESTS=OFF -DGLOBBOLINO_BENCH=ON > /dev/null
cmake --build build-bench -j "$(nproc)" --target globbolino_bench
exec ./build-bench/globbolino_bench --benchmark_enable_random_interleaving=true --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true "$@"
