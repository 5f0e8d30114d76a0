# DOSTEST itself, driven against PROBE.COM (tests/dos/probe.S), on a colour
# and a monochrome machine: the script's keys arrive in order with their
# codes through both the polling and the blocking key reads, snapshots show
# the screen as the program left it before waiting, IDLE lets empty polls
# go by, a key already waiting holds the script back, a used-up script
# passes through, and bad command lines and scripts are refused.
source "$(dirname "$0")/../harness.sh"

dos_begin helper
dos_need PROBE_COM
dos_copy "$PROBE_COM" PROBE.COM

for machine in svga_s3 hercules; do
  # Refusals.
  dos_command NOARGS 'DOSTEST >NOARGS.OUT'
  dos_command NOCOPY 'DOSTEST /W >NOCOPY.OUT'
  dos_command MISSING 'DOSTEST NOSUCH.SCR >MISSING.OUT'
  bad_scripts=(
    'FLY 3'       # no such command
    'KEY'         # a key line without keys
    'KEY NOSUCH'  # no such key name
    'KEY 1C0'     # three hex digits are no key
    'IDLE 0'      # at least one poll
    'IDLE x'
    'TEXT'        # no text behind the command
    'SNAP now'    # SNAP takes nothing
  )
  n=0
  for line in "${bad_scripts[@]}"; do
    n=$((n + 1))
    printf 'SNAP\r\n%s\r\n' "$line" >"$IN/BAD$n.SCR"
    dos_command "BAD$n" "DOSTEST BAD$n.SCR >BAD$n.OUT"
  done

  # An empty script installs; a second copy is refused while it is there.
  dos_step EMPTY 'DOSTEST EMPTY.SCR >TWICE.OUT'

  # The keys, snapshots and the end of the script. Key 1, 3, ... are read
  # by polling 01h, key 2, 4, ... by the blocking 10h. After Esc the probe
  # polls 200 times without reading: five go by (IDLE 5), the sixth gets x,
  # which then stays waiting, so y is never taken and 195 polls find a key.
  dos_step KEYS 'PROBE >KEYS.OUT' \
    'SNAP' \
    'KEY a B ENTER' \
    '; a comment, then an empty line' \
    '' \
    '  key 2C7A f1	 ' \
    'TEXT Hi!' \
    'SNAP' \
    'Key Esc' \
    'IDLE 5' \
    'KEY x' \
    'KEY y'
  dos_run "$machine"

  expect_rc NOARGS 2
  expect_bytes NOARGS.OUT 'usage: DOSTEST <script> | DOSTEST /W\r\n'
  expect_rc NOCOPY 1
  expect_bytes NOCOPY.OUT 'DOSTEST: not installed\r\n'
  expect_rc MISSING 3
  expect_bytes MISSING.OUT 'DOSTEST: cannot read the script\r\n'
  for ((i = 1; i <= n; i++)); do
    expect_rc "BAD$i" 2
    expect_bytes "BAD$i.OUT" 'DOSTEST: script line 2 not understood\r\n'
  done

  expect_rc EMPTY 1
  expect_bytes TWICE.OUT 'DOSTEST: already installed\r\n'
  expect_report EMPTY 'used 0 of 0 items, wrote 0 snapshots'

  expect_rc KEYS 7
  expect_bytes KEYS.OUT '1E61\r\n3042\r\n1C0D\r\n2C7A\r\n3B00\r\n2348\r\n1769\r\n0221\r\n011B\r\nafter 00C3\r\n'
  expect_report KEYS 'used 13 of 14 items, wrote 2 snapshots'
  expect_screen KEYS/SNAP01.BIN helper_probe_start.txt
  expect_screen KEYS/SNAP02.BIN helper_probe_keys.txt
done

dos_end
