#!/usr/bin/env bash
# Builds Box2D for WebAssembly from Debian's source package of box2d, into DEPS/box2d
# (a CMake install tree). The source comes through apt with a private sources list, lists
# folder and cache inside DEPS/apt, so the machine's own package sources stay as they are.
# The mirror is the one the machine already uses for its binary packages.
# Usage: fetch_box2d.sh DEPS
set -euo pipefail

deps=${1:?usage: fetch_box2d.sh DEPS}
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)
prefix=$deps/box2d
# Built as the game is: no multiply and add fused into one (-ffp-contract=off), so its
# steps are the native build's to the bit. The stamp tells a build made so.
stamp=$prefix/built-small-without-contraction
if [[ -f $prefix/lib/cmake/box2d/box2dConfig.cmake && -f $prefix/lib/libbox2d.a && -f $stamp ]]; then
  exit 0
fi
for tool in apt-get dpkg-source emcmake; do
  command -v "$tool" >/dev/null || { echo "box2d: needs $tool" >&2; exit 1; }
done

# The machine's Debian mirror and release, for a matching deb-src line.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mirror=$(
  {
    cat /etc/apt/sources.list 2>/dev/null | awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }'
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '/^URIs:/ { print $2 }'
    cat /etc/apt/sources.list.d/*.list 2>/dev/null | awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }'
    true
  } 2>/dev/null | grep -E '/debian/?$' | head -1 || true
)
[[ -n $codename && -n $mirror ]] || { echo "box2d: cannot tell the machine's Debian mirror and release" >&2; exit 1; }

apt=$deps/apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/src"
echo "deb-src $mirror $codename main" >"$apt/sources.list"
opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/none"
      -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "Debug::NoLocking=1"
      -o "APT::Sandbox::User=$(id -un)")
echo "box2d: fetching Debian's source package ($codename)"
apt-get -q "${opts[@]}" update >"$apt/update.log" 2>&1 || { cat "$apt/update.log" >&2; exit 1; }
(cd "$apt/src" && rm -rf ./* && apt-get -q "${opts[@]}" source --download-only box2d >"$apt/source.log" 2>&1) ||
  { cat "$apt/source.log" >&2; exit 1; }
dsc=$(ls "$apt/src"/box2d_*.dsc | head -1)
rm -rf "$deps/box2d-src"
dpkg-source --no-check -x "$dsc" "$deps/box2d-src" >/dev/null

echo "box2d: building $(basename "$dsc" .dsc) for WebAssembly"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# Small and optimised with the game at the link (-flto), as the game is: fewer bytes to
# load before the first frame; no contraction, so it steps as the native build does.
emcmake cmake -S "$deps/box2d-src" -B "$deps/box2d-build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  "-DCMAKE_CXX_FLAGS=-ffp-contract=off -flto" \
  -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_DOCS=OFF \
  -DCMAKE_INSTALL_PREFIX="$prefix" >"$deps/box2d-configure.log" 2>&1 ||
  { cat "$deps/box2d-configure.log" >&2; exit 1; }
cmake --build "$deps/box2d-build" >"$deps/box2d-build.log" 2>&1 || { cat "$deps/box2d-build.log" >&2; exit 1; }
cmake --install "$deps/box2d-build" >/dev/null
touch "$stamp"
echo "box2d: ready in $prefix"
