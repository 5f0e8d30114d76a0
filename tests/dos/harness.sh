# The DOS end-to-end harness: sourced by each case in tests/dos/cases/.
#
# A case builds one batch file of steps, runs it in DOSBox (headless, fixed
# cycles, no sound devices, under a timeout), and checks what the steps left
# behind: redirected standard output, the exit codes the batch file saw,
# DOSTEST's report and its screen snapshots against golden screens.
#
#   dos_begin NAME                 new temp folder; DOSTEST.COM among the
#                                  input files ($IN) of every run
#   dos_pack FILE.EXE TEXT [opt..] selfdoc pack TEXT -o $IN/FILE.EXE [opt..]
#   dos_copy HOSTFILE [DOSNAME]    copies a file into $IN
#   dos_flip FILE FROM_END N       inverts N bytes of $IN/FILE that start
#                                  FROM_END bytes before its end
#   dos_line LINE                  adds a line to the batch file
#   dos_command TAG COMMAND        the command, its exit code into RESULT.TXT
#   dos_step TAG COMMAND [ITEM..]  DOSTEST with the items as its script, the
#                                  command, its exit code into RESULT.TXT,
#                                  then DOSTEST /W in folder TAG (snapshots
#                                  in C:\TAG\, report in C:\TAG.DT)
#   dos_step_at SIGNAL TAG COMMAND [ITEM..]
#                                  dos_step, C:\SIGNAL created just before
#                                  the command
#   dos_run [MACHINE]              runs the batch file (default svga_s3) in
#                                  a fresh C:\ ($C) made from $IN; the
#                                  checks below look at that run, and the
#                                  next steps make a new batch file
#   dos_signal NAME                adds a line that creates C:\NAME
#   dos_keys NAME KEY..            once C:\NAME exists, real key presses
#                                  (xdotool key names; "sleep:S" waits S
#                                  seconds, "mouse:X,Y" moves the mouse to
#                                  X,Y of the window) in the next dos_run_x
#   dos_run_x [MACHINE]            dos_run in a DOSBox window on a virtual
#                                  display (Xvfb), pressing the planned keys:
#                                  they reach INT 09h as on a PC
#   expect_rc TAG N                the step's command ended with exit code N
#   expect_bytes FILE TEXT         C:\FILE holds exactly TEXT (printf %b)
#   expect_report TAG TEXT         DOSTEST's report for the step
#   expect_screen SNAPFILE GOLDEN  C:\SNAPFILE shown as text equals
#                                  tests/data/screens/GOLDEN (written instead
#                                  when SELFDOC_UPDATE_GOLDEN=1)
#   dos_end                        exit status of the case
#
# Environment (set by CTest): DOSTEST_COM, SNAPSHOT_TEXT, DOS_DATA (the
# texts the cases pack, tests/data/texts), DOS_SCREENS (the golden screens,
# tests/data/screens, shared with the host tests) and
# SELFDOC_BIN for cases that pack documents; DOS_CYCLES (default 20000,
# for benchmarks); DOSBOX (default dosbox),
# DOS_TIMEOUT (seconds a DOSBox run may take, default 30), SELFDOC_KEEP_DOS=1
# keeps the temp folder.

set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/dosbox_conf.sh"

# The viewer's identification line (ResidentId in src/app/program_start.cpp).
RESIDENT_ID='SELFDOC Viewer 0.1 - self-displaying document, 80386+ and DOS 3.0+  (c) 2026'

dos_failures=0
dos_lines=()
dos_key_plan=()
dos_label=0
dos_runs=0

dos_fatal() {
  echo "ERROR: $*" >&2
  exit 1
}

dos_fail() {
  echo "FAILED: $*" >&2
  dos_failures=$((dos_failures + 1))
}

dos_need() {  # dos_need VAR: a variable the harness cannot do without
  local name=$1
  [ -n "${!name:-}" ] || dos_fatal "$name is not set (run the case through CTest)"
}

dos_cleanup() {
  local status=$1
  if [ "$status" -eq 0 ] && [ "${SELFDOC_KEEP_DOS:-0}" != 1 ]; then
    rm -rf "$WORK"
  else
    echo "the DOS files of this case are kept in $WORK" >&2
  fi
}

dos_begin() {
  CASE=$1
  dos_need DOSTEST_COM
  dos_need SNAPSHOT_TEXT
  dos_need DOS_DATA
  dos_need DOS_SCREENS
  DOSBOX=${DOSBOX:-dosbox}
  # A machine without DOSBox fails these tests; it does not skip them.
  command -v "$DOSBOX" >/dev/null 2>&1 ||
    dos_fatal "dosbox is not installed: the DOS end-to-end tests need it (apt-get install dosbox)"
  [ -f "$DOSTEST_COM" ] || dos_fatal "the DOS test helper $DOSTEST_COM is not built (target dostest)"
  [ -x "$SNAPSHOT_TEXT" ] || dos_fatal "the snapshot comparer $SNAPSHOT_TEXT is not built"
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/selfdoc-dos-$CASE.XXXXXX")
  IN=$WORK/in
  mkdir -p "$IN"
  cp "$DOSTEST_COM" "$IN/DOSTEST.COM"
  trap 'dos_cleanup $?' EXIT
  # The screen starts empty: DOSBox's own lines would otherwise show in the
  # snapshots.
  dos_lines=('@ECHO OFF' 'CLS')
}

dos_pack() {
  local out=$1 text=$2
  shift 2
  dos_need SELFDOC_BIN
  [ -x "$SELFDOC_BIN" ] || dos_fatal "the selfdoc command $SELFDOC_BIN is not built (target selfdoc)"
  "$SELFDOC_BIN" pack "$text" -o "$IN/$out" "$@" || dos_fatal "selfdoc pack $text -o $out $* failed"
}

dos_copy() {
  cp "$1" "$IN/${2:-$(basename "$1")}"
}

dos_flip() {
  local file=$IN/$1 from_end=$2 count=$3
  local size at bytes b out=''
  size=$(stat -c %s "$file")
  at=$((size - from_end))
  bytes=$(od -An -tu1 -j "$at" -N "$count" "$file")
  for b in $bytes; do out+=$(printf '\\%03o' $((b ^ 255))); done
  printf "$out" | dd of="$file" bs=1 seek="$at" conv=notrunc status=none
}

dos_line() {
  dos_lines+=("$1")
}

# Lines that write "TAG N" into RESULT.TXT for exit code N (0..31, or
# "32+") of the command just run. ERRORLEVEL n is true for exit codes n and
# above, so the tests go from the top down.
dos_rc_lines() {
  local tag=$1 n
  dos_label=$((dos_label + 1))
  local l="R$dos_label"
  dos_line "IF ERRORLEVEL 32 GOTO ${l}X"
  for ((n = 31; n >= 0; n--)); do
    dos_line "IF ERRORLEVEL $n GOTO ${l}C$n"
  done
  dos_line ":${l}X"
  dos_line "ECHO $tag 32+>>RESULT.TXT"
  dos_line "GOTO ${l}E"
  for ((n = 31; n >= 0; n--)); do
    dos_line ":${l}C$n"
    dos_line "ECHO $tag $n>>RESULT.TXT"
    dos_line "GOTO ${l}E"
  done
  dos_line ":${l}E"
}

dos_command() {
  dos_line "$2"
  dos_rc_lines "$1"
}

dos_step() {
  dos_step_at '' "$@"
}

# dos_step_at SIGNAL TAG COMMAND [ITEM..]: dos_step with C:\SIGNAL created
# just before the command (for dos_keys).
dos_step_at() {
  local signal=$1 tag=$2 command=$3
  shift 3
  local item
  : >"$IN/$tag.SCR"
  for item in "$@"; do printf '%s\r\n' "$item" >>"$IN/$tag.SCR"; done
  dos_line "DOSTEST $tag.SCR"
  dos_line "IF ERRORLEVEL 1 ECHO $tag no-helper>>RESULT.TXT"
  [ -z "$signal" ] || dos_signal "$signal"
  dos_line "$command"
  dos_rc_lines "$tag"
  dos_line "MD $tag"
  dos_line "CD $tag"
  dos_line "..\\DOSTEST /W >..\\$tag.DT"
  dos_line "CD .."
}

dos_signal() {
  dos_line "ECHO.>$1"
}

dos_keys() {
  local name=$1
  shift
  dos_key_plan+=("$name $*")
}

# The fresh C:\ and the conf of a run.
dos_prepare_run() {
  local machine=$1 line
  dos_runs=$((dos_runs + 1))
  C=$WORK/run$dos_runs-$machine
  mkdir -p "$C"
  cp -r "$IN/." "$C/"
  : >"$C/RUN.BAT"
  for line in "${dos_lines[@]}" 'ECHO BATCH-END>>RESULT.TXT'; do
    printf '%s\r\n' "$line" >>"$C/RUN.BAT"
  done
  dosbox_conf machine="$machine" cycles="${DOS_CYCLES:-20000}" -- "mount c \"$C\"" c: "call RUN.BAT" exit \
    >"$WORK/dosbox.conf"
}

dos_run() {
  local machine=${1:-svga_s3}
  local timeout=${DOS_TIMEOUT:-30}
  dos_prepare_run "$machine"
  local status=0
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout "$timeout" \
    "$DOSBOX" -conf "$WORK/dosbox.conf" -noconsole >"$WORK/dosbox-$machine.log" 2>&1 || status=$?
  dos_check_run "$machine" "$status" "$timeout"
}

# dos_press_planned DOSBOX_PID: presses the planned keys into the DOSBox
# window: for each plan entry, waits for its signal file, then the keys.
# Returns 2 when no DOSBox window appeared (DOSBox ended first, or none
# within 60 s), 1 when a signal file never appeared.
dos_press_planned() {
  local dosbox_pid=$1 entry name k window=""
  for _ in $(seq 1 600); do
    window=$(xdotool search --class dosbox 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$dosbox_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "the DOSBox window never appeared" >&2; return 2; }
  for entry in "${dos_key_plan[@]}"; do
    name=${entry%% *}
    for _ in $(seq 1 600); do
      [ -e "$C/$name" ] && break
      sleep 0.1
    done
    [ -e "$C/$name" ] || { echo "C:\\$name never appeared" >&2; return 1; }
    sleep 0.5  # the next batch line starts its program
    for k in ${entry#* }; do
      case $k in
        sleep:*) sleep "${k#sleep:}" ;;
        mouse:*) k=${k#mouse:}; xdotool mousemove --window "$window" "${k%,*}" "${k#*,}"; sleep 0.3 ;;
        *) xdotool key --window "$window" "$k"; sleep 0.3 ;;
      esac
    done
  done
}

dos_run_x() {
  local machine=${1:-svga_s3}
  local timeout=${DOS_TIMEOUT:-120}
  local tool attempt
  for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null 2>&1 ||
      dos_fatal "$tool is not installed: the hot-key tests need it (apt-get install xvfb xdotool)"
  done
  # A display that DOSBox cannot use (lost under it, or never reachable on a
  # loaded, shared machine) is no fault of the program: the run is made
  # again on a new display.
  for attempt in 1 2 3; do
    dos_prepare_run "$machine"
    dos_x_attempt "$machine" "$timeout"
    dos_x_display_failed "$machine" || break
    grep -h -e 'Exit to error' -e 'X11' "$WORK/dosbox-$machine.log" >&2 || true
    [ "$attempt" -lt 3 ] || break
    echo "DOSBox had no usable virtual display (attempt $attempt); running again" >&2
    mv "$WORK/dosbox-$machine.log" "$WORK/dosbox-$machine.attempt$attempt.log"
  done
  dos_key_plan=()
  [ "$dos_x_press" -eq 0 ] || dos_fail "$CASE ($machine): the planned keys could not all be pressed"
  dos_check_run "$machine" "$dos_x_status" "$timeout"
}

# Whether the last attempt failed for want of a display: the X connection
# lost or never made (SDL's X11 driver is the only one allowed, so DOSBox
# stops with "Can't init SDL" instead of drawing its screen as text on a
# terminal that no key reaches), or no DOSBox window to press keys into.
dos_x_display_failed() {
  local log=$WORK/dosbox-$1.log
  grep -q -e "Couldn't open X11 display" -e "Can't init SDL" -e 'X connection to .* broken' "$log" && return 0
  [ "$dos_x_press" -eq 2 ]
}

# One run on a new virtual display: dos_x_status (DOSBox's) and
# dos_x_press (the key presses': 0 all pressed, 2 no DOSBox window, else 1)
# receive the outcome.
dos_x_attempt() {
  local machine=$1 timeout=$2
  # Xvfb chooses a free display and writes its number into the pipe.
  local fifo=$WORK/display.fifo display=""
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >"$WORK/xvfb.log" 2>&1 &
  local xvfb_pid=$!
  read -r -t 20 display <"$fifo" || true
  [ -n "$display" ] || { kill "$xvfb_pid" 2>/dev/null; dos_fatal "Xvfb gave no display number"; }
  echo "display :$display" >>"$WORK/xvfb.log"
  local ready=0
  for _ in $(seq 1 300); do
    DISPLAY=:$display xdotool getmouselocation >/dev/null 2>&1 && { ready=1; break; }
    sleep 0.1
  done
  [ "$ready" = 1 ] || echo "the virtual display :$display answered no request within 30 s" >&2
  dos_x_status=0
  dos_x_press=0
  DISPLAY=:$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy timeout "$timeout" \
    "$DOSBOX" -conf "$WORK/dosbox.conf" -noconsole >"$WORK/dosbox-$machine.log" 2>&1 &
  local dosbox_pid=$!
  DISPLAY=:$display dos_press_planned "$dosbox_pid" || dos_x_press=$?
  if [ "$dos_x_press" -eq 2 ]; then
    kill "$dosbox_pid" 2>/dev/null || true
  fi
  wait "$dosbox_pid" || dos_x_status=$?
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}

# What every run must show: DOSBox ended in time, without an emulation
# error, and the batch file ran to its end.
dos_check_run() {
  local machine=$1 status=$2 timeout=$3
  if [ "$status" -eq 124 ]; then
    dos_fatal "DOSBox ($machine) did not end within $timeout s: a program waited for a key that its script does not give, or hung"
  elif [ "$status" -ne 0 ]; then
    dos_fatal "DOSBox ($machine) ended with status $status; see $WORK/dosbox-$machine.log"
  fi
  # DOSBox reports an emulation failure in its log and still exits with 0.
  if grep -q 'Exit to error' "$WORK/dosbox-$machine.log"; then
    grep 'Exit to error' "$WORK/dosbox-$machine.log" >&2
    dos_fatal "DOSBox ($machine) stopped with an emulation error"
  fi
  if ! dos_result_lines | grep -qx 'BATCH-END'; then
    dos_fatal "the batch file did not run to its end ($machine)"
  fi
  DOS_MACHINE=$machine
  dos_lines=('@ECHO OFF' 'CLS')
}

# RESULT.TXT without CRs and trailing blanks.
dos_result_lines() {
  [ -f "$C/RESULT.TXT" ] || return 0
  tr -d '\r' <"$C/RESULT.TXT" | sed 's/[[:space:]]*$//'
}

expect_rc() {
  local tag=$1 want=$2
  local got
  got=$(dos_result_lines | awk -v t="$tag" '$1 == t { print $2 }' | paste -sd' ')
  [ "$got" = "$want" ] || dos_fail "$CASE ($DOS_MACHINE) $tag: exit code '$got', expected $want"
}

expect_bytes() {
  local file=$1 want=$2
  if [ ! -f "$C/$file" ]; then
    dos_fail "$CASE ($DOS_MACHINE): $file was not written"
    return
  fi
  if ! cmp -s <(printf '%b' "$want") "$C/$file"; then
    dos_fail "$CASE ($DOS_MACHINE): $file differs from what is expected"
    echo "--- expected (cat -A)" >&2
    printf '%b' "$want" | cat -A >&2
    echo >&2
    echo "--- got (cat -A)" >&2
    cat -A "$C/$file" >&2
    echo >&2
  fi
}

expect_report() {
  local tag=$1 want=$2
  expect_bytes "$tag.DT" "DOSTEST: $want\r\n"
}

expect_screen() {
  local snap=$1 golden=$2
  local text=$WORK/$(basename "$golden").got
  if [ ! -f "$C/$snap" ]; then
    dos_fail "$CASE ($DOS_MACHINE): snapshot $snap was not taken"
    return
  fi
  "$SNAPSHOT_TEXT" "$C/$snap" >"$text" || {
    dos_fail "$CASE ($DOS_MACHINE): $snap is no snapshot"
    return
  }
  if [ "${SELFDOC_UPDATE_GOLDEN:-0}" = 1 ]; then
    cp "$text" "$DOS_SCREENS/$golden"
    echo "wrote $DOS_SCREENS/$golden" >&2
    return
  fi
  if [ ! -f "$DOS_SCREENS/$golden" ]; then
    dos_fail "$CASE ($DOS_MACHINE): no golden screen $golden (SELFDOC_UPDATE_GOLDEN=1 writes it)"
    return
  fi
  if ! diff -u "$DOS_SCREENS/$golden" "$text" >&2; then
    dos_fail "$CASE ($DOS_MACHINE): $snap differs from $golden"
  fi
}

dos_end() {
  if [ "$dos_failures" -ne 0 ]; then
    echo "$CASE: $dos_failures check(s) failed" >&2
    exit 1
  fi
  echo "$CASE: all checks passed"
  exit 0
}
