#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose: "play" (build and run the
# game) or "test" (build and run every test). Uses sudo when not run as root.
set -euo pipefail

play_packages=(g++ make cmake llvm libsdl2-dev libfreetype-dev libfontconfig-dev fonts-wqy-microhei)
test_packages=("${play_packages[@]}" libgtest-dev xvfb xdotool imagemagick)

case "${1:-}" in
  play) wanted=("${play_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "usage: $0 play|test" >&2; exit 2 ;;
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
