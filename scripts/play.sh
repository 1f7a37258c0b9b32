#!/usr/bin/env bash
# Sets up, builds every program the README names (the desktop game build/quillfen, the
# simulator build/quillfen-sim and the icon tool build/quillfen_icon) and starts the
# desktop game. In a build configured without the desktop (-DQUILLFEN_DESKTOP=OFF) it runs
# the headless simulator on a demo of level 1 instead.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

has_target() {
  local targets
  targets=$(ninja -C build -t targets all 2>/dev/null) || return 1
  grep -q "^$1: " <<<"$targets"
}

if has_target quillfen; then
  cmake --build build --target quillfen quillfen-sim quillfen_icon
  for exe in build/quillfen build/apps/desktop/quillfen; do
    [[ -x "$exe" ]] && exec "$exe" "$@"
  done
  echo "play: built the quillfen target but found no build/quillfen to start" >&2
  exit 1
fi

cmake --build build --target quillfen-sim quillfen_icon
echo "play: this build has no desktop window, so this runs the headless simulator on"
echo "play: the level 1 demo (assets/demo/level1.txt)"
exec build/quillfen-sim --level 1 --invulnerable --network none --until 65 \
  assets/demo/level1.txt "$@"
