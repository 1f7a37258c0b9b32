#!/usr/bin/env bash
# Installs the Debian packages Quillfen needs to build, test and play. Quiet when
# everything is already there.
set -euo pipefail

# The one list of packages, one a line (add new ones anywhere, with what needs them). A
# fresh Debian 12 has none of them; apt-get installs with --no-install-recommends, so
# everything a step runs is named here, not left to a recommendation.
PACKAGES=(
  # building and testing
  cmake
  ninja-build
  g++
  libgtest-dev
  libgmock-dev
  googletest
  libbenchmark-dev
  # the game's libraries
  libbox2d-dev
  nlohmann-json3-dev
  libcli11-dev
  libsdl2-dev
  libsdl2-mixer-dev
  libsdl2-ttf-dev
  libsdl2-image-dev
  fonts-dejavu-core
  # the window test: a virtual X display (xvfb-run needs xauth) driven by xdotool
  xvfb
  xauth
  xdotool
  # the Debian package: dpkg-shlibdeps and dpkg-buildflags (dpkg-dev) and file, which
  # cpack uses to find the programs; desktop-file-validate checks the menu entry and
  # lintian the whole package
  dpkg-dev
  file
  desktop-file-utils
  lintian
  # the web build (dpkg-source from dpkg-dev unpacks Box2D's source package) and its
  # browser test: node runs it, npm installs playwright-core over https
  emscripten
  nodejs
  npm
  ca-certificates
  chromium
  # the web site: the font cut to the game's characters (fonttools), brotli copies and the
  # WOFF2 font (python3-brotli), the page's JavaScript minified (terser)
  python3-fonttools
  python3-brotli
  node-terser
  # the fuzz targets and the clang build: clang with its libFuzzer and sanitizer runtimes
  clang
  libclang-rt-14-dev
  # the code's habits: clang-tidy (with run-clang-tidy) and clang-format
  clang-tidy
  clang-format
)

# A package whose command the machine already has another way counts as there: a Node.js
# from elsewhere carries its own npm and conflicts with Debian's.
declare -A COMMAND_OF=([npm]=npm)

missing=()
for package in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] && continue
  command=${COMMAND_OF[$package]:-}
  [[ -n $command ]] && command -v "$command" >/dev/null && continue
  missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup: installing ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
# No questions; through env, because sudo does not pass the caller's environment on.
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
"${apt[@]}" update -q
"${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
