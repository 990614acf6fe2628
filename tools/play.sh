#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBBOLINO_TESTS=OFF > /dev/null
cmake --build build -j "$(nproc)" --target globbolino
exec ./build/globbolino
