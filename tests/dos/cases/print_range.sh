# Printing a page range on DOS: the print dialog as it opens and when it asks
# for confirmation, the progress message, and pages 2-3 of a 3-page document
# printed to a file with margin 5 and the ASCII character set, byte for
# byte; a range from page 3 to page 2 prints nothing and creates no file.
# Then F2 in the viewer, on a view whose top line is on the last page: the
# progress message, and afterwards the same view and key-help line as
# before; scrolling up into the previous page shows that page's own lines
# although the job read the last page into the window.
source "$(dirname "$0")/../harness.sh"

dos_begin print_range

# The text (tests/data/texts/print_range.txt): page 2 has lines for every
# rule of the job: an empty one, one of blanks only, IBM graphics (box
# corners and lines, shades, a block, the triple bar), trailing blanks, a
# tab, code 255 (no blank although it looks like one) at the end and an
# accented letter. The host's print tests run the same sessions against the
# same golden screens.
dos_pack DOC.EXE "$DOS_DATA/print_range.txt" --title "Print Range Test" --lines-per-page 30

# Each printed line polls the keyboard once; IDLE lets those polls go by.
dos_step RANGE 'DOC.EXE >NUL' \
  'KEY 2' 'SNAP' 'TEXT OUT.TXT' 'KEY ENTER' 'KEY A ENTER' 'TEXT 5' 'KEY ENTER' \
  'TEXT 2' 'KEY ENTER' 'KEY ENTER' 'SNAP' 'KEY ENTER' 'SNAP' 'IDLE 300' \
  'KEY 2' 'TEXT NONE.TXT' 'KEY ENTER ENTER ENTER' 'TEXT 3' 'KEY ENTER' 'TEXT 2' \
  'KEY ENTER ENTER' 'KEY ESC'
# End: top line 70 of 93, line 8 of page 3, with pages 2 and 3 in the
# window; F2 prints page 3.
dos_step F2 'DOC.EXE >NUL' \
  'KEY 1' 'KEY END' 'SNAP' 'KEY PGUP' 'SNAP' 'KEY END' 'KEY F2' 'SNAP' 'IDLE 100' \
  'SNAP' 'KEY PGUP' 'SNAP' 'KEY ESC ESC'
dos_run svga_s3

expect_rc RANGE 0
expect_report RANGE 'used 39 of 39 items, wrote 3 snapshots'
expect_screen RANGE/SNAP01.BIN print_dialog.txt
expect_screen RANGE/SNAP02.BIN print_confirm.txt
expect_screen RANGE/SNAP03.BIN print_printing.txt
page2='    Second page\r\n\r\n\r\n    +==+ || - =\r\n    trailing blanks\r\n    a       b\r\n    end+\r\n    caf+\r\n'
for ((k = 9; k <= 20; k++)); do page2+="    Page 2 line $k\\r\\n"; done
page3='    Third page\r\n'
for ((k = 2; k <= 10; k++)); do page3+="    Page 3 line $k\\r\\n"; done
expect_bytes OUT.TXT "$page2\\f$page3\\f"
[ ! -e "$C/NONE.TXT" ] || dos_fail "$CASE ($DOS_MACHINE): the range 3 to 2 created NONE.TXT"

expect_rc F2 0
expect_report F2 'used 14 of 14 items, wrote 5 snapshots'
expect_screen F2/SNAP01.BIN print_f2_end.txt
expect_screen F2/SNAP02.BIN print_f2_up.txt
expect_screen F2/SNAP03.BIN print_f2_printing.txt
expect_screen F2/SNAP04.BIN print_f2_end.txt
expect_screen F2/SNAP05.BIN print_f2_up.txt

dos_end
