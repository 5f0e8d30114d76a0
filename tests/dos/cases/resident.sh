# The resident pop-up on DOS, with real key presses (Xvfb + xdotool, so the
# hot key reaches INT 09h through the keyboard controller): installed with
# TSR:1, popped up over a program waiting in INT 16h function 00h, the menu
# and the viewer in the pop-up, F10 and the hot key again opening the same
# view, the interrupted program's screen given back byte for byte, the hot
# key with Shift as well passed on as an ordinary key, then the removal from
# a pop-up, after which the eleven vectors and the free memory are exactly
# as before the install and the hot key is an ordinary key again; then the
# install from the menu's hot-key box with Ctrl+Alt-V, which pops it up.
source "$(dirname "$0")/../harness.sh"

dos_begin resident
dos_need TSRPROBE_COM
dos_copy "$TSRPROBE_COM" TSRPROBE.COM
dos_pack DOC.EXE "$DOS_DATA/small.txt" --title "Pop-up Test" --lines-per-page 20
# KEYWAIT.COM waits for one key through INT 16h function 00h and writes
# nothing.
printf '\xb4\x00\xcd\x16\xc3' >"$IN/KEYWAIT.COM"
# The interrupted program's screen: colours, and the cursor at row 12,
# column 41.
printf '%b' \
  '\033[1;33;44mBright yellow on blue\033[0m under the install line.\r\n' \
  '\033[5;20H\033[30;47m black on grey at row 5 \033[0m' \
  '\033[12;41H' >"$IN/SCREEN.TXT"

dos_line 'TSRPROBE V >V1.TXT'
dos_command INSTALL 'DOC.EXE TSR:1'
dos_line 'TSRPROBE V >V2.TXT'
dos_line 'TYPE SCREEN.TXT'
# KEYWAIT's call passes into the kernel's wait loop (IDLE 1); every later
# poll is the pop-up's: the menu, the viewer a page on, F10; after the hot
# key again the same view, F10.
dos_step_at POPGO POP 'KEYWAIT.COM' SNAP 'IDLE 1' SNAP 'KEY 1' 'KEY PGDN' SNAP 'KEY F10' SNAP 'KEY F10'
dos_keys POPGO ctrl+alt+d sleep:3 ctrl+alt+d sleep:3 Return
dos_step AFTER 'KEYWAIT.COM' SNAP 'KEY ENTER'
# Ctrl+Alt+Shift+D is not the hot key: the foreground program reads it.
dos_signal SHIFTGO
dos_line 'TSRPROBE K >K1.TXT'
dos_keys SHIFTGO ctrl+alt+shift+d
# The pop-up opens the viewer where F10 left it: Esc to the menu, "3) -
# Remove TSR", any key; then the hot key reaches the program.
dos_signal REMGO
dos_line 'TSRPROBE K >K2.TXT'
dos_keys REMGO ctrl+alt+d sleep:3 Escape sleep:1 3 sleep:2 Return sleep:2 ctrl+alt+d
dos_line 'TSRPROBE V >V3.TXT'
# Installed again, now from the menu: "3", the hot-key box, "2"
# (Ctrl+Alt-V); that key pops it up.
dos_step MENUINST 'DOC.EXE >NUL' 'KEY 3' SNAP 'KEY 2'
dos_step_at VGO POPV 'KEYWAIT.COM' 'IDLE 1' SNAP 'KEY 4'
dos_keys VGO ctrl+alt+v sleep:3 Return
dos_run_x svga_s3

expect_rc INSTALL 0
expect_rc POP 0
expect_report POP 'used 9 of 9 items, wrote 4 snapshots'
expect_screen POP/SNAP01.BIN resident_dos_screen.txt
expect_screen POP/SNAP02.BIN resident_menu.txt
expect_screen POP/SNAP03.BIN resident_viewer.txt
# The same view; the cursor stays hidden where the DOS screen left it.
expect_screen POP/SNAP04.BIN resident_viewer_again.txt
expect_screen AFTER/SNAP01.BIN resident_dos_screen.txt
if [ -f "$C/POP/SNAP01.BIN" ] && ! cmp -s "$C/POP/SNAP01.BIN" "$C/AFTER/SNAP01.BIN"; then
  dos_fail "$CASE: the interrupted program's screen (with cursor) differs after the pop-ups"
fi
expect_bytes K1.TXT '2000\r\n'
expect_bytes K2.TXT '2000\r\n'
# While resident, every one of the eleven vectors points into the copy.
doc_segs=$(tr -d '\r' <"$C/V2.TXT" | head -n 11 | cut -d: -f1 | sort -u | wc -l)
[ "$doc_segs" = 1 ] || dos_fail "$CASE: the eleven vectors do not all point at the resident copy"
if cmp -s "$C/V1.TXT" "$C/V2.TXT"; then dos_fail "$CASE: the install changed no vector"; fi
# The resident footprint (free memory before the install minus after it)
# stays under its ceiling (SELFDOC_RESIDENT_CEILING_PARAS, with the other
# ceilings in src/platform/dos/CMakeLists.txt), so that growth shows the day
# it happens; raise the ceiling only with the new figure in the change's note.
dos_need DOS_RESIDENT_CEILING_PARAS
footprint_ceiling=$DOS_RESIDENT_CEILING_PARAS
free_before=$(tr -d '\r' <"$C/V1.TXT" | sed -n 's/^FREE //p')
free_resident=$(tr -d '\r' <"$C/V2.TXT" | sed -n 's/^FREE //p')
footprint=$((16#${free_before:-0} - 16#${free_resident:-0}))
echo "resident footprint of DOC.EXE: $footprint paragraphs ($((footprint * 16)) bytes)"
if [ "$footprint" -le 0 ] || [ "$footprint" -gt "$footprint_ceiling" ]; then
  dos_fail "$CASE: resident footprint $footprint paragraphs, ceiling $footprint_ceiling"
fi
if ! cmp -s "$C/V1.TXT" "$C/V3.TXT"; then
  dos_fail "$CASE: vectors or free memory differ after the removal"
  diff <(tr -d '\r' <"$C/V1.TXT") <(tr -d '\r' <"$C/V3.TXT") >&2 || true
fi
expect_rc MENUINST 0
expect_report MENUINST 'used 3 of 3 items, wrote 1 snapshots'
expect_screen MENUINST/SNAP01.BIN resident_hotkey_box.txt
expect_report POPV 'used 3 of 3 items, wrote 1 snapshots'
expect_screen POPV/SNAP01.BIN resident_menu.txt
dos_end
