#!/usr/bin/env bash
# Checks that scripts/include_graph.py tells trees with include cycles from
# trees without: small source trees in a temporary folder, one per case.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# file <tree> <path> <included>...: a file that includes the others.
file() {
  local tree="$1" path="$2"
  shift 2
  mkdir -p "$(dirname "$work/$tree/$path")"
  : > "$work/$tree/$path"
  for inc in "$@"; do echo "#include \"$inc\"" >> "$work/$tree/$path"; done
}

# expect <tree> <exit status> <text the output must hold>
expect() {
  local tree="$1" status="$2" text="$3" out got=0
  out="$(python3 "$here/include_graph.py" --root "$work/$tree" 2>&1)" || got=$?
  if [ "$got" != "$status" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $tree: exit $got (wanted $status), output:"
    echo "$out"
    failures=$((failures + 1))
  fi
}

# Layers that only include downwards.
file layered app/start.cpp app/start.h viewer/view.h base/text.h
file layered app/start.h
file layered viewer/view.h base/text.h
file layered viewer/view.cpp viewer/view.h base/text.h
file layered base/text.h
expect layered 0 "no include cycles"

# Two modules that include each other through different files.
file modules app/menu.cpp app/menu.h viewer/view.h
file modules app/menu.h
file modules viewer/view.h
file modules viewer/view.cpp viewer/view.h app/menu.h
expect modules 1 "module cycle: app <-> viewer"
expect modules 1 "viewer/view.cpp -> app/menu.h"

# Two units of one module whose sources include each other's headers.
file units viewer/view.h
file units viewer/view.cpp viewer/view.h viewer/search.h
file units viewer/search.h
file units viewer/search.cpp viewer/search.h viewer/view.h
expect units 1 "unit cycle: viewer/search <-> viewer/view"

# Test files may include anything: they are left out.
file tests base/text.h
file tests base/text_tests.cpp base/text.h app/start.h
file tests app/start.h base/text.h
expect tests 0 "no include cycles"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "include graph check: all cases as expected"
