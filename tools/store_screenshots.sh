#!/usr/bin/env bash
# Makes the store entry's screenshots in docs/screenshots/store/: the game takes them itself on
# the headless device (tools/screens/store_screens.cpp), and ImageMagick zooms the 240 x 320 screen x 2
# with whole pixels, leaving out dates so that the same game makes the same files.
#
# Usage: tools/store_screenshots.sh [LANGUAGE...]   (default: en zh-CN)
# A language the interface has no resources for yet fails rather than make Chinese screens.
set -euo pipefail
cd "$(dirname "$0")/.."
languages=("$@")
[ ${#languages[@]} -gt 0 ] || languages=(en zh-CN)
command -v convert >/dev/null || bash tools/deps.sh test  # ImageMagick
cmake -S . -B build >/dev/null
cmake --build build -j 4 --target globbolino_store_screens >/dev/null
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
out=docs/screenshots/store
mkdir -p "$out"
for language in "${languages[@]}"; do
    build/globbolino_store_screens "$language" "$shots"
done
for shot in "$shots"/*.png; do
    convert "$shot" -scale 200% -strip -define png:exclude-chunks=date,time "$out/$(basename "$shot")"
    echo "$out/$(basename "$shot")"
done
