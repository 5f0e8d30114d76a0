# The resident copy against the states of the program it interrupts, with
# real key presses (Xvfb + xdotool): a second copy refused with its line and
# exit code 1, a program ending through INT 21h function 00h with AL = 3
# giving exit code 3, a pop-up over a program busy in a loop without any
# call, no pop-up while a program holds InDOS at 1 without a console call or
# holds the critical-error byte (the request lapses: none comes when the
# byte is cleared), removal refused while another resident program (the
# test helper, on INT 16h) is hooked above the copy, then a pop-up from
# INT 28h issued while InDOS is 1, and one at the DOS prompt.
source "$(dirname "$0")/../harness.sh"

dos_begin resident_states
dos_need TSRPROBE_COM
dos_copy "$TSRPROBE_COM" TSRPROBE.COM
dos_pack DOC.EXE "$DOS_DATA/small.txt" --title "Pop-up Test" --lines-per-page 20
printf '\xb4\x00\xcd\x16\xc3' >"$IN/KEYWAIT.COM"

dos_command INSTALL 'DOC.EXE TSR:1 >NUL'
dos_command SECOND 'DOC.EXE TSR:3 >SECOND.TXT'
dos_command QUIT 'TSRPROBE Q'
# Busy: the pop-up comes at a tick; its menu, "4"; then a key ends the loop.
dos_step_at BUSYGO BUSY 'TSRPROBE B >BUSY.TXT' SNAP 'KEY 4'
dos_keys BUSYGO ctrl+alt+d sleep:3 x
# Blocked: the helper would snapshot and end a pop-up; none may come.
dos_step_at HOLDGO HOLD 'TSRPROBE D' SNAP 'KEY 4'
dos_keys HOLDGO ctrl+alt+d
dos_step_at CRITGO CRIT 'TSRPROBE E' SNAP 'KEY 4'
dos_keys CRITGO ctrl+alt+d
# Removal with the helper hooked above: the message, then the menu again.
dos_step_at REFGO REFUSE 'KEYWAIT.COM' 'IDLE 1' 'KEY 3' SNAP 'KEY ENTER' SNAP 'KEY 4'
dos_keys REFGO ctrl+alt+d sleep:4 Return
# DOS idle with InDOS 1: the pop-up comes from INT 28h.
dos_step_at IDLEGO IDLE 'TSRPROBE I' SNAP 'KEY 4'
dos_keys IDLEGO ctrl+alt+d
# At the DOS prompt (a second command shell waiting for a command line):
# the pop-up, then "exit" typed ends that shell.
dos_step_at PROMPTGO PROMPT 'COMMAND' 'IDLE 1' SNAP 'KEY 4'
dos_keys PROMPTGO ctrl+alt+d sleep:3 e x i t Return
dos_run_x svga_s3

expect_rc INSTALL 0
expect_rc SECOND 1
expect_bytes SECOND.TXT "$RESIDENT_ID\r\nTSR is already installed.\r\n"
expect_rc QUIT 3
expect_rc BUSY 0
expect_report BUSY 'used 2 of 2 items, wrote 1 snapshots'
expect_screen BUSY/SNAP01.BIN resident_menu.txt
expect_bytes BUSY.TXT '2D78\r\n'
expect_report HOLD 'used 0 of 2 items, wrote 0 snapshots'
expect_report CRIT 'used 0 of 2 items, wrote 0 snapshots'
expect_report REFUSE 'used 6 of 6 items, wrote 2 snapshots'
expect_screen REFUSE/SNAP01.BIN resident_remove_refused.txt
expect_screen REFUSE/SNAP02.BIN resident_menu.txt
expect_report IDLE 'used 2 of 2 items, wrote 1 snapshots'
expect_screen IDLE/SNAP01.BIN resident_menu.txt
expect_report PROMPT 'used 3 of 3 items, wrote 1 snapshots'
expect_screen PROMPT/SNAP01.BIN resident_menu.txt
dos_end
