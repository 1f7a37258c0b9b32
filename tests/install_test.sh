#!/usr/bin/env bash
# An installed tree works wherever it is moved: `cmake --install` into a prefix, move the
# prefix, then both programs find their content, clips and icons beside themselves (the
# checkout and the build folder play no part); without the content the simulator says
# where it looked.
#   tests/install_test.sh BUILD_DIR
set -uo pipefail

build=$(realpath "${1:?usage: install_test.sh BUILD_DIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

cmake --install "$build" --prefix "$work/first" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install did not finish"; }
mv "$work/first" "$work/moved"
prefix=$work/moved
cd "$work"  # nothing relative to the current folder either

for f in bin/quillfen-sim share/quillfen/scenes/GamePlay.json share/quillfen/art/sprites.json \
         share/quillfen/levels/level20.json share/doc/quillfen/examples/level1.txt \
         share/doc/quillfen/copyright share/man/man6/quillfen-sim.6.gz; do
  [[ -f $prefix/$f ]] || fail "the install has no $f"
done

# The level 1 demo, held to the end: the level completes.
"$prefix/bin/quillfen-sim" --level 1 --invulnerable --network none --until 65 \
  --settings "$work/sim.json" "$prefix/share/doc/quillfen/examples/level1.txt" >"$work/sim.log" 2>&1 ||
  { cat "$work/sim.log"; fail "quillfen-sim from the moved prefix failed"; }
grep -q '^59.500 In 60 seconds' "$work/sim.log" ||
  { cat "$work/sim.log"; fail "quillfen-sim from the moved prefix did not complete level 1"; }
echo "ok: quillfen-sim from a moved prefix completes the level 1 demo"

if [[ -x $build/quillfen ]]; then
  for f in bin/quillfen share/applications/quillfen.desktop share/man/man6/quillfen.6.gz \
           share/icons/hicolor/48x48/apps/quillfen.png share/icons/hicolor/512x512/apps/quillfen.png; do
    [[ -f $prefix/$f ]] || fail "the install has no $f"
  done
  clips=$(find "$prefix/share/quillfen/audio" -name '*.wav' | wc -l)
  [[ $clips -ge 1 ]] || fail "the install has no clips in share/quillfen/audio"
  printf '1 state\n2 screenshot %s\n' "$work/shot.png" >"$work/script.txt"
  SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
    "$prefix/bin/quillfen" --fast --level 1 --settings "$work/game.json" \
    --script "$work/script.txt" >"$work/game.log" 2>&1 ||
    { cat "$work/game.log"; fail "quillfen from the moved prefix failed"; }
  grep -q '"scene":"GamePlay"' "$work/game.log" ||
    { cat "$work/game.log"; fail "quillfen from the moved prefix did not reach the play scene"; }
  # Every clip and the font were found (the game says so when one is not).
  if grep -E '^(sound: no file|sound: cannot read|text: )' "$work/game.log"; then
    fail "quillfen from the moved prefix missed a clip or its font"
  fi
  [[ -s $work/shot.png ]] || fail "quillfen from the moved prefix saved no screenshot"
  echo "ok: quillfen from a moved prefix plays level 1 with its clips and font"
fi

# Without its content the program names the place it looked in.
mv "$prefix/share/quillfen" "$prefix/share/elsewhere"
if "$prefix/bin/quillfen-sim" --level 1 --until 1 </dev/null >"$work/missing.log" 2>&1; then
  fail "quillfen-sim ran without its content"
fi
grep -qF "$prefix/share/quillfen" "$work/missing.log" ||
  { cat "$work/missing.log"; fail "without its content, quillfen-sim did not say where it looked"; }
echo "ok: without its content, quillfen-sim names $prefix/share/quillfen"
