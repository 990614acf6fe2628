#!/usr/bin/env bash
# The Debian package's whole round trip, on this machine: installs the package's build
# dependencies; builds it from a copy of the tree (dpkg-buildpackage -us -uc -b); checks the
# .deb and .changes with lintian (no error, no warning) and its metainfo with appstreamcli;
# installs it with apt; runs its autopkgtest against the installed game (autopkgtest's null
# runner); checks the manual page; removes it with apt-get purge and checks that no file of it
# is left.
#
# Needs dpkg and root (or sudo). Leaves the machine as it found it, but for the packaging tools
# of `tools/deps.sh package`: what apt installs on the way (build dependencies, the game's
# dependencies) is purged again, and the build happens in a temporary folder. A game package
# left installed by an earlier run that stopped half-way is purged first.
#
# Usage: tools/package_roundtrip.sh [KEEP-FOLDER]   (the built packages are copied there)
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
keep=${1:+$(realpath -m "$1")}
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
# apt as root; it waits for another apt or dpkg that holds the lock instead of failing at once.
apt=("${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 -y)
step() { echo "== $*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

bash tools/deps.sh package

# The package's version; CMake refuses to configure when the project's or the metainfo's differs.
version=$(dpkg-parsechangelog -S Version)

# The game package is known to dpkg in any state but "not installed" (half-installed, its
# configuration files left, ...).
game_present() { [[ "$(dpkg-query -W -f='${db:Status-Abbrev}' globbolino 2>/dev/null)" == ?[!n]* ]]; }
installed_packages() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture}\n' | awk '$1 ~ /^.i/ { print $2 }' | sort; }
work=$(mktemp -d "${TMPDIR:-/tmp}/globbolino-package.XXXXXX")
before="$work/installed-before"
cleanup() {
    local status=$?
    set +e
    game_present && "${apt[@]}" -q purge globbolino >/dev/null
    # Whatever apt installed on the way goes again.
    if [ -s "$before" ]; then
        mapfile -t added < <(installed_packages | comm -13 "$before" -)
        if [ ${#added[@]} -gt 0 ]; then
            echo "== removing what was installed on the way: ${added[*]}"
            "${apt[@]}" -q purge "${added[@]}" >/dev/null
        fi
    fi
    rm -rf "$work"
    [ $status = 0 ] && echo "PASS: the package builds, passes lintian, installs, plays and goes cleanly"
    exit $status
}
trap cleanup EXIT

if game_present; then
    step "purging the game package an earlier run left installed"
    "${apt[@]}" -q purge globbolino
fi
installed_packages >"$before"

step "a copy of the tree"
tree="$work/globbolino-$version"
mkdir -p "$tree"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # The tracked files as they are now, and new ones that are not ignored.
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
        tar --null -T - -cf - | tar -xf - -C "$tree"
else
    tar --exclude='./build*' --exclude='./obj-*' -cf - . | tar -xf - -C "$tree"
fi

step "build dependencies"
(cd "$tree" && "${apt[@]}" -qq build-dep ./ >/dev/null)

step "dpkg-buildpackage"
(cd "$tree" && DEB_BUILD_OPTIONS="parallel=${JOBS:-4}" dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1) ||
    { tail -n 40 "$work/build.log"; fail "the package did not build"; }
deb=$(ls "$work"/globbolino_"$version"_*.deb)
changes=$(ls "$work"/globbolino_"$version"_*.changes)
echo "$(basename "$deb")"

step "lintian"
lintian_status=0
lintian --fail-on error,warning --display-level '>=warning' "$changes" >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
[ $lintian_status = 0 ] || fail "lintian reports errors or warnings"

step "appstream metainfo"
dpkg-deb -x "$deb" "$work/contents"
appstreamcli validate --no-net --pedantic "$work"/contents/usr/share/metainfo/*.metainfo.xml
# With the address of the published screenshots (GLOBBOLINO_SCREENSHOTS_URL) it must hold too.
sed 's|@SCREENSHOTS_URL@|https://screenshots.invalid/store|' resources/globbolino.metainfo.xml >"$work/with-screenshots.xml"
appstreamcli validate --no-net --pedantic "$work/with-screenshots.xml"
for shot in $(sed -n 's|.*>@SCREENSHOTS_URL@/\(.*\)</image>|\1|p' resources/globbolino.metainfo.xml); do
    [ -f "docs/screenshots/store/$shot" ] || echo "note: docs/screenshots/store/$shot is not made yet (tools/store_screenshots.sh)"
done

step "apt install"
"${apt[@]}" -q install "$deb" >/dev/null
dpkg -L globbolino >"$work/files"

step "autopkgtest (null runner) against the installed game"
"${as_root[@]}" autopkgtest --no-built-binaries --output-dir "$work/autopkgtest" "$tree" -- null \
    >"$work/autopkgtest.log" 2>&1 || { cat "$work/autopkgtest.log"; fail "the autopkgtest failed"; }
grep -A3 'summary$' "$work/autopkgtest.log" | tail -n +2

step "the manual page"
[ "$(man -w globbolino)" = /usr/share/man/man6/globbolino.6.gz ] || fail "man does not find globbolino(6)"
warnings=$(man --warnings globbolino 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man reports: $warnings"

[ -z "$keep" ] || { mkdir -p "$keep"; cp "$deb" "$changes" "$keep"/; }

step "apt-get purge"
"${apt[@]}" -q purge globbolino >/dev/null
left=$(while IFS= read -r path; do
    # Folders the package shares with others stay; its own go.
    if [ -d "$path" ]; then
        case "$path" in /usr/share/globbolino | /usr/share/doc/globbolino) echo "$path" ;; esac
    elif [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
done <"$work/files")
[ -z "$left" ] || fail "files of the package are left: $left"
