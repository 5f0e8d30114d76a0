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

# platform is one layer: its two sides and a module that includes pc.h make
# one cycle through a header of that module, and the smoke programs (which
# sit over everything) are left out.
file platform platform/pc.h
file platform platform/dos/pc_dos.cpp platform/pc.h resident/layout.h
file platform platform/sim/pc_sim.cpp platform/pc.h
file platform platform/dos/smoke/smoke_main.cpp app/start.h
file platform app/start.h resident/layout.h
file platform resident/layout.h
file platform resident/kernel.cpp resident/layout.h platform/pc.h
expect platform 1 "module cycle: platform <-> resident"
expect platform 1 "platform/dos/pc_dos.cpp -> resident/layout.h"

# The README's order: "a > b" lets a include b (and what lies below b), peers
# joined by "," do not include each other, and every module must be named.
readme() {
  mkdir -p "$work/$1"
  printf 'Text.\n\nModules include downwards only, in this order: `app` > `viewer`,\n`print` > `base`; `app` > `resident` > `base`. More text.\n' > "$work/$1/README.md"
}
expect_order() {
  local tree="$1" status="$2" text="$3" out got=0
  out="$(python3 "$here/include_graph.py" --root "$work/$tree/src" --readme "$work/$tree/README.md" 2>&1)" || got=$?
  if [ "$got" != "$status" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $tree: exit $got (wanted $status), output:"
    echo "$out"
    failures=$((failures + 1))
  fi
}
readme ordered
file ordered src/app/start.cpp viewer/view.h resident/kernel.h base/text.h
file ordered src/viewer/view.h base/text.h
file ordered src/print/print.h base/text.h
file ordered src/resident/kernel.h base/text.h
file ordered src/base/text.h
expect_order ordered 0 "in the order of"
readme upwards
file upwards src/app/start.h
file upwards src/viewer/view.h
file upwards src/base/text.h
file upwards src/base/text.cpp base/text.h app/start.h
expect_order upwards 1 "order: base includes app"
expect_order upwards 1 "base/text.cpp -> app/start.h"
readme peers
file peers src/viewer/view.h print/print.h
file peers src/print/print.h
expect_order peers 1 "order: viewer includes print"
readme sideways
file sideways src/resident/kernel.h viewer/view.h
file sideways src/viewer/view.h
expect_order sideways 1 "order: resident includes viewer"
readme unnamed
file unnamed src/app/start.h extra/thing.h
file unnamed src/extra/thing.h
expect_order unnamed 1 "order: module extra is not in the order"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "include graph check: all cases as expected"
