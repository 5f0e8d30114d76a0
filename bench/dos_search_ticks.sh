#!/usr/bin/env bash
# BIOS ticks a search through a 1,000-page document takes on DOS, in DOSBox
# at a fixed cycle count (run by hand, after a build into build/):
#
#   bash bench/dos_search_ticks.sh [BUILD_DIR] [CYCLES]
#
# Two runs of the real stub: one views the document and leaves, the other
# also searches the whole document for a text it does not hold. The
# difference of their tick counts (18.2 a second of emulated time) is the
# search's.
set -euo pipefail
build=${1:-build}
cycles=${2:-20000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for p in $(seq 1 1000); do
  for k in $(seq 1 60); do
    echo "Page $p line $k: the quick brown fox jumps over the lazy dog again and again"
  done
  printf '\f'
done >"$work/big.txt"
"$build/bin/selfdoc" pack "$work/big.txt" -o "$work/DOC.EXE" --lines-per-page 60 --allow-many-pages >/dev/null
cp "$build/src/platform/dos/ticks.exe" "$work/TICKS.EXE"
cp "$build/tools/dostest/DOSTEST.COM" "$work/DOSTEST.COM"
# Every line searched polls the keyboard once: IDLE lets those polls go by.
printf 'KEY 1\r\nKEY ESC\r\nKEY 4\r\n' >"$work/BASE.TXT"
printf 'KEY 1\r\nKEY F3\r\nTEXT NOWHERE IN THE TEXT\r\nKEY ENTER\r\nIDLE 65535\r\nKEY ENTER\r\nKEY ESC\r\nKEY 4\r\n' >"$work/SEARCH.TXT"
source "$(dirname "$0")/../scripts/dosbox_conf.sh"
dosbox_conf memsize=4 cycles="$cycles" -- "mount c \"$work\"" c: \
  "TICKS > B0.TXT" "DOSTEST BASE.TXT > NUL" "DOC.EXE > NUL" "DOSTEST /W > NUL" \
  "TICKS > B1.TXT" "DOSTEST SEARCH.TXT > NUL" "DOC.EXE > NUL" "DOSTEST /W > NUL" \
  "TICKS > S1.TXT" exit >"$work/dosbox.conf"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 600 dosbox -conf "$work/dosbox.conf" -noconsole >"$work/log" 2>&1 || true
read_ticks() { tr -d '\r' <"$work/$1"; }
b0=$(read_ticks B0.TXT); b1=$(read_ticks B1.TXT); s1=$(read_ticks S1.TXT)
base=$((b1 - b0)); search=$((s1 - b1))
echo "cycles=fixed $cycles: view and leave $base ticks; with a search over 1,000 pages $search ticks;"
echo "the search: $((search - base)) ticks ($(awk "BEGIN { printf \"%.1f\", ($search - $base) / 18.2 }") s of emulated time)"
