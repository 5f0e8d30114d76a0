#!/usr/bin/env bash
# Builds everything and runs every test: the host suite on the simulated PC,
# the builder's tests and the DOS end-to-end tests in DOSBox and FreeDOS.
# Warnings are errors here. CTEST_PARALLEL_LEVEL, when set, is the number of
# tests run at once (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --werror
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
ctest --test-dir build --output-on-failure -j "$jobs"
