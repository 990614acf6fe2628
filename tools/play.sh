#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "The playable program is not built yet: only the tests run for now (bash tools/test.sh)." >&2
exit 1
