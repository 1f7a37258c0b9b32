#!/usr/bin/env bash
# Builds the browser game into build-web/site/ (the page, its JavaScript, the WebAssembly,
# the content, the clip descriptions and their synthesizer, the cut font, the icons, the
# manifest and the service worker, each text and wasm file with its .br and .gz) with
# Debian's emscripten. Box2D for WebAssembly is made once, from Debian's source package,
# inside build-web/deps/ and reused after that. Prints what matters on a phone: the bytes
# a first visit fetches before the first frame (the build fails over 350 KB).
# Usage: scripts/web-build.sh [BUILD_DIR]   (default build-web)
# QUILLFEN_WERROR=ON in the environment makes warnings errors (the test builds do).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build-web}
if ! command -v emcmake >/dev/null; then
  echo "web-build: emscripten is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
node=$(command -v node || command -v nodejs || true)
[[ -n $node ]] || { echo "web-build: node is not installed" >&2; exit 1; }

werror=-DQUILLFEN_WERROR=${QUILLFEN_WERROR:-OFF}
if [[ ! -f $dir/build.ninja ]]; then
  emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DQUILLFEN_WEB=ON "$werror" \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$node" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log" >&2; echo "web-build: configure failed" >&2; exit 1; }
  rm -f "$dir.configure.log"
elif ! grep -q "^QUILLFEN_WERROR:BOOL=${QUILLFEN_WERROR:-OFF}\$" "$dir/CMakeCache.txt"; then
  cmake "$werror" "$dir" >/dev/null
fi
log=$dir/last-build.log
if ! cmake --build "$dir" -j "$(nproc)" >"$log" 2>&1; then
  # Node programs print their minified source on errors: keep lines short.
  cut -c1-400 "$log" | tail -40 >&2
  echo "web-build: build failed (the whole output is in $log)" >&2
  exit 1
fi

site=$dir/site
printf 'web-build: %s ready; %s\n' "$site/" "$(cat "$dir/site-summary.txt")"
