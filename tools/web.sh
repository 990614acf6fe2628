#!/usr/bin/env bash
# The game in a browser.
#
#   bash tools/web.sh build OUT   writes the static site into the folder OUT
#   bash tools/web.sh serve       builds it into build-web/site and serves it on http://127.0.0.1:8080/
#
# Everything comes from Debian: the compiler is Debian 12's emscripten, FreeType is built for
# wasm from Debian's source package (fetched once into build-web/, with the source lines for
# Debian's own archive added when the machine has none), and the fonts are the desktop's,
# subset to what the game can show. Emscripten's ports, which download, are never used.
# Packages that are missing are installed (with sudo when not run as root).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
work=${GLOBBOLINO_WEB_BUILD:-$here/build-web}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get source needs source lines; a machine set up from Debian's images often has only the
# binary ones. The source lines added point at Debian's own archive, as the binary ones do.
ensure_source_lines() {
  if apt-get indextargets --format '$(TARGET_OF)' 2>/dev/null | grep -qx deb-src; then return 0; fi
  echo "Adding the source lines of Debian's archive"
  as_root tee /etc/apt/sources.list.d/globbolino-sources.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  as_root apt-get -o DPkg::Lock::Timeout=600 update -q
}

# The compiler's settings: Debian's emscripten comes with its system libraries built and its
# cache frozen, which it reads as root or as any user and never adds to, so that nothing (no
# port) is downloaded or built into it. Debian's nodejs finds the package's JavaScript modules
# (acorn) by itself; another node needs to be told where they are.
setup_compiler() {
  export EM_FROZEN_CACHE=1
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
}

# FreeType for wasm, from Debian's source package, once: without zlib, bzip2, PNG, Brotli and
# HarfBuzz (the game's fonts are plain TrueType outlines).
build_freetype() {
  local prefix="$work/freetype"
  [ -e "$prefix/lib/libfreetype.a" ] && return 0
  ensure_source_lines
  local source="$work/freetype-source"
  rm -rf "$source" && mkdir -p "$source"
  (cd "$source" && apt-get source --download-only -q freetype >/dev/null && dpkg-source -x ./*.dsc tree >/dev/null)
  emcmake cmake -S "$source/tree" -B "$work/freetype-build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON >/dev/null
  cmake --build "$work/freetype-build" -j 4 >/dev/null
  cmake --install "$work/freetype-build" >/dev/null
}

# The game for wasm, with the fonts it brings in its data file.
build_game() {
  /usr/bin/python3 "$here/tools/web/subset_fonts.py" "$here/resources/globbolino.rc" "$work/fonts" >/dev/null
  if [ ! -e "$work/game/CMakeCache.txt" ]; then
    emcmake cmake -S "$here" -B "$work/game" -DCMAKE_BUILD_TYPE=Release -DGLOBBOLINO_TESTS=OFF \
      -DGLOBBOLINO_WERROR=ON -DGLOBBOLINO_WEB_FREETYPE="$work/freetype" -DGLOBBOLINO_WEB_FONTS="$work/fonts" >/dev/null
  fi
  cmake --build "$work/game" -j 4 --target globbolino
}

build_site() {
  local out=$1
  bash "$here/tools/deps.sh" web
  mkdir -p "$work"
  setup_compiler
  build_freetype
  build_game
  mkdir -p "$out"
  cp "$work"/game/globbolino.{js,wasm,data} "$out/"
  cp "$here"/tools/web/site/* "$out/"
  cp "$here"/resources/globbolino{.htm,.en.htm,.css} "$out/"
  cp "$here"/resources/icons/hicolor/48/globbolino.png "$out/icon-48.png"
  cp "$here"/resources/icons/web/*.png "$out/"
  /usr/bin/python3 "$here/tools/web/service_worker.py" "$out"
  echo "The site is in $out"
}

case "${1:-}" in
  build)
    [ $# -eq 2 ] || { echo "usage: $0 build OUT" >&2; exit 2; }
    build_site "$2"
    ;;
  serve)
    build_site "$work/site"
    echo "Serving the game on http://127.0.0.1:8080/ (Ctrl+C ends)"
    exec python3 -m http.server 8080 --bind 127.0.0.1 --directory "$work/site"
    ;;
  *) echo "usage: $0 build OUT | serve" >&2; exit 2 ;;
esac
