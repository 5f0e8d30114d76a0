#!/usr/bin/env bash
# Configures and builds everything into build/ (RelWithDebInfo).
#
#   build.sh [--werror] [--progress]
#
# --werror   warnings are errors (scripts/test.sh and CI) from then on;
#            without it the build folder keeps what it has (in a new one
#            they are not errors: another compiler version warns
#            differently).
# --progress the build's own output is kept back: on a terminal one line
#            shows how far it is; on a failure the output is shown.
# CMAKE_BUILD_PARALLEL_LEVEL, when set, is the number of jobs (default:
# every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
werror=()
progress=no
for arg in "$@"; do
  case $arg in
    --werror) werror=(-DSELFDOC_HOST_WERROR=ON -DSELFDOC_DOS_WERROR=ON) ;;
    --progress) progress=yes ;;
    *) echo "build.sh: unknown argument $arg" >&2; exit 2 ;;
  esac
done
bash scripts/deps.sh
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}" >/dev/null
if [ "$progress" = no ]; then
  cmake --build build -j "$jobs"
  exit 0
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
if [ -t 1 ]; then
  # The last "[ NN%] ..." line of the build, cut to the terminal's width,
  # written over itself.
  width=$(stty size 2>/dev/null </dev/tty | cut -d' ' -f2) || true
  [ "${width:-0}" -ge 20 ] 2>/dev/null || width=80
  show() {
    while IFS= read -r line; do
      case $line in
        \[*%\]*) printf '\r\033[K%s' "${line:0:$((width - 1))}" ;;
      esac
    done
    printf '\r\033[K'
  }
  cmake --build build -j "$jobs" 2>&1 | tee "$log" | show || status=$?
else
  cmake --build build -j "$jobs" >"$log" 2>&1 || status=$?
fi
if [ "$status" -ne 0 ]; then
  echo "The build failed:" >&2
  cat "$log" >&2
  exit 1
fi
