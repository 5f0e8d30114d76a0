# The display detection on each machine DOSBox emulates. The expected codes
# follow from the detection steps and what DOSBox's BIOS answers there:
#   hercules  BIOS byte B4h, bit 7 of 3BAh changes              -> 2, B000h
#   cga       D4h, no display-combination, no EGA information    -> 3, B800h
#   ega       D4h, EGA information: colour, switches 9 (& 6 = 0) -> 5, B800h
#   vgaonly   D4h, display combination: 08h (VGA colour)         -> 7, B800h
#   svga_s3   as vgaonly                                         -> 7, B800h
source "$(dirname "$0")/../harness.sh"
dos_need DETECT_EXE

dos_begin detect
dos_copy "$DETECT_EXE" DETECT.EXE
for machine in hercules:02:B000 cga:03:B800 ega:05:B800 vgaonly:07:B800 svga_s3:07:B800; do
  IFS=: read -r name code seg <<<"$machine"
  dos_command RUN 'DETECT.EXE >OUT.TXT'
  dos_run "$name"
  expect_rc RUN 0
  expect_bytes OUT.TXT "ADAPTER $code PROBE $seg\r\n"
done
dos_end
