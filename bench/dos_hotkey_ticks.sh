#!/usr/bin/env bash
# Hot key to the pop-up's first screen on DOS, in BIOS ticks, in DOSBox at
# cycles=fixed 3000 and 20000 with a real key press (Xvfb + xdotool; run by
# hand after a build into build/):
#
#   bash bench/dos_hotkey_ticks.sh [BUILD_DIR]
#
# The copy is installed with TSR:1; TSRPROBE W watches the tick count in a
# busy loop while Ctrl+Alt+D pops the document up over it, and the test
# helper ends the pop-up at its first key wait, the menu on screen. The
# longest stretch the loop did not run is the pop-up: from the tick that
# started it to the menu drawn, plus the way back (closing the document and
# restoring the screen). The hot key waits for that tick: up to one more.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
export DOSTEST_COM=$build/tools/dostest/DOSTEST.COM
export TSRPROBE_COM=$build/tools/dostest/TSRPROBE.COM
export SNAPSHOT_TEXT=$build/tests/dos_snapshot_text
export SELFDOC_BIN=$build/bin/selfdoc
export DOS_DATA=$PWD/tests/data/texts
export DOS_SCREENS=$PWD/tests/data/screens
source tests/dos/harness.sh

for cycles in 3000 20000; do
  dos_begin hotkey_ticks
  dos_copy "$TSRPROBE_COM" TSRPROBE.COM
  "$SELFDOC_BIN" pack examples/manual.txt -o "$IN/MANUAL.EXE" >/dev/null
  dos_line 'MANUAL.EXE TSR:1 >NUL'
  dos_step_at GO POP 'TSRPROBE W >GAP.TXT' 'KEY 4'
  dos_keys GO ctrl+alt+d
  DOS_CYCLES=$cycles dos_run_x svga_s3
  gap=$((16#$(tr -d '\r' <"$C/GAP.TXT")))
  report=$(tr -d '\r' <"$C/POP.DT")
  echo "cycles=fixed $cycles: pop-up over a busy loop (hot key tick, first screen, back): $gap ticks ($report)"
  rm -rf "$WORK"
  trap - EXIT
done
