#!/usr/bin/env bash
# The web build's tests in Debian's chromium: bash tests/web/run.sh SITE, where SITE is what
# `bash tools/web.sh build SITE` wrote. Installs puppeteer-core from npm the first time (nothing
# downloads a browser: the tests drive /usr/bin/chromium) and runs tests/web/run.js.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 SITE [WORDS]" >&2; exit 2; }
command -v chromium >/dev/null || { echo "chromium is not installed (apt-get install chromium)" >&2; exit 77; }
export PUPPETEER_SKIP_DOWNLOAD=1 PUPPETEER_SKIP_CHROMIUM_DOWNLOAD=1
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  # Debian's nodejs (which emscripten brings) comes without npm; a node that has its own keeps it.
  if ! command -v npm >/dev/null; then
    as_root=()
    [ "$(id -u)" -ne 0 ] && as_root=(sudo)
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends npm
  fi
  (cd "$here" && npm ci --ignore-scripts --no-audit --no-fund >/dev/null)
fi
# puppeteer-core keeps no browser of its own; a browser found beside it came from a download.
if find "$here/node_modules" "${PUPPETEER_CACHE_DIR:-$HOME/.cache/puppeteer}" -maxdepth 3 \
     \( -name 'chrome-linux*' -o -name 'chrome-headless-shell*' \) 2>/dev/null | grep -q .; then
  echo "a downloaded browser was found; the tests use Debian's chromium only" >&2
  exit 1
fi
exec node "$here/run.js" "$@"
