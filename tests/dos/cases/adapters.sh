# The same screens on every kind of display: the viewer writes its rows as
# one block move on svga_s3 and hercules and cell by cell inside retraces on
# cga. With one text attribute for mono and colour, the menu, the viewer at
# offsets 1 and 2, one Tab on and at the rightmost offset, over a line shorter than
# the view, lines of exactly 80, 81 and 82 characters and one of 154, and
# the search prompt box must give the same 4,000 bytes of screen on all
# three machines, and the first of them the golden screens.
source "$(dirname "$0")/../harness.sh"

dos_begin adapters

# The text (tests/data/texts/adapters.txt): a short line, lines of 80, 81,
# 82 and 154 letters, then numbered lines; two pages. The host's viewer
# tests run the same script on the simulated PC's adapters against the same
# golden screens.
dos_pack ADAP.EXE "$DOS_DATA/adapters.txt" --title "Adapter Test" --subtitle "adapters" \
  --lines-per-page 20 --mono-attr 0x1F --color-attr 0x1F --line-length 154

keys=('SNAP' 'KEY 1' 'SNAP' 'KEY RIGHT' 'SNAP' 'KEY TAB' 'SNAP' 'KEY CTRLRIGHT' 'SNAP'
  'KEY PGDN' 'SNAP' 'KEY F3' 'SNAP' 'KEY ESC' 'KEY ESC ESC')
machines=(svga_s3 hercules cga)
for machine in "${machines[@]}"; do
  dos_step KEYS 'ADAP.EXE >NUL' "${keys[@]}"
  dos_run "$machine"
  expect_rc KEYS 0
  expect_report KEYS 'used 16 of 16 items, wrote 7 snapshots'
  mkdir -p "$WORK/$machine"
  cp "$C"/KEYS/SNAP*.BIN "$WORK/$machine/"
done

goldens=(adapters_menu adapters_top adapters_right adapters_tab adapters_rightmost
  adapters_pgdn adapters_prompt)
for i in "${!goldens[@]}"; do
  snap=$(printf 'SNAP%02d.BIN' $((i + 1)))
  C=$WORK/svga_s3 expect_screen "$snap" "${goldens[$i]}.txt"
  for machine in hercules cga; do
    cmp -s -n 4000 "$WORK/svga_s3/$snap" "$WORK/$machine/$snap" ||
      dos_fail "$CASE: $snap (${goldens[$i]}) on $machine differs from svga_s3"
  done
done

dos_end
