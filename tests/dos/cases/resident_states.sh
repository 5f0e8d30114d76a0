# The resident copy against the states of the program it interrupts, with
# real key presses (Xvfb + xdotool): a second copy refused with its line and
# exit code 1, a program ending through INT 21h function 00h with AL = 3
# giving exit code 3, then every row of tests/data/resident_states.txt (the
# foreground states the host test runs against the model of the handlers:
# the pop-up comes or its request lapses, and none comes once the flags are
# cleared), removal refused while another resident program (the test
# helper, on INT 16h) is hooked above the copy, and a pop-up at the DOS
# prompt.
source "$(dirname "$0")/../harness.sh"

dos_begin resident_states
dos_need TSRPROBE_COM
dos_copy "$TSRPROBE_COM" TSRPROBE.COM
dos_pack DOC.EXE "$DOS_DATA/small.txt" --title "Pop-up Test" --lines-per-page 20
printf '\xb4\x00\xcd\x16\xc3' >"$IN/KEYWAIT.COM"

dos_command INSTALL 'DOC.EXE TSR:1 >NUL'
dos_command SECOND 'DOC.EXE TSR:3 >SECOND.TXT'
dos_command QUIT 'TSRPROBE Q'
# The table's rows: TSRPROBE S in the row's state, the hot key once the
# probe has created GOn (its state is set then), "x" once a pop-up (its
# menu, then "4") is over. The probe holds the state longer than a request
# lives after "x" as well, so that a request still pending when the flags
# are cleared (a lapse gone wrong) pops up however slowly the machine ran.
# A foreground that reads the key lets its own first call go by (IDLE 1).
states=()
n=0
while read -r name indos criterr call popup; do
  case $name in '' | '#'*) continue ;; esac
  n=$((n + 1))
  items=(SNAP 'KEY 4')
  case $call in key | console) items=('IDLE 1' "${items[@]}") ;; esac
  dos_step "ST$n" "TSRPROBE S $indos $criterr ${call:0:1} GO$n >ST$n.TXT" "${items[@]}"
  dos_keys "GO$n" ctrl+alt+d sleep:3 x
  states+=("ST$n $name $call $popup ${#items[@]}")
done <"$(dirname "$DOS_DATA")/resident_states.txt"
[ "$n" -gt 0 ] || dos_fatal "resident_states.txt holds no row"
# Removal with the helper hooked above: the message, then the menu again.
dos_step_at REFGO REFUSE 'KEYWAIT.COM' 'IDLE 1' 'KEY 3' SNAP 'KEY ENTER' SNAP 'KEY 4'
dos_keys REFGO ctrl+alt+d sleep:4 Return
# At the DOS prompt (a second command shell waiting for a command line):
# the pop-up, then "exit" typed ends that shell.
dos_step_at PROMPTGO PROMPT 'COMMAND' 'IDLE 1' SNAP 'KEY 4'
dos_keys PROMPTGO ctrl+alt+d sleep:3 e x i t Return
dos_run_x svga_s3

expect_rc INSTALL 0
expect_rc SECOND 1
expect_bytes SECOND.TXT "$RESIDENT_ID\r\nTSR is already installed.\r\n"
expect_rc QUIT 3
for row in "${states[@]}"; do
  read -r tag name call popup items <<<"$row"
  echo "row $tag: $name" >&2
  expect_rc "$tag" 0
  if [ "$popup" = yes ]; then
    expect_report "$tag" "used $items of $items items, wrote 1 snapshots"
    expect_screen "$tag/SNAP01.BIN" resident_menu.txt
  else
    expect_report "$tag" "used 0 of $items items, wrote 0 snapshots"
  fi
  # DOS function 08h gives the character alone.
  [ "$call" = console ] && key=0078 || key=2D78
  expect_bytes "$tag.TXT" "$key\r\n"
done
expect_report REFUSE 'used 6 of 6 items, wrote 2 snapshots'
expect_screen REFUSE/SNAP01.BIN resident_remove_refused.txt
expect_screen REFUSE/SNAP02.BIN resident_menu.txt
expect_report PROMPT 'used 3 of 3 items, wrote 1 snapshots'
expect_screen PROMPT/SNAP01.BIN resident_menu.txt
dos_end
