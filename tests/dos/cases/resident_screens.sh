# The resident pop-up over screens other than page 0 of 80 x 25 text, with
# real key presses (Xvfb + xdotool): over a program showing the mouse
# cursor (moved while the pop-up is up) the screen is given back byte for
# byte; over CGA graphics (mode 4) the hot key gives no pop-up and the
# frame buffer stays as it was, the keys going to the program; over text
# page 1 the pop-up is drawn on that page (the test helper's snapshot is
# of the active page), and both pages are as they were afterwards; over
# 80 x 50 text the top 25 rows are used and every row is given back.
source "$(dirname "$0")/../harness.sh"

dos_begin resident_screens
dos_need TSRPROBE_COM
dos_copy "$TSRPROBE_COM" TSRPROBE.COM
dos_pack DOC.EXE "$DOS_DATA/small.txt" --title "Pop-up Test" --lines-per-page 20

dos_command INSTALL 'DOC.EXE TSR:1 >NUL'
# The mouse: the menu, the mouse moved over it, the viewer, F10; hidden
# again, the driver's cursor leaves the screen as before it was shown.
dos_signal MGO
dos_line 'TSRPROBE M >M.TXT'
dos_keys MGO ctrl+alt+d sleep:2 mouse:100,100 mouse:400,250 mouse:200,150 sleep:1 1 sleep:1 F10 sleep:1 x
dos_signal GGO
dos_line 'TSRPROBE G >G.TXT'
dos_keys GGO ctrl+alt+d sleep:2 F10 x
# The pop-up opens the viewer where F10 left it.
dos_step_at PGO PAGE 'TSRPROBE P >P.TXT' SNAP 'KEY F10'
dos_keys PGO ctrl+alt+d sleep:3 x
dos_signal LGO
dos_line 'TSRPROBE L >L.TXT'
dos_keys LGO ctrl+alt+d sleep:2 F10 sleep:1 x
dos_run_x svga_s3

expect_rc INSTALL 0
expect_bytes M.TXT 'DIFF 0000 \r\n'
expect_bytes G.TXT '4400 2D78 DIFF 0000 \r\n'
expect_bytes P.TXT 'DIFF 0000 DIFF 0000 \r\n'
expect_report PAGE 'used 2 of 2 items, wrote 1 snapshots'
expect_screen PAGE/SNAP01.BIN resident_viewer_page1.txt
if [ -f "$C/PAGE/SNAP01.BIN" ]; then
  page=$(od -An -tu1 -j 4005 -N 1 "$C/PAGE/SNAP01.BIN" | tr -d ' ')
  [ "$page" = 1 ] || dos_fail "$CASE: the pop-up's snapshot is of page $page, not page 1"
fi
# The pop-up came (F10 ended its viewer), and every row is as it was.
expect_bytes L.TXT '2D78 DIFF 0000 \r\n'
dos_end
