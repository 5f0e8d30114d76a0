# Program start with a document that allows resident use: the identification
# line on redirected standard output, and the command tails with "TSR:" but
# no hot key 1..4 behind it, which start the program normally (main menu;
# Esc ends it). Each run's script has one Esc; that the program took it shows
# that it reached the menu and waited for a key.
source "$(dirname "$0")/../harness.sh"

dos_begin start
dos_pack DOC.EXE "$DOS_DATA/small.txt" --title "DOS Test Document" --subtitle "selfdoc" --lines-per-page 20

dos_step ID 'DOC.EXE >ID.OUT' 'SNAP' 'KEY ESC'
tails=(
  'TSR:0'     # digit 0
  '/tsr:5'    # digit 5, small letters behind a slash
  'xx TSR:'   # at the very end of the tail
  'TSR2 /TS:1 TSR.3'  # no "TSR:" at all
)
n=0
for tail in "${tails[@]}"; do
  n=$((n + 1))
  dos_step "T$n" "DOC.EXE $tail >T$n.OUT" 'KEY ESC'
done
dos_run svga_s3

expect_rc ID 0
expect_bytes ID.OUT "$RESIDENT_ID\r\n"
expect_report ID 'used 2 of 2 items, wrote 1 snapshots'
expect_screen ID/SNAP01.BIN start_menu.txt
for ((i = 1; i <= n; i++)); do
  expect_rc "T$i" 0
  expect_bytes "T$i.OUT" "$RESIDENT_ID\r\n"
  expect_report "T$i" 'used 1 of 1 items, wrote 0 snapshots'
done

dos_end
