#!/usr/bin/env bash
# The viewer stub's code figures (run by hand, after a build into build/):
#
#   bash bench/dos_code_figures.sh [BUILD_DIR]
#
# - the stub file's size and its sections;
# - the share of operand- and address-size prefixes (66h, 67h) in the bytes
#   of .text, and the instructions that carry a 66h (objdump in 16-bit mode);
# - the largest functions (nm --size-sort), as the linker left them: with
#   link-time optimisation a function includes what was merged into it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
elf=$build/src/platform/dos/viewer.elf
echo "stub file: $(stat -c %s "$build/src/platform/dos/viewer.exe") bytes"
size -A "$elf" | grep -E '^\.(text|data|bss) '
objdump -d -M i8086 -j .text "$elf" | awk -F'\t' '
  NF == 2 && $1 ~ /^ *[0-9a-f]+:$/ { bytes += split($2, b, " "); next }  # an instruction continued
  NF >= 3 {
    n = split($2, b, " "); bytes += n; ins++
    for (i = 1; i <= n; i++) {
      if (b[i] == "66") { p66++; continue }
      if (b[i] == "67") { p67++; continue }
      if (b[i] ~ /^(26|2e|36|3e|64|65|f2|f3)$/) continue  # segment and repeat prefixes
      break
    }
    if ($2 ~ /^66 /) i66++
  }
  END {
    printf "instructions %d, bytes %d: 66h %d, 67h %d, prefixes %.1f%% of the bytes; %.1f%% of the instructions start with 66h\n",
      ins, bytes, p66, p67, 100 * (p66 + p67) / bytes, 100 * i66 / ins
  }'
echo "largest functions (bytes):"
nm --size-sort -S -C "$elf" | grep -i ' t ' | tail -8 | while read -r _ size _ name; do
  echo "  $((16#$size)) $name"
done
