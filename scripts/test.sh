#!/usr/bin/env bash
# Sets up, checks the C++ files' formatting, then builds and runs every test three times:
# a normal build in build/ (benchmarks built and given a short smoke run), a clang build
# in build-clang/ and an AddressSanitizer + UndefinedBehaviorSanitizer build in
# build-asan/; runs clang-tidy over the normal build's files; makes the Debian package in
# build-package/ and checks it; then runs the fuzz targets for a minute each
# (build-fuzz/), and the web build and its browser test. Exits non-zero when anything
# fails. No step asserts a speed: figures are printed by the benchmarks and
# tests/web/figures.mjs.
#   scripts/test.sh           everything (what CI runs)
#   scripts/test.sh --quick   the formatting, the normal build and its tests only, for
#                             everyday work
set -uo pipefail
cd "$(dirname "$0")/.."

quick=false
case ${1:-} in
  --quick) quick=true ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

scripts/setup.sh || { echo "test: setup failed" >&2; exit 1; }

jobs=$(nproc)
summary=()
failures=0

note() { printf '\n=== %s\n' "$*"; }
record() {  # what, result
  summary+=("$(printf '%-34s %s' "$1" "$2")")
  [[ "$2" == ok* ]] || failures=$((failures + 1))
}
elapsed() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
run_started=$SECONDS

# First and cheapest: every C++ file as clang-format makes it.
note "formatting"
if scripts/format.sh --check; then
  record "formatting (scripts/format.sh)" "ok"
else
  record "formatting (scripts/format.sh)" "FAILED: run scripts/format.sh"
fi

# Configures, builds and tests one build folder; the rest of the arguments go to cmake.
# Returns 1 when it did not build, 2 when tests failed.
build_and_test() {  # label, folder, cmake options...
  local label=$1 dir=$2
  shift 2
  local started=$SECONDS
  note "$label: configure $dir/"
  if ! cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLFEN_WERROR=ON "$@"; then
    record "$label ($dir/)" "FAILED: configure"
    return 1
  fi
  note "$label: build"
  if ! cmake --build "$dir" -j "$jobs"; then
    record "$label ($dir/)" "FAILED: build"
    return 1
  fi
  note "$label: tests"
  local log="$dir/last-test-run.log"
  if ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" 2>&1 | tee "$log"; then
    local count
    count=$(grep -Eo 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | grep -Eo '[0-9]+$' || true)
    record "$label ($dir/)" "ok, ${count:-all} tests passed in $(elapsed $((SECONDS - started)))"
  else
    record "$label ($dir/)" "FAILED: tests (see the output above and $log)"
    return 2
  fi
}

build_and_test "normal build" build -DQUILLFEN_SANITIZE=OFF -DQUILLFEN_BENCH=ON
normal_result=$?

finish() {
  note "summary"
  printf '%s\n' "${summary[@]}"
  if [[ $failures -ne 0 ]]; then
    echo "test: $failures step(s) FAILED after $(elapsed $((SECONDS - run_started)))"
    exit 1
  fi
  echo "test: ${1:-everything} passed in $(elapsed $((SECONDS - run_started)))"
  exit 0
}
$quick && finish "the normal build's tests (--quick)"

# The benchmarks only have to start and finish: a few milliseconds each, not a measurement.
if [[ $normal_result -ne 1 && -x build/quillfen_bench ]]; then
  note "benchmarks: smoke run"
  if timeout 300 build/quillfen_bench --benchmark_min_time=0.01; then
    record "benchmarks (smoke run)" "ok"
  else
    record "benchmarks (smoke run)" "FAILED"
  fi
fi

# clang-tidy with the checks in .clang-tidy over the engine, the game, the programs and
# the tools, as the normal build compiles them; any finding fails the step.
if [[ $normal_result -ne 1 ]]; then
  note "clang-tidy"
  tidy_started=$SECONDS
  tidy_log=build/clang-tidy.log
  run-clang-tidy -quiet -j "$jobs" -p build -extra-arg=-fno-color-diagnostics \
    "$PWD/(platform|game|apps|tools)/" 2>&1 | sed 's/\x1b\[[0-9;]*m//g' >"$tidy_log"
  tidy_status=${PIPESTATUS[0]}
  findings=$(grep -cE ': (warning|error): ' "$tidy_log" || true)
  if [[ $tidy_status -eq 0 && $findings -eq 0 ]]; then
    record "clang-tidy (build/)" "ok, clean in $(elapsed $((SECONDS - tidy_started)))"
  else
    grep -E ': (warning|error): ' -A3 "$tidy_log" | head -200
    record "clang-tidy (build/)" "FAILED: $findings finding(s), see $tidy_log"
  fi
fi

# The same warnings as errors under clang, and the unit tests of what it built.
build_and_test "clang build" build-clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUILLFEN_SANITIZE=OFF -DQUILLFEN_BENCH=OFF

# The Debian package from a build of its own (build-package/: Debian's flags, the
# programs in /usr/games): its fields, its file list, lintian, and the programs running
# from the unpacked tree.
note "Debian package"
package_started=$SECONDS
package_log=$(mktemp)
if deb=$(scripts/package.sh build-package | tail -1) && tests/package_test.sh "$deb" | tee "$package_log"; then
  record "Debian package (build-package/)" \
    "ok, $(basename "$deb") in $(elapsed $((SECONDS - package_started)))"
else
  record "Debian package (build-package/)" "FAILED: $(grep -m1 '^FAIL' "$package_log" || echo 'see above')"
fi
rm -f "$package_log"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build_and_test "sanitizer build" build-asan -DQUILLFEN_SANITIZE=ON -DQUILLFEN_BENCH=OFF

# The fuzz targets: a clang build in build-fuzz/, each target run for a minute.
note "fuzzing"
fuzz_started=$SECONDS
fuzz_log=$(mktemp)
fuzz/run.sh 60 | tee "$fuzz_log"
fuzz_status=${PIPESTATUS[0]}
fuzz_line=$(grep -E '^fuzz: ' "$fuzz_log" | tail -1 | sed 's/^fuzz: //')
rm -f "$fuzz_log"
if [[ $fuzz_status -eq 0 ]]; then
  record "fuzzing (build-fuzz/)" "ok, $fuzz_line in $(elapsed $((SECONDS - fuzz_started)))"
else
  record "fuzzing (build-fuzz/)" "FAILED: ${fuzz_line:-see the output above}"
fi

# The browser game: a WebAssembly build in build-web/ and its test in Chromium. Skipped,
# and said so, only when emscripten or Chromium cannot be installed.
note "web build and browser test"
web_started=$SECONDS
web_log=$(mktemp)
tests/web/run.sh | tee "$web_log"
web_status=${PIPESTATUS[0]}
web_line=$(grep -E '^web: ' "$web_log" | tail -1 | sed 's/^web: //')
rm -f "$web_log"
if [[ $web_status -eq 77 ]]; then
  summary+=("$(printf '%-34s %s' "web build + browser test" "SKIPPED: ${web_line#SKIPPED: }")")
elif [[ $web_status -eq 0 ]]; then
  record "web build + browser (build-web/)" "ok, $web_line in $(elapsed $((SECONDS - web_started)))"
else
  record "web build + browser (build-web/)" "FAILED: ${web_line:-see the output above}"
fi

finish
