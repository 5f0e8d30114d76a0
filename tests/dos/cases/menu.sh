# The main menu and the ways into and out of it on DOS: both titles at their
# longest (35 characters), keys the menu ignores, the notice for a choice the
# document does not allow ("2" and F2), a document that opens in the viewer
# and shows the menu after Esc, one that allows neither printing nor
# resident use (it starts in the viewer, its key-help line has no print key,
# and Esc ends it), and the DOS screen and cursor given back as they were
# before the program started, after Esc in the viewer and after "4" in the
# menu.
source "$(dirname "$0")/../harness.sh"

dos_begin menu
title1='A Title Line Of Exactly 35 Letters.'
title2='Second Title, Thirty-Five Long Text'
dos_pack DOC.EXE "$DOS_DATA/small.txt" --title "$title1" --subtitle "$title2" --lines-per-page 20
dos_pack NOPRINT.EXE "$DOS_DATA/small.txt" --title "$title1" --subtitle "$title2" --lines-per-page 20 \
  --no-print
dos_pack START.EXE "$DOS_DATA/small.txt" --title "$title1" --subtitle "$title2" --lines-per-page 20 \
  --start-in-viewer
dos_pack BARE.EXE "$DOS_DATA/small.txt" --title "$title1" --subtitle "$title2" --lines-per-page 20 \
  --no-print --no-resident

# KEYWAIT.COM waits for one key through INT 16h function 00h and writes
# nothing (mov ah,0 / int 16h / ret to the PSP's INT 20h): DOSTEST snapshots
# the DOS screen at that wait.
printf '\xb4\x00\xcd\x16\xc3' >"$IN/KEYWAIT.COM"
# The DOS screen the programs start from: lines in several colours (DOSBox's
# console understands ANSI sequences) and the cursor left at row 12, column
# 41, away from any line end.
printf '%b' \
  'Written before the document ran.\r\n' \
  '\033[1;33;44mBright yellow on blue\033[0m, then the plain colours again.\r\n' \
  '\033[5;20H\033[30;47m black on grey at row 5 \033[0m' \
  '\033[12;41H' >"$IN/SCREEN.TXT"

# The DOS screen before BARE.EXE, after it, and after DOC.EXE left by "4".
restore_steps() {
  dos_line 'CLS'
  dos_line 'TYPE SCREEN.TXT'
  dos_step BEFORE 'KEYWAIT.COM' 'SNAP' 'KEY ENTER'
  dos_step BARE 'BARE.EXE >NUL' 'SNAP' 'KEY ESC'
  dos_step AFTER 'KEYWAIT.COM' 'SNAP' 'KEY ENTER'
  dos_step MENUEXIT 'DOC.EXE >NUL' 'KEY 1' 'KEY ESC' 'KEY 4'
  dos_step AGAIN 'KEYWAIT.COM' 'SNAP' 'KEY ENTER'
}

# Esc in a viewer that has no menu to go back to ends the program at once
# (no further key is read); the screens before and after are the same
# characters, attributes, cursor position, cursor shape, video mode and page,
# byte for byte.
expect_restored() {
  local golden=$1 tag
  expect_rc BARE 0
  expect_report BARE 'used 2 of 2 items, wrote 1 snapshots'
  expect_rc MENUEXIT 0
  expect_report MENUEXIT 'used 3 of 3 items, wrote 0 snapshots'
  expect_screen BEFORE/SNAP01.BIN "$golden"
  for tag in AFTER AGAIN; do
    expect_screen "$tag/SNAP01.BIN" "$golden"
    if [ -f "$C/BEFORE/SNAP01.BIN" ] && [ -f "$C/$tag/SNAP01.BIN" ] &&
       ! cmp -s "$C/BEFORE/SNAP01.BIN" "$C/$tag/SNAP01.BIN"; then
      dos_fail "$CASE ($DOS_MACHINE): the DOS screen in $tag differs from the one before the program ran"
      cmp -l "$C/BEFORE/SNAP01.BIN" "$C/$tag/SNAP01.BIN" | head -20 >&2 || true
    fi
  done
}

dos_step MENU 'DOC.EXE >NUL' 'SNAP' 'KEY 5' 'KEY ENTER' 'KEY x' 'SNAP' 'KEY 4'
dos_step NOTICE 'NOPRINT.EXE >NUL' \
  'KEY 2' 'SNAP' 'KEY x' 'SNAP' 'KEY F2' 'SNAP' 'KEY ENTER' 'KEY ESC'
dos_step START 'START.EXE >NUL' 'SNAP' 'KEY ESC' 'SNAP' 'KEY ESC'

restore_steps
dos_run svga_s3

expect_rc MENU 0
# Ignored keys leave the menu waiting as it was; "4" ends the program.
expect_report MENU 'used 6 of 6 items, wrote 2 snapshots'
expect_screen MENU/SNAP01.BIN menu_titles35.txt
expect_screen MENU/SNAP02.BIN menu_titles35.txt

expect_rc NOTICE 0
expect_report NOTICE 'used 8 of 8 items, wrote 3 snapshots'
expect_screen NOTICE/SNAP01.BIN menu_disabled.txt
expect_screen NOTICE/SNAP02.BIN menu_titles35.txt
expect_screen NOTICE/SNAP03.BIN menu_disabled.txt

expect_rc START 0
expect_report START 'used 4 of 4 items, wrote 2 snapshots'
expect_screen START/SNAP01.BIN menu_start_viewer.txt
expect_screen START/SNAP02.BIN menu_titles35.txt

expect_screen BARE/SNAP01.BIN menu_bare_viewer.txt
expect_restored menu_dos_screen.txt

# The same on a monochrome display, whose text page is at B000h: the same
# screen there.
restore_steps
dos_run hercules
expect_restored menu_dos_screen.txt

dos_end
