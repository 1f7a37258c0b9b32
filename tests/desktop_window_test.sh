#!/usr/bin/env bash
# The desktop game in a real (virtual) X window, driven like a player with xdotool: at
# level 1 a mouse press and drag on the character makes the score rise in the log, and
# the release ends the attempt (obstacles pass through the character, so nothing else can).
#
#   tests/desktop_window_test.sh build/quillfen
#
# Exit status 77 (a skip for ctest) when xvfb-run or xdotool is missing.
set -uo pipefail

game=${1:?usage: desktop_window_test.sh path/to/quillfen}
if [[ "${2:-}" != "--inside" ]]; then
  for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (Debian packages xvfb and xdotool); no window test"
      exit 77
    fi
  done
  exec xvfb-run -a -s "-screen 0 1024x900x24" "$0" "$game" --inside
fi

work=$(mktemp -d)
pid=
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- the game's log:"
  cat "$work/log.txt"
  exit 1
}

# A state line every quarter of a second of game time.
awk 'BEGIN { for (i = 1; i <= 240; ++i) printf "%.2f state\n", i / 4 }' >"$work/states.txt"
SDL_AUDIODRIVER=dummy "$game" --level 1 --invulnerable --settings "$work/settings.json" --script "$work/states.txt" \
  >"$work/log.txt" 2>&1 &
pid=$!

# The waits below bound only a failure: they end early once the game is there, and are
# long enough for a small, busy machine.
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Quillfen$' | head -n 1)
[[ -n "$wid" ]] || fail "no window named Quillfen appeared"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # WIDTH, HEIGHT
# The character starts at world (0, -1.83): canvas (225, 546) of the 450 x 800 picture.
scale=$(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { s = w / 450; if (h / 800 < s) s = h / 800; print s }')
to_window() {  # canvas x y -> window x y
  awk -v w="$WIDTH" -v h="$HEIGHT" -v s="$scale" -v x="$1" -v y="$2" \
    'BEGIN { printf "%d %d", (w - 450 * s) / 2 + x * s, (h - 800 * s) / 2 + y * s }'
}
for _ in $(seq 600); do grep -q '"scene":"GamePlay"' "$work/log.txt" && break; sleep 0.1; done
grep -q '"scene":"GamePlay"' "$work/log.txt" || fail "the play scene did not start"

read -r x y <<<"$(to_window 225 546)"
xdotool mousemove --window "$wid" "$x" "$y" mousedown 1
for dx in 4 8 12 16 20 24 28 32; do
  read -r x y <<<"$(to_window $((225 + dx)) 546)"
  xdotool mousemove --window "$wid" "$x" "$y"
  sleep 0.05
done
# Held: the score climbs one point a second (waited for, however slowly the machine runs).
best_score() {
  grep -o '"running":true,"score":[0-9]*' "$work/log.txt" | grep -o '[0-9]*$' | sort -n | tail -n 1
}
for _ in $(seq 600); do
  best=$(best_score)
  [[ -n "$best" && "$best" -ge 3 ]] && break
  sleep 0.1
done
[[ -n "$best" && "$best" -ge 3 ]] || fail "the score did not rise while the character was held (best ${best:-none})"
held_lines=$(wc -l <"$work/log.txt")

xdotool mouseup 1
for _ in $(seq 600); do
  after=$(tail -n +"$held_lines" "$work/log.txt" | grep '"running":false' | tail -n 1)
  [[ -n "$after" ]] && break
  sleep 0.1
done
[[ -n "$after" ]] || fail "the release did not end the attempt"
# The popup comes in over the still field a moment later.
for _ in $(seq 600); do
  popup=$(tail -n +"$held_lines" "$work/log.txt" | grep '"running":false' | grep '"GameOverPopUp"' | tail -n 1)
  [[ -n "$popup" ]] && break
  sleep 0.1
done
[[ -n "$popup" ]] || fail "no game over popup after the release"
echo "ok: the score rose to $best while held, and the release ended the attempt"
