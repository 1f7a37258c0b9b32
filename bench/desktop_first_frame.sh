#!/usr/bin/env bash
# How soon the desktop game's menu shows after its window appears, under Xvfb, with the
# present path the game chooses and with SDL's OpenGL renderer asked for by name (on a
# machine without a graphics card: Mesa's software rasterizer). Not a test; prints
#   desktop first frame, <path>: <min> / <median> ms over N starts (budget 60 ms)
# Usage: bench/desktop_first_frame.sh [build/quillfen] [starts]
set -euo pipefail
game=${1:-build/quillfen}
starts=${2:-5}
if [[ "${3:-}" != "--inside" ]]; then
  exec xvfb-run -a -s "-screen 0 1024x900x24" "$0" "$game" "$starts" --inside
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
settings=$work/settings.json
for driver in "" opengl; do
  times=()
  name=
  for _ in $(seq "$starts"); do
    out=$(SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=$driver "$game" --trace --until 0.1 --settings "$settings")
    name=$(sed -n 's/^# renderer: //p' <<<"$out")
    times+=("$(sed -n 's/^# first frame \([0-9.]*\) ms.*/\1/p' <<<"$out")")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v name="$name" '
    { t[NR] = $1 } END { printf "desktop first frame, %s: %.1f / %.1f ms (min / median) over %d starts (budget 60 ms)\n",
                          name, t[1], t[int((NR + 1) / 2)], NR }'
done
