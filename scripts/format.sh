#!/usr/bin/env bash
# Formats the project's C++ files with clang-format and the style in .clang-format.
#   scripts/format.sh           formats every file in place
#   scripts/format.sh --check   changes nothing; fails listing the files that need formatting
# The files are the C++ sources in the checkout that git does not ignore (build folders and
# installed packages are ignored); the project keeps no third-party or generated C++.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case ${1:-} in
  --check) check=true ;;
  "") ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

command -v clang-format >/dev/null || { echo "format: clang-format is missing (scripts/setup.sh installs it)" >&2; exit 1; }
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')

if ! $check; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 clang-format -i --style=file
  exit 0
fi

# Each file against what clang-format would make of it, side by side.
unformatted=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 1 sh -c \
  'clang-format --style=file "$1" | cmp -s - "$1" || echo "$1"' sh | sort)
if [[ -n $unformatted ]]; then
  echo "format: these files are not formatted (scripts/format.sh formats them):"
  printf '  %s\n' $unformatted
  exit 1
fi
echo "format: ${#files[@]} files formatted"
