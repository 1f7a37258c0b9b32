#!/usr/bin/env bash
# Level 19's attempt here against the Godot 3 peer (bench/peer/godot3/, or QUILLFEN_PEER),
# timed alike: on both sides the 3,600 played frames after start-up, in wall time. The two
# run in turns, N times each, and the medians are compared per frame. Needs a Release
# build of the benchmarks and godot3-server (apt-get install -y godot3-server).
#   bench/compare_with_peer.sh [build-rel] [N]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
runs=${2:-5}
peer=${QUILLFEN_PEER:-bench/peer/godot3}
frames=3600
[[ -x $build/quillfen_bench ]] || { echo "compare: no $build/quillfen_bench (cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build $build)" >&2; exit 2; }
command -v godot3-server >/dev/null || { echo "compare: godot3-server is not installed (apt-get install -y godot3-server)" >&2; exit 2; }
[[ -f $peer/project.godot ]] || { echo "compare: no peer project in $peer" >&2; exit 2; }
version=$(godot3-server --version 2>/dev/null | head -1 || true)

ours=() theirs=()
for ((i = 0; i < runs; ++i)); do
  # Ours: the benchmark's wall time per played frame, after it says how many it timed.
  us=$("$build/quillfen_bench" --benchmark_filter='^BM_Level19WholeAttempt/manual_time$' --benchmark_format=json 2>/dev/null |
       python3 -c '
import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
if int(b["frames"]) != int(sys.argv[1]):
    sys.exit("compare: the benchmark timed %d frames, not %s" % (b["frames"], sys.argv[1]))
print(b["wall_time_per_frame"] * 1e6)' "$frames")
  ours+=("$us")
  # The peer: its own wall time from its start (_ready) to the end of frame 3600.
  line=$(cd "$peer" && LANG=en_US.UTF-8 godot3-server --fixed-fps 60 --path . 2>/dev/null | grep -E '^frames=' || true)
  [[ $line =~ ^frames=([0-9]+)\ seconds=([0-9.]+) ]] ||
    { echo "compare: the peer printed no 'frames=N seconds=S' line" >&2; exit 1; }
  [[ ${BASH_REMATCH[1]} -eq $frames ]] ||
    { echo "compare: the peer played ${BASH_REMATCH[1]} frames, not $frames: $line" >&2; exit 1; }
  theirs+=("$(python3 -c "print(${BASH_REMATCH[2]} * 1e6 / $frames)")")
done
python3 - "${ours[*]}" "${theirs[*]}" "$version" <<'PY'
import statistics, sys
ours = [float(v) for v in sys.argv[1].split()]
theirs = [float(v) for v in sys.argv[2].split()]
o, t = statistics.median(ours), statistics.median(theirs)
print(f"level 19, the 3600 played frames after start-up, wall time per frame (median of {len(ours)} runs each):")
print(f"  here: {o:.2f} us  (runs {', '.join(f'{v:.2f}' for v in ours)})")
print(f"  peer: {t:.2f} us  (runs {', '.join(f'{v:.2f}' for v in theirs)}): Godot {sys.argv[3] or '3'}, "
      f"Debian's debug-enabled build")
print(f"  the peer takes {t / o:.2f} times as long per frame")
PY
