#!/usr/bin/env bash
# Lays out the C++ sources of the folders that follow .clang-format, or with
# --check lists the files that do not (exit status 1 when there is one).
#
# The other folders keep their hand-made layout (aligned tables, 80-column
# wraps) until they are formatted as a whole; format only the lines you
# change there: git clang-format main
set -euo pipefail
cd "$(dirname "$0")/.."

# Followed: the core's subsystems, except the screen services' drawing code
# and the tests (their tables of cases are aligned by hand).
folders=(src/app src/base src/document src/print src/resident src/screen src/viewer)
exclude='^src/screen/text_screen|_tests\.cpp$'

mapfile -t files < <(git ls-files "${folders[@]}" | grep -E '\.(h|cpp)$' | grep -vE "$exclude")

if [ "${1:-}" = "--check" ]; then
  bad=0
  for f in "${files[@]}"; do
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then
      echo "$f"
      bad=1
    fi
  done
  exit "$bad"
fi
clang-format --style=file -i "${files[@]}"
