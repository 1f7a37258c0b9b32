#!/usr/bin/env bash
# Makes the Debian package: sets up, builds the game without tests in
# build-package/ (or BUILD_DIR) with the compiler and linker flags Debian builds its
# packages with (dpkg-buildflags, all hardening on) and the programs in /usr/games, and
# runs `cpack -G DEB` there. Prints the package's path on its last line.
#   scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
dir=${1:-build-package}
mkdir -p "$dir"
# The flags as they are (build type None, as Debian's own CMake builds have it), CPPFLAGS
# (the fortified functions) with the compiler's; cpack strips the debug information.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DQUILLFEN_TESTS=OFF \
  -DQUILLFEN_BENCH=OFF -DCMAKE_INSTALL_BINDIR=games \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >"$dir/last-configure.log" 2>&1 ||
  { cat "$dir/last-configure.log" >&2; echo "package: configuring $dir failed" >&2; exit 1; }
cmake --build "$dir" -j "$(nproc)" >"$dir/last-build.log" 2>&1 ||
  { tail -40 "$dir/last-build.log" >&2; echo "package: the build failed" >&2; exit 1; }
rm -f "$dir"/quillfen_*.deb
(cd "$dir" && cpack -G DEB >last-cpack.log 2>&1) ||
  { cat "$dir/last-cpack.log" >&2; echo "package: cpack failed" >&2; exit 1; }
ls "$PWD/$dir"/quillfen_*.deb
