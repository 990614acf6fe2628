#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then builds the tests again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them once more (tools/sanitize.sh,
# about a minute and a half on 15 cores), builds the web site and plays it in Debian's chromium
# (tools/web.sh, tests/web/run.sh). Last, where dpkg and root are at hand, the Debian
# package's round trip (tools/package_roundtrip.sh, about a minute). With CI set, warnings are
# errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBBOLINO_TESTS=ON -DGLOBBOLINO_WERROR="${CI:+ON}"
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
bash tools/sanitize.sh
# The web build, and its tests in Debian's chromium against the site served on 127.0.0.1.
bash tools/deps.sh web-test
bash tools/web.sh build build-web/site
bash tests/web/run.sh build-web/site
# The Debian package's round trip (build, lintian, install, autopkgtest, purge) where this
# machine lets it run: dpkg, and root or sudo without a password.
if command -v dpkg >/dev/null && { [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; }; then
  JOBS="$(nproc)" bash tools/package_roundtrip.sh
else
  echo "Skipping the package round trip: it needs dpkg and root or sudo"
fi
