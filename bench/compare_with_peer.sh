#!/usr/bin/env bash
# Level 19's whole attempt here against the Godot 3 peer (shared/peers/godot3/ beside the
# checkout or one folder further up, or QUILLFEN_PEER), side by side: the two run in turns,
# N times each, and the medians are compared per frame. Needs a Release build of the
# benchmarks and godot3-server (apt-get install -y godot3-server).
#   bench/compare_with_peer.sh [build-rel] [N]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
runs=${2:-5}
peer=${QUILLFEN_PEER:-}
if [[ -z $peer ]]; then
  for up in .. ../..; do
    [[ -f $up/shared/peers/godot3/project.godot ]] && { peer=$(realpath "$up/shared/peers/godot3"); break; }
  done
fi
[[ -x $build/quillfen_bench ]] || { echo "compare: no $build/quillfen_bench (cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release)" >&2; exit 2; }
command -v godot3-server >/dev/null || { echo "compare: godot3-server is not installed" >&2; exit 2; }
[[ -n $peer && -f $peer/project.godot ]] || { echo "compare: no peer project found (set QUILLFEN_PEER)" >&2; exit 2; }

ours=() theirs=()
for ((i = 0; i < runs; ++i)); do
  us=$("$build/quillfen_bench" --benchmark_filter='^BM_Level19WholeAttempt$' --benchmark_format=json 2>/dev/null |
       python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print(b["time_per_frame"] * 1e6)')
  ours+=("$us")
  secs=$(cd "$peer" && LANG=en_US.UTF-8 godot3-server --fixed-fps 60 --path . 2>/dev/null |
         grep -Eo 'seconds=[0-9.]+' | cut -d= -f2)
  theirs+=("$(python3 -c "print($secs * 1e6 / 3600)")")
done
python3 - "${ours[*]}" "${theirs[*]}" <<'PY'
import statistics, sys
ours = [float(v) for v in sys.argv[1].split()]
theirs = [float(v) for v in sys.argv[2].split()]
o, t = statistics.median(ours), statistics.median(theirs)
print(f"level 19 whole attempt: {o:.2f} us per frame here, {t:.2f} us per frame for the peer "
      f"({t / o:.2f} times as fast; runs here {', '.join(f'{v:.2f}' for v in ours)}; "
      f"peer {', '.join(f'{v:.2f}' for v in theirs)})")
PY
