#!/usr/bin/env bash
# Builds the browser game into build-web/site/ (the page, its JavaScript, the WebAssembly,
# the content, the clips and the font) with Debian's emscripten. Box2D for WebAssembly is
# made once, from Debian's source package, inside build-web/deps/ and reused after that.
# Prints the size that matters on a phone: the wasm and JavaScript gzipped.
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
code=0
for f in "$site/quillfen-core.wasm" "$site/quillfen-core.js" "$site/quillfen.js"; do
  code=$((code + $(gzip -9c "$f" | wc -c)))
done
assets=$(du -sk --exclude='*.wasm' --exclude='quillfen-core.js' --exclude='quillfen.js' "$site" | cut -f1)
printf 'web-build: %s ready; wasm + JavaScript %d KB gzipped (limit 400 KB), assets %d KB\n' \
  "$site/" $(((code + 1023) / 1024)) "$assets"
if ((code > 400 * 1024)); then
  echo "web-build: the wasm and JavaScript are over 400 KB gzipped" >&2
  exit 1
fi
