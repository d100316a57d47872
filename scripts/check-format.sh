#!/usr/bin/env bash
# Fails when a source file differs from what clang-format makes of it with the repository's
# .clang-format. Run it with --fix to format the tree in place.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find src tests -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run --Werror "${files[@]}"
  echo "formatting: ${#files[@]} files as .clang-format wants them"
fi
