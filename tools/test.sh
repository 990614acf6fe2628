#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then builds the tests again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them once more (tools/sanitize.sh,
# about a minute and a half on 15 cores). With CI set, warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBBOLINO_TESTS=ON -DGLOBBOLINO_WERROR="${CI:+ON}"
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
bash tools/sanitize.sh
