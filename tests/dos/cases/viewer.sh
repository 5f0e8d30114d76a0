# The real viewer on DOS: the screen at the start, after PgDn, End and Home,
# after Tab (both markers over lines around the screen's width), and after
# the colour keys F and B; Esc back to the menu and "1" again show the same
# view and colours. The text colour is the document's mono attribute on
# hercules and its colour attribute on svga_s3.
source "$(dirname "$0")/../harness.sh"

dos_begin viewer

# Three pages of 20 lines (tests/data/texts/viewer.txt); page 1 holds lines
# of 80, 81, 85, 86 and 100 characters ("Wnn:", then the last digits of the
# character positions, "Z" last): at offset 1 the right marker shows from 81
# on, at offset 6 (one Tab) from 86 on. The host's viewer tests show the same
# screens of the same documents against the same golden files.
dos_pack VIEW.EXE "$DOS_DATA/viewer.txt" --title "Viewer Test" --subtitle "viewer" \
  --lines-per-page 20 --separator-rule
# The same text in other colours: bright on monochrome, yellow on blue on
# colour.
dos_pack COLR.EXE "$DOS_DATA/viewer.txt" --title "Colour Test" --lines-per-page 20 \
  --mono-attr 0x0F --color-attr 0x1E

dos_step KEYS 'VIEW.EXE >NUL' \
  'KEY 1' 'SNAP' 'KEY PGDN' 'SNAP' 'KEY END' 'SNAP' 'KEY HOME' 'SNAP' \
  'KEY TAB' 'SNAP' 'KEY F' 'SNAP' 'KEY B' 'SNAP' 'KEY ESC' 'KEY 1' 'SNAP' \
  'KEY ESC ESC'
dos_step COLOUR 'COLR.EXE >NUL' 'KEY 1' 'SNAP' 'KEY ESC ESC'
dos_run svga_s3

expect_rc KEYS 0
expect_report KEYS 'used 19 of 19 items, wrote 8 snapshots'
expect_screen KEYS/SNAP01.BIN viewer_top.txt
expect_screen KEYS/SNAP02.BIN viewer_pgdn.txt
expect_screen KEYS/SNAP03.BIN viewer_end.txt
expect_screen KEYS/SNAP04.BIN viewer_top.txt
expect_screen KEYS/SNAP05.BIN viewer_tab.txt
expect_screen KEYS/SNAP06.BIN viewer_fore.txt
expect_screen KEYS/SNAP07.BIN viewer_back.txt
# Leaving for the menu keeps the top line, offset and colours.
expect_screen KEYS/SNAP08.BIN viewer_back.txt
expect_rc COLOUR 0
expect_screen COLOUR/SNAP01.BIN viewer_colour.txt

dos_step MONO 'COLR.EXE >NUL' 'KEY 1' 'SNAP' 'KEY ESC ESC'
dos_run hercules

expect_rc MONO 0
expect_report MONO 'used 4 of 4 items, wrote 1 snapshots'
expect_screen MONO/SNAP01.BIN viewer_mono.txt

dos_end
