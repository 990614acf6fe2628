#!/usr/bin/env bash
# Shows that a change left every screen and state file as it was: builds tools/screens/screens.cpp at
# BASE (default: HEAD) and in the working tree, plays the same scenes with both, and compares
# the pictures pixel by pixel and the state files byte by byte.
#
#   bash tools/compare_screens.sh [BASE]
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-HEAD}
work=$(mktemp -d)
trap 'git worktree remove --force "$work/base" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

shots() {  # SOURCE-TREE BUILD-FOLDER OUT-FOLDER
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBBOLINO_TESTS=OFF >/dev/null
  cmake --build "$2" -j "$(nproc)" --target globbolino_screens >/dev/null
  "$2/globbolino_screens" "$3"
}

git worktree add --detach "$work/base" "$base" >/dev/null 2>&1
shots "$work/base" "$work/base-build" "$work/before"
shots . "$work/now-build" "$work/after"

status=0
for before in "$work"/before/*; do
  name=$(basename "$before")
  after="$work/after/$name"
  if [ ! -e "$after" ]; then
    echo "missing now: $name"; status=1
  elif [[ $name == *.png ]]; then
    differing=$(compare -metric AE "$before" "$after" null: 2>&1 || true)
    [ "$differing" = 0 ] || { echo "differs: $name ($differing pixels)"; status=1; }
  elif ! cmp -s "$before" "$after"; then
    echo "differs: $name"; status=1
  fi
done
for after in "$work"/after/*; do
  [ -e "$work/before/$(basename "$after")" ] || { echo "new now: $(basename "$after")"; status=1; }
done
count=$(ls "$work/before" | wc -l)
[ $status -eq 0 ] && echo "same: all $count screens and state files"
exit $status
