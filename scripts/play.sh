#!/usr/bin/env bash
# Sets up, builds and starts the game. Until the desktop window (build/quillfen) is part of
# the build, this runs the headless simulator on a demo of level 1 instead.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

has_target() { ninja -C build -t targets all 2>/dev/null | grep -q "^$1: "; }

if has_target quillfen; then
  cmake --build build --target quillfen
  exec build/quillfen "$@"
fi

cmake --build build --target quillfen-sim
echo "play: the desktop window is not built yet, so this runs the headless simulator on"
echo "play: the level 1 demo (assets/demo/level1.txt)"
exec build/quillfen-sim --level 1 --invulnerable --network none \
  --script assets/demo/level1.txt "$@"
