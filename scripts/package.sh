#!/usr/bin/env bash
# Makes the Debian package: sets up, builds a Release build without tests in
# build-package/ (or BUILD_DIR) and runs `cpack -G DEB` there. Prints the package's path.
#   scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
dir=${1:-build-package}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_TESTS=OFF \
  -DQUILLFEN_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" >"$dir/last-build.log" 2>&1 ||
  { tail -40 "$dir/last-build.log" >&2; echo "package: the build failed" >&2; exit 1; }
rm -f "$dir"/quillfen_*.deb
(cd "$dir" && cpack -G DEB >last-cpack.log 2>&1) ||
  { cat "$dir/last-cpack.log" >&2; echo "package: cpack failed" >&2; exit 1; }
ls "$PWD/$dir"/quillfen_*.deb
