# Program start with a document that forbids resident use (selfdoc pack
# --no-resident): "TSR:" anywhere in the command tail, in any letter case and
# whatever follows its colon, ends the program after the identification line
# with an empty line and "TSR option has been disabled.", exit code 0, without
# waiting for a key (the Esc in each script stays unused).
source "$(dirname "$0")/../harness.sh"

dos_begin tsr_disabled
dos_pack DOC.EXE "$DOS_DATA/small.txt" --title "DOS Test Document" --lines-per-page 20 --no-resident

tails=(
  '/tsr:2'    # small letters behind a slash
  'xxTsR:2'   # mixed case, glued to other characters
  'TSR:0'
  'TSR:5'
  'TSR:'      # at the very end of the tail
  'TSR:1'
)
n=0
for tail in "${tails[@]}"; do
  n=$((n + 1))
  dos_step "T$n" "DOC.EXE $tail >T$n.OUT" 'KEY ESC'
done
# Without "TSR:" the same document starts normally.
dos_step PLAIN 'DOC.EXE /TSR 2 >PLAIN.OUT' 'KEY ESC'
dos_run svga_s3

for ((i = 1; i <= n; i++)); do
  expect_rc "T$i" 0
  expect_bytes "T$i.OUT" "$RESIDENT_ID\r\n\r\nTSR option has been disabled.\r\n"
  expect_report "T$i" 'used 0 of 1 items, wrote 0 snapshots'
done
expect_rc PLAIN 0
expect_bytes PLAIN.OUT "$RESIDENT_ID\r\n"
expect_report PLAIN 'used 1 of 1 items, wrote 0 snapshots'

dos_end
