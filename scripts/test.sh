#!/usr/bin/env bash
# Builds everything and runs every test: the host suite on the simulated PC,
# the builder's tests and the DOS end-to-end tests in DOSBox and FreeDOS.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir build --output-on-failure -j "$jobs"
