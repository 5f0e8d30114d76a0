#!/usr/bin/env bash
# Lays out every C++ source of the tree (src, tools, bench, tests) after
# .clang-format, or with --check lists the files that do not follow it
# (exit status 1 when there is one; 77, a skip, outside a git checkout or
# without clang-format). Tables that read better aligned by hand keep their
# layout between "// clang-format off" and "// clang-format on".
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null 2>&1 || ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format: needs clang-format and a git checkout; skipped"
  exit 77
fi

mapfile -t files < <(git ls-files src tools bench tests | grep -E '\.(h|cpp)$')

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
