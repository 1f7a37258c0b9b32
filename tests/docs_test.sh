#!/usr/bin/env bash
# The programs' --help, their man pages (docs/man/) and the README name the same options:
# every option of --help is in the man page and the README, and the man page names no
# option the program does not have. Each program named (both when none is) must be in
# BUILD_DIR: a missing one fails, since nothing of it could be checked.
#   tests/docs_test.sh BUILD_DIR [PROGRAM...]
set -uo pipefail

build=${1:?usage: docs_test.sh BUILD_DIR [PROGRAM...]}
shift
programs=("$@")
[[ ${#programs[@]} -gt 0 ]] || programs=(quillfen-sim quillfen)
root=$(cd "$(dirname "$0")/.." && pwd)
failures=0
options() { grep -oE -- '--[a-z][a-z-]*' | sort -u; }

for program in "${programs[@]}"; do
  if [[ ! -x $build/$program ]]; then
    echo "FAIL: there is no $build/$program to check"
    failures=$((failures + 1))
    continue
  fi
  page=$root/docs/man/$program.6
  help=$("$build/$program" --help | grep -E '^  (-[a-z],)?--' | options)
  if [[ -z $help ]]; then
    echo "FAIL: $program --help lists no options"
    failures=$((failures + 1))
    continue
  fi
  documented=$(sed 's/\\-/-/g' "$page" | grep -E '^\.(B|BI|BR) --' | options)
  readme=$(options <"$root/README.md")
  missing_page=$(comm -23 <(echo "$help") <(echo "$documented"))
  stale_page=$(comm -13 <(echo "$help") <(echo "$documented"))
  missing_readme=$(comm -23 <(echo "$help") <(echo "$readme"))
  [[ -z $missing_page ]] || { echo "FAIL: docs/man/$program.6 lacks" $missing_page; failures=$((failures + 1)); }
  [[ -z $stale_page ]] || { echo "FAIL: docs/man/$program.6 names options $program does not have:" $stale_page; failures=$((failures + 1)); }
  [[ -z $missing_readme ]] || { echo "FAIL: README.md does not mention $program's" $missing_readme; failures=$((failures + 1)); }
  [[ -n $missing_page$stale_page$missing_readme ]] || echo "ok: $program --help, docs/man/$program.6 and README.md agree ($(wc -w <<<"$help") options)"
done
[[ $failures -eq 0 ]]
