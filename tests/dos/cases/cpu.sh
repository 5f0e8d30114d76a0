# The processor check at the program's entry. On every machine DOSBox
# emulates (all 386-class) the check passes: the document starts, writes
# its identification line and shows the menu. The refusal is seen through a
# build of the stub that takes every processor for an older one: one line
# through DOS function 09h, exit code 1, and nothing else (no
# identification line, no screen, no key read).
source "$(dirname "$0")/../harness.sh"

dos_begin cpu
dos_need OLDCPU_EXE
[ -f "$OLDCPU_EXE" ] || dos_fatal "the old-processor test build $OLDCPU_EXE is not built (target oldcpu_exe)"
dos_pack DOC.EXE "$DOS_DATA/small.txt" --title "DOS Test Document" --subtitle "selfdoc" --lines-per-page 20
dos_copy "$OLDCPU_EXE" OLDCPU.EXE

for machine in hercules cga ega vgaonly svga_s3; do
  dos_step START 'DOC.EXE >ID.OUT' 'SNAP' 'KEY 4'
  dos_step OLD 'OLDCPU.EXE >OLD.OUT' 'SNAP' 'KEY ENTER'
  dos_run "$machine"
  expect_rc START 0
  expect_bytes ID.OUT "$RESIDENT_ID\r\n"
  expect_report START 'used 2 of 2 items, wrote 1 snapshots'
  expect_rc OLD 1
  expect_bytes OLD.OUT 'This document needs an 80386 or later processor.\r\n'
  # The refusal reads no key: the script's key is left for nobody.
  expect_report OLD 'used 0 of 2 items, wrote 0 snapshots'
done

dos_end
