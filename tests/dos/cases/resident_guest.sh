# The resident copy as a guest of the program it interrupts, with real key
# presses (Xvfb + xdotool): every call the kernel passes on (DOS character
# calls and the rest, the BIOS services, absolute disk, DOS idle), made
# with interrupts enabled and with them disabled, gives back the caller's
# interrupt flag as without the copy, and the BIOS clock still counts
# after DOS output; the install line written to a
# redirected file can be typed in the same session (the copy closed the
# handles it inherited); a key typed ahead for a busy program is read by
# that program after a pop-up; a pop-up takes only a few words of the
# interrupted program's stack (a pattern-filled stack, with and without the
# copy); a document replaced by another while the copy is resident is taken
# for a document gone: no pop-up, and the screen stays as it was.
source "$(dirname "$0")/../harness.sh"

dos_begin resident_guest
dos_need TSRPROBE_COM
dos_copy "$TSRPROBE_COM" TSRPROBE.COM
dos_pack DOC.EXE "$DOS_DATA/small.txt" --title "Pop-up Test" --lines-per-page 20
dos_pack OTHER.EXE "$DOS_DATA/small.txt" --title "Another Document" --lines-per-page 30
printf '\xb4\x00\xcd\x16\xc3' >"$IN/KEYWAIT.COM"

# Without the copy: the flags, the clock, the stack an interrupt takes.
dos_line 'TSRPROBE F >F1.TXT'
dos_line 'TSRPROBE C >C1.TXT'
dos_signal S1GO
dos_line 'TSRPROBE D >S1.TXT'
dos_keys S1GO x
dos_command INSTALL 'DOC.EXE TSR:1 >INSTALL.TXT'
dos_line 'TYPE INSTALL.TXT >TYPED.TXT'
dos_line 'TSRPROBE F >F2.TXT'
dos_line 'TSRPROBE C >C2.TXT'
# The copy resident, no pop-up: the hooks' own share of an interrupt.
dos_signal S2GO
dos_line 'TSRPROBE D >S2.TXT'
dos_keys S2GO x
# A pop-up over the busy program (its menu, "4"), then "x" ends it.
dos_step_at S3GO STACK 'TSRPROBE D >S3.TXT' 'KEY 4'
dos_keys S3GO ctrl+alt+d sleep:3 x
# "a" typed ahead, then the hot key: the pop-up's menu, "4"; the program
# reads "a" afterwards.
dos_step_at AGO AHEAD 'TSRPROBE A >A.TXT' SNAP 'KEY 4'
dos_keys AGO a ctrl+alt+d
# Another document copied over the copy's file: the hot key over a busy
# program changes nothing on its screen, and "x" reaches it.
dos_line 'COPY OTHER.EXE DOC.EXE >NUL'
dos_signal RGO
dos_line 'TSRPROBE U >U.TXT'
dos_keys RGO ctrl+alt+d sleep:3 x
dos_run_x svga_s3

table() { tr -d '\r' <"$C/$1" | grep -E '^[0-9A-F]{4} [01] [01]$' || true; }
expect_rc INSTALL 0
expect_bytes TYPED.TXT "$RESIDENT_ID\r\nTSR Installed.  Press <Ctrl+Alt-D> to view document.\r\n"
# Each call was made with interrupts enabled (E), then disabled (D).
# Enabled: with the copy every call gives them back enabled; without it
# DOSBox's own absolute disk services (25h, 26h) come back with them
# disabled. Disabled: with the copy every call comes back as without it,
# but for the keyboard wait (16h 00h), which the copy turns into tests
# with interrupts enabled between them, so that a key can come.
for f in F1.TXT F2.TXT; do
  calls=$(table $f | wc -l)
  [ "$calls" = 20 ] || dos_fail "$CASE: the flag table $f has $calls calls, not 20"
done
if table F2.TXT | awk '$2 != 1' | grep . >&2; then
  dos_fail "$CASE: with the copy resident, these calls left interrupts disabled"
fi
if table F1.TXT | awk '$2 != 1 && $1 != "2500" && $1 != "2600"' | grep . >&2; then
  dos_fail "$CASE: without the copy, these calls left interrupts disabled"
fi
if ! cmp -s <(table F1.TXT | awk '$1 != "1600" { print $1, $3 }') <(table F2.TXT | awk '$1 != "1600" { print $1, $3 }'); then
  dos_fail "$CASE: called with interrupts disabled, calls come back otherwise with the copy resident"
  diff <(table F1.TXT) <(table F2.TXT) >&2 || true
fi
for f in C1.TXT C2.TXT; do
  ticks=$((16#$(tr -d '\r' <"$C/$f" | grep -Eo '[0-9A-F]{4}$' || echo 0)))
  echo "$f: $ticks ticks in the loop after DOS output"
  [ "$ticks" -ge 5 ] || dos_fail "$CASE: $f: the clock stood still after DOS output ($ticks ticks)"
done
depth() { echo $((16#$(tr -d '\r' <"$C/$1" | head -n 1 || echo 0))); }
plain=$(depth S1.TXT)
hooked=$(depth S2.TXT)
popped=$(depth S3.TXT)
echo "interrupted program's stack: $plain bytes without the copy, $hooked with it, $popped with a pop-up"
expect_report STACK 'used 1 of 1 items, wrote 0 snapshots'
# The pop-up's share: the interrupt frame, the return into the handler and
# the call of the previous timer handler, beyond what the copy's hooks take.
[ "$plain" -gt 0 ] || dos_fail "$CASE: no stack use measured without the copy"
[ $((popped - hooked)) -le 8 ] ||
  dos_fail "$CASE: a pop-up took $((popped - hooked)) bytes of the interrupted program's stack beyond the hooks' $hooked"
[ "$popped" -le 30 ] || dos_fail "$CASE: with a pop-up $popped bytes of the interrupted program's stack, more than 15 words"
expect_report AHEAD 'used 2 of 2 items, wrote 1 snapshots'
expect_screen AHEAD/SNAP01.BIN resident_menu.txt
expect_bytes A.TXT '1E61\r\n'
expect_bytes U.TXT '2D78 DIFF 0000 \r\n'
dos_end
