#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose: "play" (build and run the
# game), "test" (build and run every test), "fuzz" (build and run the fuzz targets) or "bench"
# (the benchmarks and the start-up script, with the game it is compared with) or "package"
# (build, check and install the Debian package, tools/package_roundtrip.sh), "web" (the site of
# tools/web.sh) or "web-test" (its tests in chromium, tests/web/run.sh). Uses sudo when not run
# as root.
set -euo pipefail

play_packages=(g++ make cmake llvm libsdl2-dev libx11-dev pkg-config libfreetype-dev libfontconfig-dev fonts-wqy-microhei fonts-dejavu-core)
test_packages=("${play_packages[@]}" libgtest-dev xvfb xdotool imagemagick clang libclang-rt-14-dev
               sway grim libegl-mesa0 libgl1-mesa-dri openbox wmctrl x11-utils)

fuzz_packages=("${play_packages[@]}" clang libclang-rt-14-dev)
bench_packages=("${play_packages[@]}" libbenchmark-dev xvfb sgt-puzzles gcc pkg-config)
# The package's build dependencies are play's (debian/control); its autopkgtest's are the display tools.
package_packages=("${play_packages[@]}" dpkg-dev debhelper fakeroot lintian autopkgtest appstream man-db
                  xvfb xauth xdotool python3)

# The web build's compiler and tools; FreeType comes from Debian's source package (tools/web.sh).
web_packages=(cmake llvm emscripten dpkg-dev python3-fonttools fonts-wqy-microhei fonts-dejavu-core)
web_test_packages=("${web_packages[@]}" chromium)

case "${1:-}" in
  play) wanted=("${play_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  fuzz) wanted=("${fuzz_packages[@]}") ;;
  bench) wanted=("${bench_packages[@]}") ;;
  package) wanted=("${package_packages[@]}") ;;
  web) wanted=("${web_packages[@]}") ;;
  web-test) wanted=("${web_test_packages[@]}") ;;
  *) echo "usage: $0 play|test|fuzz|bench|package|web|web-test" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
