#!/usr/bin/env bash
# The viewer's speed on DOS against plain programs doing the same work, in
# DOSBox at fixed cycle counts (DOSBox charges about one cycle an
# instruction; 3000 is roughly an 8 MHz 286), on three display adapters.
# Run by hand after a build into build/:
#
#   bash bench/dos_speed.sh [BUILD_DIR]
#
# Environment: SPEED_CYCLES (default "3000 20000"), SPEED_MACHINES (default
# "svga_s3 hercules cga"), SPEED_PAGES (pages searched and printed, default
# 100), SPEED_REDRAWS (PgDn/PgUp redraws, even, default 40).
#
# For each operation the real stub runs twice under DOSTEST, once with the
# keys of the operation and once with keys that do everything else the
# same way; the difference of the two runs is the operation's. The plain
# program (bench/plain.S, PLAIN.COM) runs with n and with 0 repetitions.
# Every time is read with TICKS /F: the BIOS tick count refined by the
# timer chip's counter, so that fractions of a tick (1/65536) count.
#
#   redraw   PgDn then PgUp on page 1 of a 60-line page: the label and 23
#            rows, no page load (one redraw = the difference / SPEED_REDRAWS)
#   search   a text that is nowhere in SPEED_PAGES pages, against a blank
#            answer to the same prompt
#   print    pages 1..SPEED_PAGES to a file, against leaving the dialog at
#            its last question
#   start    the program run from DOS to its main menu and out again, on a
#            10-page document (whole runs on both sides)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
cycles_list=${SPEED_CYCLES:-3000 20000}
machines=${SPEED_MACHINES:-svga_s3 hercules cga}
pages=${SPEED_PAGES:-100}
redraws=${SPEED_REDRAWS:-40}
[ $((pages % 2)) = 0 ] && [ "$pages" -le 1000 ] || { echo "dos_speed: SPEED_PAGES must be even, at most 1000" >&2; exit 1; }
work=$(mktemp -d)
[ "${SPEED_KEEP:-0}" = 1 ] && echo "dos_speed: files kept in $work" >&2 || trap 'rm -rf "$work"' EXIT
source "$here/../scripts/dosbox_conf.sh"

for f in bin/selfdoc src/platform/dos/ticks.exe tools/dostest/DOSTEST.COM bench/PLAIN.COM; do
  [ -e "$build/$f" ] || { echo "dos_speed: $build/$f is missing (build first)" >&2; exit 1; }
done

# ---- The documents: 60-line pages of about 77 characters a line ----------
make_text() {  # make_text PAGES
  local p k
  for ((p = 1; p <= $1; p++)); do
    for ((k = 1; k <= 60; k++)); do
      echo "Page $p line $k: the quick brown fox jumps over the lazy dog again and again"
    done
    printf '\f'
  done
}
mkdir "$work/in"
make_text "$pages" >"$work/big.txt"
make_text 10 >"$work/small.txt"
"$build/bin/selfdoc" pack "$work/big.txt" -o "$work/in/DOC.EXE" --lines-per-page 60 >/dev/null
"$build/bin/selfdoc" pack "$work/small.txt" -o "$work/in/MENU.EXE" --lines-per-page 60 >/dev/null
cp "$build/src/platform/dos/ticks.exe" "$work/in/TICKS.EXE"
cp "$build/tools/dostest/DOSTEST.COM" "$work/in/DOSTEST.COM"
cp "$build/bench/PLAIN.COM" "$work/in/PLAIN.COM"

# ---- DOSTEST scripts ---------------------------------------------------------
script() {  # script NAME LINE...
  local name=$1
  shift
  printf '%s\r\n' "$@" >"$work/in/$name.TXT"
}
flips=()
for ((i = 0; i < redraws / 2; i++)); do flips+=('KEY PGDN PGUP'); done
script RBASE 'KEY 1' 'KEY ESC' 'KEY 4'
script RDRAW 'KEY 1' "${flips[@]}" 'KEY ESC' 'KEY 4'
# Every line searched or printed polls the keyboard once: IDLE lets exactly
# those polls go by (a search pass reads the 121 lines of a page pair, the
# print job the 60 lines of a page), and 100 more that the program then
# spends waiting for its next key, as the run it is set against does.
searchPolls=$((pages / 2 * 121 + 100))
printPolls=$((pages * 60 + 100))
script SBASE 'KEY 1' 'KEY F3' 'TEXT                    ' 'KEY ENTER' 'IDLE 100' 'KEY ESC' 'KEY 4'
script SRCH 'KEY 1' 'KEY F3' 'TEXT NOWHERE IN THE TEXT' 'KEY ENTER' "IDLE $searchPolls" 'KEY ENTER' \
  'KEY ESC' 'KEY 4'
script PBASE 'KEY 2' 'TEXT OUT.TXT' 'KEY ENTER ENTER ENTER ENTER ENTER' 'IDLE 100' 'KEY ESC' 'KEY 4'
script PRNT 'KEY 2' 'TEXT OUT.TXT' 'KEY ENTER ENTER ENTER ENTER ENTER' 'KEY ENTER' "IDLE $printPolls" \
  'KEY 4'
script START 'KEY 4'
script IDLE 'IDLE 65535'

# ---- One DOSBox run a machine and cycle count ---------------------------------
batch=()
mark=0
timed() {  # timed COMMAND: TICKS /F before and after it
  batch+=("TICKS /F > T$mark.TXT" "$1" "TICKS /F > T$((mark + 1)).TXT")
  mark=$((mark + 2))
}
product() {  # product SCRIPT DOC
  batch+=("DOSTEST $1.TXT > NUL")
  timed "$2 > NUL"
  batch+=("DOSTEST /W > NUL")
}
# The plain programs run under DOSTEST too, letting their polls go by, so
# that every keyboard poll costs both sides the same.
plain() {  # plain ARGUMENTS
  batch+=("DOSTEST IDLE.TXT > NUL")
  timed "PLAIN $1"
  batch+=("DOSTEST /W > NUL")
}
product RBASE DOC.EXE
product RDRAW DOC.EXE
plain "R DOC.EXE 0"
plain "R DOC.EXE $redraws"
product SBASE DOC.EXE
product SRCH DOC.EXE
plain "S DOC.EXE 0"
plain "S DOC.EXE $pages"
product PBASE DOC.EXE
product PRNT DOC.EXE
plain "P DOC.EXE 0"
plain "P DOC.EXE $pages"
product START MENU.EXE
plain "M MENU.EXE"

run_one() {  # run_one MACHINE CYCLES
  local dir="$work/$1-$2"
  cp -r "$work/in" "$dir"
  dosbox_conf machine="$1" cycles="$2" -- "mount c \"$dir\"" c: "TICKS /M" "${batch[@]}" exit \
    >"$dir/dosbox.conf"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 900 dosbox -conf "$dir/dosbox.conf" \
    -noconsole >"$dir/log" 2>&1 || true
}
for c in $cycles_list; do
  for m in $machines; do run_one "$m" "$c" & done
done
wait

# ---- The table ----------------------------------------------------------------
span() {  # span DIR N: ticks from mark N to mark N+1
  local a b
  a=$(tr -d '\r' <"$1/T$2.TXT") || return 1
  b=$(tr -d '\r' <"$1/T$(($2 + 1)).TXT") || return 1
  awk -v a="$a" -v b="$b" 'BEGIN { split(a, x, " "); split(b, y, " ");
    printf "%.6f", (y[1] - x[1]) + (y[2] - x[2]) / 65536 }'
}
row() {  # row DIR OPERATION DIVISOR PRODUCT_MARK PRODUCT_BASE PLAIN_MARK PLAIN_BASE
  local dir=$1 op=$2 div=$3 p q r s
  p=$(span "$dir" "$4") && q=$(span "$dir" "$6") || { printf '| %s | %s | %s | run failed | | |\n' "$c" "$m" "$op"; return; }
  r=0; s=0
  [ "$5" = - ] || r=$(span "$dir" "$5")
  [ "$7" = - ] || s=$(span "$dir" "$7")
  awk -v c="$c" -v m="$m" -v op="$op" -v d="$div" -v p="$p" -v r="$r" -v q="$q" -v s="$s" 'BEGIN {
    prod = (p - r) / d; plain = (q - s) / d
    printf "| %s | %s | %s | %.4f | %.4f | %.2f |\n", c, m, op, prod, plain, prod / plain }'
}
echo "| cycles | machine | operation | viewer ticks | plain ticks | ratio |"
echo "|---|---|---|---|---|---|"
for c in $cycles_list; do
  for m in $machines; do
    d="$work/$m-$c"
    row "$d" "redraw (one)" "$redraws" 2 0 6 4
    row "$d" "search $pages pages" 1 10 8 14 12
    row "$d" "print $pages pages" 1 18 16 22 20
    row "$d" "start to menu" 1 24 - 26 -
  done
done
