# Printing on real DOS: the dialog's choices (a file name, the ASCII
# character set, margin 3) give exact bytes in the output file; naming the
# document's own file as the output shows the error prompt and leaves the
# document whole (it still starts afterwards).
source "$(dirname "$0")/../harness.sh"

dos_begin print
# The text (tests/data/texts/print.txt): "Hello", an empty line, box
# characters and shades, then a second page. The host's print tests run the
# SELF step against the same golden screen.
dos_pack DOC.EXE "$DOS_DATA/print.txt" --title "Print Test" --lines-per-page 20

# The job's Esc poll takes one script item per printed line: IDLE lets those
# polls go by.
dos_step FILE 'DOC.EXE >NUL' \
  'KEY 2' 'TEXT OUT.TXT' 'KEY ENTER' 'KEY A ENTER' 'TEXT 3 ' 'KEY ENTER ENTER ENTER ENTER' \
  'IDLE 200' 'KEY ESC'
dos_step SELF 'DOC.EXE >NUL' \
  'KEY 2' 'TEXT DOC.EXE' 'KEY ENTER ENTER ENTER ENTER ENTER ENTER' \
  'IDLE 1' 'SNAP' 'KEY ESC' 'IDLE 200' 'KEY ESC'
dos_step AGAIN 'DOC.EXE >AGAIN.OUT' 'KEY ESC'
dos_run svga_s3

expect_rc FILE 0
expect_bytes OUT.TXT '  Hello\r\n\r\n  +==+ ||\r\n\f  Second page\r\n\f'
expect_report FILE 'used 19 of 19 items, wrote 0 snapshots'
expect_rc SELF 0
expect_screen SELF/SNAP01.BIN print_self_refused.txt
expect_rc AGAIN 0
expect_bytes AGAIN.OUT "$RESIDENT_ID\r\n"
expect_report AGAIN 'used 1 of 1 items, wrote 0 snapshots'

dos_end
