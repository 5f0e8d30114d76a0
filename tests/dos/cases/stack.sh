# The deepest stack the viewer uses on DOS, measured: a build of the stub
# whose entry code marks every stack word and whose end reports the deepest
# one written (viewer_stack.exe) runs through every screen: the menu, the
# viewer's keys, the page prompt, a search with a hit, its continuation and
# one without, printing a page and a range to a file, the print error
# prompt, the disabled notice; then a pop-up of the resident copy. The stack
# must keep its margin unused: the margin is for what these runs cannot
# show, other resident programs' interrupt handlers (and another BIOS's)
# that run on this stack during a pop-up.
source "$(dirname "$0")/../harness.sh"

dos_begin stack
dos_need STACK_PROBE_EXE
dos_need DOS_STACK_BYTES
dos_need DOS_STACK_MARGIN
[ -f "$STACK_PROBE_EXE" ] || dos_fatal "the stack probe build $STACK_PROBE_EXE is not built (target viewer_stack_exe)"

# A document packed with the real stub, then given the probe's stub: the
# same pages behind it, every stored position moved by the difference.
restub() {  # restub FILE.EXE STUB
  python3 - "$IN/$1" "$2" "$(stat -c %s "$STUB_OF_PACK")" <<'EOF'
import struct, sys
path, stub_path, old_stub = sys.argv[1], sys.argv[2], int(sys.argv[3])
doc = bytearray(open(path, 'rb').read())
stub = open(stub_path, 'rb').read()
delta = len(stub) - old_stub
body = doc[old_stub:]
t = len(body) - 112
index_pos = struct.unpack_from('<I', body, t + 84)[0]
pages = struct.unpack_from('<H', body, t + 88)[0]
struct.pack_into('<I', body, t + 84, index_pos + delta)
for k in range(pages):
    at = index_pos - 1 - old_stub + 8 * k
    struct.pack_into('<I', body, at, struct.unpack_from('<I', body, at)[0] + delta)
open(path, 'wb').write(stub + body)
EOF
}

for p in 1 2 3 4 5 6; do
  for k in $(seq 1 40); do echo "Page $p line $k: the quick brown fox jumps over the lazy dog"; done
  printf '\f'
done >"$WORK/stack.txt"
dos_pack DOC.EXE "$WORK/stack.txt" --title "Stack Test" --lines-per-page 40
dos_pack BARE.EXE "$WORK/stack.txt" --title "Stack Test" --lines-per-page 40 --no-print
STUB_OF_PACK=$WORK/STUB.EXE
printf 'x\n' | "$SELFDOC_BIN" pack - -o "$WORK/ONELINE.EXE" >/dev/null
python3 - "$WORK/ONELINE.EXE" "$STUB_OF_PACK" <<'EOF'
import struct, sys
doc = open(sys.argv[1], 'rb').read()
first_block = struct.unpack_from('<I', doc, struct.unpack_from('<I', doc, len(doc) - 112 + 84)[0] - 1)[0]
open(sys.argv[2], 'wb').write(doc[:first_block - 1])
EOF
restub DOC.EXE "$STACK_PROBE_EXE"
restub BARE.EXE "$STACK_PROBE_EXE"

# Every screen, then 4 ends the program and the probe reports.
dos_step ALL 'DOC.EXE >ALL.OUT' \
  'KEY 1' 'KEY PGDN PGDN END HOME DOWN UP TAB SHIFTTAB RIGHT LEFT' 'KEY F B' \
  'KEY F1' 'TEXT 4' 'KEY ENTER' \
  'KEY F3' 'TEXT fox' 'KEY ENTER' 'IDLE 100' 'KEY SPACE' 'IDLE 100' \
  'KEY F3' 'TEXT absent' 'KEY ENTER' 'IDLE 400' 'KEY ENTER' \
  'KEY F2' 'IDLE 100' 'KEY ESC' \
  'KEY 2' 'TEXT OUT.TXT' 'KEY ENTER' 'KEY A ENTER' 'TEXT 3' 'KEY ENTER' 'KEY ENTER ENTER ENTER' \
  'IDLE 400' \
  'KEY 2' 'TEXT Q:\NO\SUCH.TXT' 'KEY ENTER ENTER ENTER ENTER ENTER ENTER' 'IDLE 2' 'KEY ENTER' \
  'IDLE 2' 'KEY ESC' \
  'KEY 4'
# Without printing: the menu's disabled notice for 2.
dos_step BARE 'BARE.EXE >BARE.OUT' 'KEY 2' 'KEY 1' 'KEY PGDN' 'KEY ESC' 'KEY 4'
dos_run svga_s3

limit=$((DOS_STACK_BYTES - DOS_STACK_MARGIN))
for tag in ALL BARE; do
  expect_rc "$tag" 0
  out=$(tr -d '\r' <"$C/$tag.OUT" | sed -n 's/^Deepest stack: \([0-9]*\) of \([0-9]*\) bytes$/\1 \2/p')
  [ -n "$out" ] || { dos_fail "$CASE: no stack report in $tag.OUT"; continue; }
  read -r used total <<<"$out"
  echo "$tag: deepest stack $used of $total bytes (at most $limit leave the margin of $DOS_STACK_MARGIN)"
  [ "$total" -eq "$DOS_STACK_BYTES" ] || dos_fail "$CASE: the probe's stack is $total bytes, the stub's $DOS_STACK_BYTES"
  [ "$used" -le "$limit" ] || dos_fail "$CASE: $tag used $used bytes of stack, more than $limit"
done
[ -s "$C/OUT.TXT" ] || dos_fail "$CASE: the print job wrote no OUT.TXT"
expect_report ALL 'used 80 of 80 items, wrote 0 snapshots'


# A pop-up of the resident copy, opened with the real hot key (Xvfb and
# xdotool, so that it comes through INT 09h) over a program waiting for a
# key: the menu, the viewer, a search and the page prompt, F10. The pop-up
# runs on the copy's stack from its top, with the BIOS's timer and keyboard
# handlers interrupting it there; the probe writes its figure into
# STACKPOP.OUT as the pop-up ends.
printf '\xb4\x00\xcd\x16\xc3' >"$IN/KEYWAIT.COM"
dos_command INSTALL 'DOC.EXE TSR:1'
dos_step_at POPGO POP 'KEYWAIT.COM' 'IDLE 1' 'KEY 1' 'KEY PGDN END HOME' \
  'KEY F3' 'TEXT fox' 'KEY ENTER' 'IDLE 100' 'KEY F1' 'TEXT 3' 'KEY ENTER' 'KEY F10'
dos_keys POPGO ctrl+alt+d sleep:4 Return
dos_run_x svga_s3

expect_rc INSTALL 0
expect_rc POP 0
expect_report POP 'used 15 of 15 items, wrote 0 snapshots'
if [ -f "$C/STACKPOP.OUT" ]; then
  out=$(tr -d '\r' <"$C/STACKPOP.OUT" | sed -n 's/^Deepest stack: \([0-9]*\) of \([0-9]*\) bytes$/\1/p')
  echo "POP-UP: deepest stack $out of $DOS_STACK_BYTES bytes (at most $limit leave the margin of $DOS_STACK_MARGIN)"
  [ -n "$out" ] && [ "$out" -le "$limit" ] || dos_fail "$CASE: the pop-up used ${out:-?} bytes of stack, more than $limit"
else
  dos_fail "$CASE: the pop-up wrote no STACKPOP.OUT"
fi

dos_end
