#!/usr/bin/env bash
# Builds the Debian package from a build folder (cpack -G DEB) and checks it: its fields
# and dependencies (Debian's runtime libraries, no -dev package), its file list (the
# programs in /usr/bin, the content, clips, menu entry, icons and man pages under
# /usr/share, nothing else), the menu entry (desktop-file-validate), the icons (PNGs of
# their folder's size), and that the programs run from the unpacked tree.
#   tests/package_test.sh BUILD_DIR
# Prints the package's path on its last line.
set -uo pipefail

build=$(realpath "${1:?usage: package_test.sh BUILD_DIR}")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

rm -f "$build"/quillfen_*.deb
(cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack -G DEB failed"; exit 1; }
debs=("$build"/quillfen_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: cpack made no quillfen_*.deb"; exit 1; }
deb=${debs[0]}

# ---- fields and dependencies
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quillfen ]] || fail "Package is '$(field Package)'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Section) == games ]] || fail "Section is '$(field Section)'"
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for package in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 \
               libbox2d2 libstdc++6 libc6 fonts-dejavu-core; do
  grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
grep -q -- '-dev$' <<<"$names" && fail "Depends names a -dev package: $depends"

# ---- the file list
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' | grep -v '/$' | sort >"$work/files"
outside=$(grep -vE '^/usr/(bin|share)/' "$work/files")
[[ -z $outside ]] && outside=$(grep -E '^/usr/bin/' "$work/files" | grep -vxE '/usr/bin/quillfen(-sim)?')
[[ -z $outside ]] || fail "files where none belong: $outside"
expected=(/usr/bin/quillfen /usr/bin/quillfen-sim /usr/share/applications/quillfen.desktop
          /usr/share/man/man6/quillfen.6 /usr/share/man/man6/quillfen-sim.6
          /usr/share/quillfen/art/sprites.json /usr/share/quillfen/demo/level1.txt)
for f in "$root"/assets/scenes/*.json "$root"/assets/levels/*.json; do
  expected+=("/usr/share/quillfen/${f#"$root"/assets/}")
done
for f in "$root"/assets/audio/*.json; do
  expected+=("/usr/share/quillfen/audio/$(basename "$f" .json).wav")
done
for size in 16 24 32 48 64 128 256 512; do
  expected+=("/usr/share/icons/hicolor/${size}x$size/apps/quillfen.png")
done
for f in "${expected[@]}"; do
  grep -qxF "$f" "$work/files" || fail "the package has no $f"
done
grep -q '/fonts/' "$work/files" && fail "the package carries a font (it depends on fonts-dejavu-core)"

# ---- what is in the files
dpkg-deb -x "$deb" "$work/root" || { echo "FAIL: dpkg-deb -x failed"; exit 1; }
desktop-file-validate "$work/root/usr/share/applications/quillfen.desktop" ||
  fail "desktop-file-validate finds fault with quillfen.desktop"
for size in 16 24 32 48 64 128 256 512; do
  png=$work/root/usr/share/icons/hicolor/${size}x$size/apps/quillfen.png
  # The signature, then IHDR's width and height.
  header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  want=$(printf '89504e470d0a1a0a0000000d49484452%08x%08x' "$size" "$size")
  [[ $header == "$want" ]] || fail "the ${size}x$size icon is not a $size x $size PNG ($header)"
done
for program in quillfen quillfen-sim; do
  file "$work/root/usr/bin/$program" | grep -q 'not stripped' && fail "/usr/bin/$program is not stripped"
done
# The unpacked tree is a moved install: the simulator finds its content in it.
"$work/root/usr/bin/quillfen-sim" --level 1 --invulnerable --network none --until 65 \
  "$work/root/usr/share/quillfen/demo/level1.txt" >"$work/sim.log" 2>&1
grep -q '^59.500 In 60 seconds' "$work/sim.log" ||
  { cat "$work/sim.log"; fail "the unpacked quillfen-sim did not complete the level 1 demo"; }

if [[ $failures -ne 0 ]]; then
  echo "package: $failures problem(s) with $deb"
  exit 1
fi
echo "package: $(wc -l <"$work/files") files, depends on $depends"
echo "$deb"
