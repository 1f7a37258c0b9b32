#!/usr/bin/env bash
# The Debian package on a fresh Debian 12, as a player gets it: makes the package
# (scripts/package.sh), removes again everything that set-up and the build installed, so
# the machine is back to what it was, then `apt-get install ./quillfen_*.deb` must bring
# what the game needs, and the installed programs must run: quillfen-sim completes the
# level 1 demo headless, quillfen plays under xvfb-run, and without a display quillfen
# says so in one line.
#
# It removes packages, so it runs only on a machine made to be thrown away, such as the
# fresh Debian 12 of scripts/fresh-machine.sh:
#   scripts/fresh-machine.sh 'tests/deb_install_test.sh --on-a-throwaway-machine'
set -uo pipefail
cd "$(dirname "$0")/.."

if [[ ${1:-} != --on-a-throwaway-machine ]]; then
  echo "deb: this removes packages from the machine; run it on a throwaway one (see the top of $0)" >&2
  exit 2
fi
[[ $(id -u) -eq 0 ]] || { echo "deb: needs root" >&2; exit 2; }
fail() {
  echo "deb: FAILED: $*"
  exit 1
}
export DEBIAN_FRONTEND=noninteractive
work=$(mktemp -d)

before=$(apt-mark showmanual | sort)
built=$(scripts/package.sh) || fail "scripts/package.sh did not make the package"
deb=$(tail -1 <<<"$built")
cp "$deb" "$work/" || fail "no package at $deb"
deb=$work/$(basename "$deb")
echo "deb: made $(basename "$deb")"

# Back to the fresh machine: what set-up installed goes, with everything it pulled in.
added=$(comm -13 <(echo "$before") <(apt-mark showmanual | sort))
# shellcheck disable=SC2086
apt-get purge -y -q $added >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "could not remove the build's packages"; }
apt-get autoremove --purge -y -q >>"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "autoremove failed"; }
for package in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libbox2d2 \
               fonts-dejavu-core; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status != "install ok installed" ]] || fail "$package is still installed; the check would prove nothing"
done
echo "deb: removed the $(wc -w <<<"$added") packages set-up had installed, and what they pulled in"

apt-get install -y -q "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt-get install $deb failed"; }
echo "deb: apt-get install ./$(basename "$deb") set up $(grep -c '^Setting up' "$work/install.log") packages"
# A player's PATH has /usr/games (Debian's /etc/profile); root's has not.
[[ :$PATH: == *:/usr/games:* ]] || export PATH=$PATH:/usr/games
[[ $(command -v quillfen) == /usr/games/quillfen && $(command -v quillfen-sim) == /usr/games/quillfen-sim ]] ||
  fail "the programs are not in /usr/games (or /usr/games is not on the PATH)"

cd "$work"
quillfen-sim --level 1 --invulnerable --network none --until 65 \
  /usr/share/doc/quillfen/examples/level1.txt >sim.log 2>&1 || { cat sim.log; fail "quillfen-sim failed"; }
grep -q '^59.500 In 60 seconds' sim.log || { cat sim.log; fail "quillfen-sim did not complete level 1"; }
echo "deb: quillfen-sim --level 1 completed the demo: $(grep '^59.500 In 60' sim.log)"

env -u DISPLAY -u WAYLAND_DISPLAY quillfen >nodisplay.log 2>&1 && fail "quillfen ran without a display"
[[ $(wc -l <nodisplay.log) -eq 1 ]] || { cat nodisplay.log; fail "without a display quillfen said more than one line"; }
echo "deb: without a display: $(cat nodisplay.log)"

# The window runner's own tools, not the game's.
apt-get install -y -q --no-install-recommends xvfb xauth >"$work/xvfb.log" 2>&1 ||
  { cat "$work/xvfb.log"; fail "could not install xvfb"; }
printf '1 state\n3 state\n3 screenshot %s\n' "$work/shot.png" >script.txt
timeout 120 xvfb-run -a quillfen --level 1 --settings "$work/settings.json" --script script.txt \
  --until 4 >game.log 2>&1 || { cat game.log; fail "quillfen under xvfb-run failed"; }
grep -q '"scene":"GamePlay"' game.log || { cat game.log; fail "quillfen did not reach the play scene"; }
if grep -E '^(sound: no file|sound: cannot read|text: |screenshot: )' game.log; then
  fail "quillfen missed a clip, its font or the screenshot"
fi
[[ -s shot.png ]] || fail "quillfen saved no screenshot"
echo "deb: quillfen ran level 1 under xvfb-run in a real X window ($(grep -c '"scene":"GamePlay"' game.log) state lines, a $(stat -c %s shot.png)-byte screenshot)"
grep -E '^sound: ' game.log | sed 's/^/deb: the game says: /'
echo "deb: everything passed"
