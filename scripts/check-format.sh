#!/usr/bin/env bash
# Fails when a C++ file of the project is not as clang-format (.clang-format at the top) writes it.
# Usage: scripts/check-format.sh [--fix]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
tool=${CLANG_FORMAT:-clang-format}
if ! command -v "$tool" >/dev/null; then
  echo "clang-format is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find src tests tools bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
if [ "${1:-}" = --fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$tool" -i --style=file
  exit 0
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$tool" --dry-run --Werror --style=file
echo "${#files[@]} files formatted as .clang-format asks"
