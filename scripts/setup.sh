#!/usr/bin/env bash
# Installs the Debian packages Quillfen needs to build, test and play. Quiet when
# everything is already there.
set -euo pipefail

# The one list of packages. Add new ones here.
PACKAGES=(
  cmake ninja-build g++
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libbox2d-dev nlohmann-json3-dev libcli11-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev fonts-dejavu-core
  xvfb xdotool
  emscripten chromium
  clang
  libclang-rt-14-dev
  python3
  python3-fonttools
  python3-brotli
  node-terser
)

missing=()
for package in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup: installing ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
