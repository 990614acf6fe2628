#!/usr/bin/env bash
# The walls between the parts, as the files write them: the build's include paths keep each
# part from reaching what it must not (CMakeLists.txt), and this names every line that tries.
#
#   bash tools/check_includes.sh [TREE]    (the tree holding this script when left out)
#
# - The game (engine/ persistence/ presentation/ shell/ dialogs/) includes its own folders,
#   device/platform.h and resources/resource.h, and the C++ library's headers: nothing else.
# - The game's tests, the tools and the benchmarks include nothing of device/src/: what they
#   take of the device is in device/headless.h and device/inspect.h.
# - SDL's headers are included by the desktop's files (device/src/sdl_*) and their tests
#   (tests/desktop/, tests/device/sdl_*) alone; FreeType's and fontconfig's by the fonts files;
#   Xlib's by the desktop's X11 files (device/src/sdl_x11_*).
# Prints each offending line as FILE:LINE: TEXT (why) and fails when there is one.
set -uo pipefail
tree=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$tree" || exit 2

faults=0
fault() {  # file, line number, text, why
  printf '%s:%s: %s (%s)\n' "$1" "$2" "$3" "$4"
  faults=$((faults + 1))
}

# Every #include of the C and C++ files under the folders given: FILE<TAB>LINE<TAB>TEXT.
includes() {
  find "$@" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' -o -name '*.hpp' \) -print0 2>/dev/null |
    sort -z | xargs -0 -r grep -Hn -E '^[[:space:]]*#[[:space:]]*include' |
    sed -E 's/^([^:]*):([0-9]+):/\1\t\2\t/'
}

# The game's own includes.
while IFS=$'\t' read -r file line text; do
  target=$(sed -nE 's/.*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/p' <<<"$text")
  if [ -n "$target" ]; then
    case "$target" in
      *..*) fault "$file" "$line" "$text" "the game names no path with .." ;;
      device/platform.h | resources/resource.h) ;;
      engine/* | persistence/* | presentation/* | shell/* | dialogs/*) ;;
      *) fault "$file" "$line" "$text" "the game includes its own folders, device/platform.h and resources/resource.h alone" ;;
    esac
  elif ! grep -qE '#[[:space:]]*include[[:space:]]*<[a-z_]+>' <<<"$text"; then
    fault "$file" "$line" "$text" "the game includes no header but the C++ library's"
  fi
done < <(includes engine persistence presentation shell dialogs)

# The game's tests, the tools and the benchmarks.
while IFS=$'\t' read -r file line text; do
  if grep -qE '#[[:space:]]*include[[:space:]]*"([^"]*/)?\.\./' <<<"$text"; then
    fault "$file" "$line" "$text" "a test or tool names no path with .."
  elif grep -qE '#[[:space:]]*include[[:space:]]*[<"]device/src/' <<<"$text"; then
    fault "$file" "$line" "$text" "a test of the game or a tool takes the device from device/headless.h and device/inspect.h"
  fi
done < <(includes tests/game tests/support tools bench)

# SDL, Xlib, FreeType and fontconfig, wherever they are included.
while IFS=$'\t' read -r file line text; do
  if grep -qE '#[[:space:]]*include[[:space:]]*[<"](SDL2?/|SDL[_.a-z0-9]*\.h)' <<<"$text"; then
    case "$file" in
      device/src/sdl_* | tests/device/sdl_* | tests/desktop/*) ;;
      *) fault "$file" "$line" "$text" "only the desktop's sdl_* files and their tests include SDL" ;;
    esac
  fi
  if grep -qE '#[[:space:]]*include[[:space:]]*[<"]X11/' <<<"$text"; then
    case "$file" in
      device/src/sdl_x11_*) ;;
      *) fault "$file" "$line" "$text" "only the desktop's sdl_x11_* files include Xlib" ;;
    esac
  fi
  if grep -qE '#[[:space:]]*include[[:space:]]*([<"](ft2build\.h|freetype2?/|fontconfig/)|FT_[A-Z_]+_H)' <<<"$text"; then
    case "$file" in
      device/src/fonts.cpp | device/src/web_fontconfig.cpp | device/src/web_fontconfig/*) ;;
      *) fault "$file" "$line" "$text" "only the fonts files include FreeType and fontconfig" ;;
    esac
  fi
done < <(includes device engine persistence presentation shell dialogs tests tools bench resources)

if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) through a wall" >&2
  exit 1
fi
echo "Every include keeps to its part's walls"
