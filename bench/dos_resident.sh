#!/usr/bin/env bash
# What the resident copy costs on DOS, in DOSBox (run by hand, after a
# build into build/):
#
#   bash bench/dos_resident.sh [BUILD_DIR] [CYCLES]
#
# - Footprint: the largest free memory block before the install minus the
#   one after it (TSRPROBE V), for the bundled manual and for two documents
#   of 100 pages of 60 lines: lines of 0 to 80 columns, and every line 80
#   columns.
# - Cost for other programs: 200,000 rounds of BIOS video, keyboard status
#   and DOS calls (TSRPROBE T), in BIOS ticks, without and with the copy
#   resident; best of three each.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cycles=${2:-20000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 100 pages of 60 lines: BIG of 0 to 80 columns, WIDE of exactly 80.
words='Page line: the quick brown fox jumps over the lazy dog and the reader scrolls on and on '
words="$words$words"
for p in $(seq 1 100); do
  for k in $(seq 1 60); do echo "${words:0:$(((p * 7 + k * 13) % 81))}"; done
  printf '\f'
done >"$work/big.txt"
for p in $(seq 1 100); do
  for k in $(seq 1 60); do echo "${words:$((k % 9)):80}"; done
  printf '\f'
done >"$work/wide.txt"
"$build/bin/selfdoc" pack examples/manual.txt -o "$work/MANUAL.EXE" >/dev/null
"$build/bin/selfdoc" pack "$work/big.txt" -o "$work/BIG.EXE" --lines-per-page 60 >/dev/null
"$build/bin/selfdoc" pack "$work/wide.txt" -o "$work/WIDE.EXE" --lines-per-page 60 >/dev/null
cp "$build/tools/dostest/TSRPROBE.COM" "$work/TSRPROBE.COM"
source scripts/dosbox_conf.sh

# run NAME LINE...: one DOSBox session.
run() {
  local name=$1
  shift
  dosbox_conf memsize=16 cycles="$cycles" -- "mount c \"$work\"" c: "$@" exit >"$work/$name.conf"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 300 dosbox -conf "$work/$name.conf" -noconsole \
    >"$work/$name.log" 2>&1 || true
}
free_of() { tr -d '\r' <"$work/$1" | sed -n 's/^FREE //p'; }
ticks_of() { tr -d '\r' <"$work/$1"; }

for doc in MANUAL BIG WIDE; do
  run "$doc" "TSRPROBE V >${doc}0.TXT" "$doc.EXE TSR:1 >NUL" "TSRPROBE V >${doc}1.TXT" \
    "TSRPROBE T >${doc}T1.TXT" "TSRPROBE T >${doc}T2.TXT" "TSRPROBE T >${doc}T3.TXT"
  before=$((16#$(free_of "${doc}0.TXT")))
  after=$((16#$(free_of "${doc}1.TXT")))
  paras=$((before - after))
  echo "resident footprint, $doc.EXE: $paras paragraphs ($((paras * 16)) bytes)"
done
run PLAIN "TSRPROBE T >P1.TXT" "TSRPROBE T >P2.TXT" "TSRPROBE T >P3.TXT"
best() {
  local b=999999 f v
  for f in "$@"; do v=$((16#$(ticks_of "$f"))); [ "$v" -lt "$b" ] && b=$v; done
  echo "$b"
}
plain=$(best P1.TXT P2.TXT P3.TXT)
resident=$(best MANUALT1.TXT MANUALT2.TXT MANUALT3.TXT)
echo "cycles=fixed $cycles: 200,000 rounds of INT 10h 0Fh, INT 16h 01h, INT 21h 0Bh and 30h:" \
  "$plain ticks without, $resident ticks with the copy resident" \
  "($(awk "BEGIN { printf \"%+.1f\", ($resident - $plain) * 100.0 / $plain }")%)"
