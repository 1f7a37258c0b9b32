#!/usr/bin/env bash
# Builds the browser game (scripts/web-build.sh, into build-web/) and runs its browser test
# (page_test.mjs: playwright-core driving Debian's Chromium, with a Lighthouse run of the
# audits that time nothing as one of its tests, kept_text_test.mjs: the HUD's kept texts
# against texts drawn afresh, painter_test.mjs: the painter in its worker against the painter
# on the page, and replay_test.mjs: the bot's attempts recorded in the browser
# and replayed in the simulator, and the other way round (it needs build/quillfen-sim, or
# QUILLFEN_SIM); no check depends on the machine's speed, whose figures
# tests/web/figures.mjs prints). Installs what is missing: emscripten, chromium and npm with
# apt-get, playwright-core and lighthouse with npm (from the lockfile, into
# tests/web/node_modules).
# Ends with one line:
#   web: N passed, N failed; K KB before the first frame
# Exit status: 0 passed, 1 failed, 77 when emscripten or Chromium cannot be installed.
set -uo pipefail
cd "$(dirname "$0")/../.."

build=${QUILLFEN_WEB_BUILD:-build-web}

as_root=()
[[ $(id -u) -ne 0 ]] && command -v sudo >/dev/null && as_root=(sudo)
apt_install() {  # packages...
  echo "web: installing $*"
  local apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
  "${apt[@]}" install -y -q --no-install-recommends "$@" >/dev/null 2>&1 ||
    { "${apt[@]}" update -q >/dev/null 2>&1 &&
      "${apt[@]}" install -y -q --no-install-recommends "$@" >/dev/null 2>&1; }
}
skip() {
  echo "web: SKIPPED: $*"
  exit 77
}

command -v emcmake >/dev/null || apt_install emscripten
command -v emcmake >/dev/null || skip "emscripten is not installed and apt-get could not install it"
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [[ -z $chromium ]]; then
  apt_install chromium
  chromium=$(command -v chromium || true)
fi
[[ -n $chromium ]] || skip "Chromium is not installed and apt-get could not install it"
command -v npm >/dev/null || apt_install npm
command -v npm >/dev/null || skip "npm is not installed and apt-get could not install it"

# The lockfile's playwright-core and lighthouse: installed when missing or when another
# version is there (an older checkout's node_modules).
locked() {
  (cd tests/web && node -e '
    const lock = require("./package-lock.json").packages;
    for (const name of ["playwright-core", "lighthouse"]) {
      const have = require("./node_modules/" + name + "/package.json").version;
      if (lock["node_modules/" + name].version !== have) process.exit(1);
    }' 2>/dev/null)
}
if ! locked; then
  echo "web: installing playwright-core and lighthouse"
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error) ||
    { echo "web: npm could not install the test's packages"; echo "web: 0 passed, 1 failed"; exit 1; }
fi

if ! built=$(QUILLFEN_WERROR=ON scripts/web-build.sh "$build"); then
  echo "$built"
  echo "web: 0 passed, 1 failed; the web build failed"
  exit 1
fi
echo "$built"
size=$(grep -Eo 'before the first frame [0-9]+ KB' <<<"$built" | grep -Eo '[0-9]+ KB' | head -1)

log=$build/last-browser-test.log
# The whole TAP output goes to the log; here one line per test, and the log on failure.
# The time limit only ends a run that hangs; a small, busy machine takes a while.
CHROMIUM=$chromium QUILLFEN_WEB_BUILD=$build timeout 3600 node --test --test-reporter=tap \
  tests/web/page_test.mjs tests/web/kept_text_test.mjs tests/web/painter_test.mjs tests/web/replay_test.mjs >"$log" 2>&1
status=$?
grep -E '^ *(not ok|ok) [0-9]+ - ' "$log" | sed -E 's/^ +/  /'
if [[ $status -ne 0 ]]; then
  echo "web: the browser test failed; its output ($log):"
  cat "$log"
fi
# The TAP totals: "# pass N" and "# fail N".
passed=$(grep -Eo '^# pass [0-9]+$' "$log" | tail -1 | grep -Eo '[0-9]+' || echo 0)
failed=$(grep -Eo '^# fail [0-9]+$' "$log" | tail -1 | grep -Eo '[0-9]+' || echo 0)
if [[ $status -ne 0 && $failed -eq 0 ]]; then failed=1; fi
echo "web: $passed passed, $failed failed; ${size:-? KB} before the first frame"
[[ $status -eq 0 ]]
