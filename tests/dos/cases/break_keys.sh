# Ctrl+C and Ctrl+Break on DOS with BREAK=ON: typed in the viewer, in the
# search prompt, during a search and during printing (there at the job's
# polls between lines, IDLE letting those polls go by; the DOSTEST helper presses Ctrl+Break as the BIOS
# does, through INT 1Bh). The same session runs once without the breaks:
# every snapshot and the printed file must be the same, the program ends
# with exit code 0 through its own exit, BREAK is still ON afterwards, the
# BIOS break flag is clear, and the DOS screen and cursor are back byte for
# byte.
source "$(dirname "$0")/../harness.sh"

dos_begin break_keys
{
  for ((p = 1; p <= 6; p++)); do
    for ((k = 1; k <= 30; k++)); do printf 'Page %d line %d\n' "$p" "$k"; done
    [ "$p" -lt 6 ] && printf '\f'
  done
} >"$WORK/pages.txt"
dos_pack DOC.EXE "$WORK/pages.txt" --title "Break Keys Test" --lines-per-page 30

# KEYWAIT.COM waits for one key (INT 16h function 00h) so that DOSTEST can
# take the DOS screen; BREAKON.COM sets DOS's break checking on (function
# 33h AL=1 DL=1); BRKSTATE.COM ends with the break checking as its exit
# code (function 33h AL=0, then 4Ch with AL=DL).
printf '\xb4\x00\xcd\x16\xc3' >"$IN/KEYWAIT.COM"
printf '\xb8\x01\x33\xb2\x01\xcd\x21\xc3' >"$IN/BREAKON.COM"
printf '\xb8\x00\x33\xcd\x21\x88\xd0\xb4\x4c\xcd\x21' >"$IN/BRKSTATE.COM"
# BRKFLAG.COM ends with bit 7 of the BIOS break flag (0040:0071) as its exit
# code: a Ctrl+Break the program took must not be left there for DOS.
printf '\xb8\x40\x00\x8e\xc0\x26\xa0\x71\x00\xd0\xc0\x24\x01\xb4\x4c\xcd\x21' >"$IN/BRKFLAG.COM"
printf '%b' 'Written before the document ran.\r\n' \
  '\033[1;33;44mBright yellow on blue\033[0m\r\n' '\033[12;41H' >"$IN/SCREEN.TXT"

# One session; $1 is what a break item becomes: the break itself, or a
# harmless comment line in the reference run.
session() {
  local c=$1 b=$2
  printf '%s\n' \
    'KEY 1' 'SNAP' "$c" 'SNAP' "$b" 'SNAP' \
    'KEY F3' 'SNAP' "$c" "$b" 'SNAP' 'KEY ESC' 'SNAP' \
    'KEY F3' 'TEXT zzz' 'KEY ENTER' 'IDLE 20' "$c" 'IDLE 20' "$b" 'IDLE 300' 'SNAP' 'KEY ENTER' 'SNAP' \
    'KEY ESC' 'KEY 2' 'TEXT OUT.TXT' 'KEY ENTER' 'KEY A ENTER' 'KEY ENTER' 'TEXT 1' 'KEY ENTER' \
    'TEXT 3' 'KEY ENTER' 'KEY ENTER' 'IDLE 10' "$c" 'IDLE 10' "$b" 'IDLE 300' 'SNAP' 'KEY 4'
}
mapfile -t with < <(session 'KEY 2E03' 'BREAK')
mapfile -t without < <(session '; no ctrl+c' '; no ctrl+break')

steps() {
  dos_line 'BREAKON.COM'
  dos_command STATE1 'BRKSTATE.COM'
  dos_line 'CLS'
  dos_line 'TYPE SCREEN.TXT'
  dos_step BEFORE 'KEYWAIT.COM' 'SNAP' 'KEY ENTER'
  dos_step REF 'DOC.EXE >NUL' "${without[@]}"
  dos_line 'COPY OUT.TXT REF.TXT >NUL'
  dos_line 'DEL OUT.TXT'
  dos_step BRK 'DOC.EXE >NUL' "${with[@]}"
  dos_command FLAG 'BRKFLAG.COM'
  dos_step AFTER 'KEYWAIT.COM' 'SNAP' 'KEY ENTER'
  dos_command STATE2 'BRKSTATE.COM'
}

for machine in svga_s3 hercules; do
  steps
  dos_run "$machine"
  expect_rc STATE1 1
  expect_rc REF 0
  expect_rc BRK 0
  expect_rc STATE2 1
  expect_rc FLAG 0
  expect_report REF 'used 43 of 43 items, wrote 9 snapshots'
  expect_report BRK 'used 51 of 51 items, wrote 9 snapshots'
  for ((i = 1; i <= 9; i++)); do
    n=$(printf '%02d' "$i")
    cmp -s "$C/REF/SNAP$n.BIN" "$C/BRK/SNAP$n.BIN" ||
      dos_fail "$CASE ($machine): snapshot $n differs with the breaks"
  done
  [ -s "$C/REF.TXT" ] || dos_fail "$CASE ($machine): the reference run printed nothing"
  cmp -s "$C/REF.TXT" "$C/OUT.TXT" || dos_fail "$CASE ($machine): the printed file differs with the breaks"
  cmp -s "$C/BEFORE/SNAP01.BIN" "$C/AFTER/SNAP01.BIN" ||
    dos_fail "$CASE ($machine): the DOS screen after the program differs from the one before"
done

dos_end
