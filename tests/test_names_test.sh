#!/usr/bin/env bash
# Every test of the build is listed under a name that says what it checks and
# stays the same from one build to the next: no value printed in the name
# (the bytes of a parameter, with pointers that change every build), no
# blanks, and every case of a parameterised suite named by its generator
# rather than numbered ("/0", "/1", ...).
#
#   test_names_test.sh <ctest> <build folder>
set -euo pipefail
ctest=$1
build=$2
names=$("$ctest" --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$names" ] || { echo "FAIL: ctest lists no tests in $build" >&2; exit 1; }
bad=$(printf '%s\n' "$names" | grep -E 'GetParam|[[:space:]]|/[0-9]+$' || true)
if [ -n "$bad" ]; then
  echo "FAIL: test names that print a value, hold blanks or number their case:" >&2
  printf '%s\n' "$bad" | cut -c1-160 >&2
  exit 1
fi
echo "PASS: $(printf '%s\n' "$names" | wc -l) test names"
