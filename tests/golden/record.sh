#!/usr/bin/env bash
# Records the golden simulator runs (runs.txt) into tests/golden/out/, one file a run:
# the simulator's whole output with a "state" line every second. The golden test compares
# every later build with them byte for byte; record again only when a change of behaviour
# is meant, and say which runs changed and why.
#   tests/golden/record.sh [path/to/quillfen-sim]   (default build/quillfen-sim)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sim=$(realpath "${1:-$here/../../build/quillfen-sim}")
mkdir -p "$here/out"
cd "$here"
count=0
while read -r name rest; do
  [[ -z $name || $name == \#* ]] && continue
  read -ra words <<<"$rest"
  script=${words[-1]}
  options=("${words[@]:0:${#words[@]}-1}")
  until=$(awk '{for (i = 1; i < NF; ++i) if ($i == "--until") print $(i + 1)}' <<<"$rest")
  {
    [[ $script != - ]] && cat "$script"
    seq 1 "${until%.*}" | sed 's/$/ state/'
  } | "$sim" "${options[@]}" - >"out/$name.txt"
  count=$((count + 1))
done <runs.txt
echo "golden: recorded $count runs in tests/golden/out/"
