#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs them side by side, each
# for SECONDS of wall time (default 60), starting from the game's own files of that kind,
# the hand-made seeds in fuzz/corpus/<target>/ and what earlier runs found
# (build-fuzz/corpus/<target>/). Fails on any crash, sanitizer
# report, leak or hang; the input that caused it is kept as build-fuzz/artifacts/<target>-*.
#   fuzz/run.sh [SECONDS] [TARGET...]
#     TARGET: script_parser script_player settings_loader scene_loader level_script
#             recording_reader
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=(script_parser script_player settings_loader scene_loader level_script
                                      recording_reader)

configure_log=build-fuzz/configure.log
mkdir -p build-fuzz
if ! cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DQUILLFEN_FUZZ=ON >"$configure_log" 2>&1; then
  cat "$configure_log"
  echo "fuzz: FAILED: configure"
  exit 1
fi
if ! cmake --build build-fuzz -j "$(nproc)"; then
  echo "fuzz: FAILED: build"
  exit 1
fi

# The game's own files as seeds, gathered afresh each run so they follow the content.
declare -A OWN_FILES=(
  [script_parser]="assets/demo/*.txt tests/golden/held.txt tests/golden/menu*.txt tests/scripts/*.txt"
  [settings_loader]=""
  [script_player]="assets/demo/*.txt tests/golden/held.txt tests/golden/menu*.txt tests/scripts/*.txt"
  [scene_loader]="assets/scenes/*.json assets/levels/*.json"
  [level_script]="assets/levels/*.script.json"
  [recording_reader]=""
)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p build-fuzz/artifacts
pids=()
for target in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$target"
  own=build-fuzz/seeds/$target
  rm -rf "$own" && mkdir -p "$own"
  # Named by their path, since two folders may hold files of the same name.
  # shellcheck disable=SC2086  # the list holds globs
  for seed in ${OWN_FILES[$target]}; do
    [[ -f $seed ]] && cp "$seed" "$own/${seed//\//_}"
  done
  "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" \
    "build-fuzz/corpus/$target" "fuzz/corpus/$target" "$own" >"build-fuzz/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log=build-fuzz/$target.log
  if wait "${pids[$i]}"; then
    runs=$(grep -Eo 'number_of_executed_units: [0-9]+' "$log" | grep -Eo '[0-9]+$' || echo "?")
    echo "fuzz: $target: ok, $runs runs in ${seconds} s"
  else
    echo "fuzz: $target: FAILED (the end of $log follows)"
    tail -n 60 "$log"
    failed=$((failed + 1))
  fi
done
if [[ $failed -ne 0 ]]; then
  echo "fuzz: FAILED: $failed of ${#targets[@]} targets"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, nothing found"
