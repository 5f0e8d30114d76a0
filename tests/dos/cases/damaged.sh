# A document whose trailer signature is damaged: after the identification
# line the program writes "Unable to open document.  File may have been
# modified." and "Press Return ", waits for one key (any key, not only
# Return) and ends with exit code 0, leaving the screen as it was. On a
# colour and a monochrome machine.
source "$(dirname "$0")/../harness.sh"

dos_begin damaged
dos_pack BAD.EXE "$DOS_DATA/small.txt" --title "DOS Test Document" --lines-per-page 20
dos_flip BAD.EXE 112 2  # the signature opens the 112-byte trailer

for machine in svga_s3 hercules; do
  # Redirected: the exact bytes; x ends the wait, y is never asked for.
  dos_step OUT 'BAD.EXE >OUT.OUT' 'KEY x' 'KEY y'
  # On the screen: the messages as DOS writes them, the cursor behind them.
  dos_step SCREEN 'BAD.EXE' 'SNAP' 'KEY ENTER'
  dos_run "$machine"

  expect_rc OUT 0
  expect_bytes OUT.OUT "$RESIDENT_ID\r\nUnable to open document.  File may have been modified.\r\nPress Return "
  expect_report OUT 'used 1 of 2 items, wrote 0 snapshots'
  expect_rc SCREEN 0
  expect_report SCREEN 'used 2 of 2 items, wrote 1 snapshots'
  expect_screen SCREEN/SNAP01.BIN damaged_message.txt
done

dos_end
