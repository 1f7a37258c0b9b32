#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh made: its fields and dependencies
# (Debian's runtime libraries, no -dev package), its file list (the programs in /usr/games,
# the content, clips, menu entry, icons, gzipped man pages and the documentation under
# /usr/share, nothing else), the menu entry (desktop-file-validate), the icons (PNGs of
# their folder's size), lintian (no error, no warning, and only the info notes the README
# gives the reasons for), and that the programs run from the unpacked tree.
#   tests/package_test.sh PACKAGE.deb
# Prints the package's path on its last line.
set -uo pipefail

deb=$(realpath "${1:?usage: package_test.sh PACKAGE.deb}")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
[[ -f $deb ]] || { echo "FAIL: no package at $deb"; exit 1; }

# ---- fields and dependencies
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quillfen ]] || fail "Package is '$(field Package)'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Section) == games ]] || fail "Section is '$(field Section)'"
# The version is the newest entry of the package's changelog.
newest=$(head -1 "$root/packaging/changelog.Debian" | sed -E 's/^quillfen \(([^)]*)\).*/\1/')
[[ $(field Version) == "$newest" ]] || fail "Version is '$(field Version)', the changelog's newest '$newest'"
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for package in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 \
               libbox2d2 libstdc++6 libc6 fonts-dejavu-core; do
  grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
grep -q -- '-dev$' <<<"$names" && fail "Depends names a -dev package: $depends"

# ---- the file list
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' | grep -v '/$' | sort >"$work/files"
outside=$(grep -vE '^/usr/(games|share)/' "$work/files")
[[ -z $outside ]] && outside=$(grep -E '^/usr/games/' "$work/files" | grep -vxE '/usr/games/quillfen(-sim)?')
[[ -z $outside ]] || fail "files where none belong: $outside"
expected=(/usr/games/quillfen /usr/games/quillfen-sim /usr/share/applications/quillfen.desktop
          /usr/share/man/man6/quillfen.6.gz /usr/share/man/man6/quillfen-sim.6.gz
          /usr/share/doc/quillfen/copyright /usr/share/doc/quillfen/changelog.Debian.gz
          /usr/share/doc/quillfen/examples/level1.txt /usr/share/lintian/overrides/quillfen
          /usr/share/quillfen/art/sprites.json)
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
for page in quillfen quillfen-sim; do
  cmp -s <(gzip -dc "$work/root/usr/share/man/man6/$page.6.gz") "$root/docs/man/$page.6" ||
    fail "/usr/share/man/man6/$page.6.gz is not docs/man/$page.6 gzipped"
done
for program in quillfen quillfen-sim; do
  file "$work/root/usr/games/$program" | grep -q 'not stripped' && fail "/usr/games/$program is not stripped"
done

# ---- lintian: no error and no warning; the info notes kept are the ones the README
# explains ("The Debian package"), no more.
kept_notes='arch-dep-package-has-big-usr-share spelling-error-in-binary'
lintian --display-info "$deb" >"$work/lintian.log" 2>/dev/null
status=$?
grep -E '^[EW]: ' "$work/lintian.log" | sed 's/^/FAIL: lintian: /'
problems=$(grep -cE '^[EW]: ' "$work/lintian.log")
[[ $problems -eq 0 ]] || failures=$((failures + problems))
[[ $status -eq 0 || $problems -gt 0 ]] || { cat "$work/lintian.log"; fail "lintian ended with status $status"; }
notes=$(grep -E '^I: ' "$work/lintian.log" | awk '{ print $3 }' | sort -u | paste -sd ' ')
for note in $notes; do
  grep -qw -- "$note" <<<"$kept_notes" ||
    fail "lintian notes $note: mend it, or keep it on purpose and say why in the README"
done
misspelt=$(grep -E '^I: [^ ]+ spelling-error-in-binary ' "$work/lintian.log" | grep -v ' controll control ')
[[ -z $misspelt ]] || fail "lintian finds a misspelling other than the scene files' 'controll': $misspelt"

# The unpacked tree is a moved install: the simulator finds its content in it.
"$work/root/usr/games/quillfen-sim" --level 1 --invulnerable --network none --until 65 \
  "$work/root/usr/share/doc/quillfen/examples/level1.txt" >"$work/sim.log" 2>&1
grep -q '^59.500 In 60 seconds' "$work/sim.log" ||
  { cat "$work/sim.log"; fail "the unpacked quillfen-sim did not complete the level 1 demo"; }

if [[ $failures -ne 0 ]]; then
  echo "package: $failures problem(s) with $deb"
  exit 1
fi
echo "package: $(wc -l <"$work/files") files, lintian: 0 errors, 0 warnings, info notes: ${notes:-none}"
echo "package: depends on $depends"
echo "$deb"
