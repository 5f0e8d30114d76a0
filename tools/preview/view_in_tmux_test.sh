#!/usr/bin/env bash
# `selfdoc view` in a real terminal: tmux runs it in a detached pane, keys go
# in with send-keys and the pane is read back with capture-pane. Checks that
# it starts on the menu, scrolls, shifts sideways, returns to the menu, and
# gives the terminal back as it was on a normal exit, on Ctrl+C and when the
# terminal is too small; that an 80 x 24 terminal shows the menu, the viewer,
# a search message and the page prompt; that keys arrive whatever TERM says;
# and that TERM=dumb gets the text dump.
#
#   view_in_tmux_test.sh <selfdoc>
set -euo pipefail
selfdoc=$1
if ! command -v tmux >/dev/null 2>&1; then
  echo "FAIL: tmux is not installed (apt-get install tmux); this test needs it" >&2
  exit 1
fi

work=$(mktemp -d)
socket="selfdoc-view-test-$$"
T() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'T kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

# A document of 100 lines, line 30 wider than the screen (109 characters,
# the longest pack stores by default).
for i in $(seq 1 100); do
  if [ "$i" -eq 30 ]; then
    printf 'Wide line %s\n' "$(printf 'x%.0s' $(seq 1 99))"
  else
    printf 'Line %03d of the tmux test\n' "$i"
  fi
done >"$work/doc.txt"
"$selfdoc" pack "$work/doc.txt" -o "$work/DOC.EXE" --title "Tmux Test" --subtitle "Preview" --lines-per-page 60

fail() {
  echo "FAIL: $1" >&2
  echo "---- pane:" >&2
  T capture-pane -p -t "$session" >&2 || true
  exit 1
}

# wait_for <text>: waits up to 10 s for the pane to show the text.
wait_for() {
  for _ in $(seq 1 100); do
    if T capture-pane -p -t "$session" | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "the pane never showed: $1"
}

row() { T capture-pane -p -t "$session" | sed -n "${1}p"; }
pane_flag() { T display -p -t "$session" "#{$1}"; }

# start <name> <width> <height>: a pane running the preview after a marker
# line. The shell outlives a Ctrl+C (its trap is reset for the preview) to
# report the exit status.
start() {
  session=$1
  T new-session -d -s "$session" -x "$2" -y "$3" \
    "env LANG=C.UTF-8 LC_ALL=C.UTF-8 ${4:-} sh -c 'trap : INT; echo BEFORE-VIEW; \"$selfdoc\" view \"$work/DOC.EXE\"; echo VIEW-EXIT \$?; exec sleep 600'"
}

# ---- Normal use
start normal 100 30
wait_for "Enter Selection:"
wait_for "1) - View Document"
[ "$(pane_flag alternate_on)" = 1 ] || fail "the preview does not use the terminal's own screen"
[ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor is hidden on the menu"

T send-keys -t "$session" 1
wait_for "Page  1 of 2"
[ "$(row 2 | sed 's/ *$//')" = "Line 001 of the tmux test" ] || fail "the viewer's first row is not line 1"
[ "$(pane_flag cursor_flag)" = 0 ] || fail "the cursor shows in the viewer"

T send-keys -t "$session" NPage
wait_for "Line 045 of the tmux test"
[ "$(row 2 | sed 's/ *$//')" = "Line 023 of the tmux test" ] || fail "PgDn did not move to line 23"
row 9 | grep -q '^Wide line x*»' || fail "the wide line lacks the marker 175 in column 80"

T send-keys -t "$session" Tab
wait_for "«23 of the tmux test"

T send-keys -t "$session" Escape
wait_for "Enter Selection:"
T send-keys -t "$session" 4
wait_for "VIEW-EXIT 0"
[ "$(pane_flag alternate_on)" = 0 ] || fail "the terminal was left on the preview's screen"
[ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor was left hidden"
T capture-pane -p -t "$session" | grep -q "BEFORE-VIEW" || fail "the text before the preview is gone"
T capture-pane -p -t "$session" | grep -q "SELFDOC Viewer" || fail "the program's identification line is missing"

# ---- Keys whatever TERM says: inside tmux with TERM=xterm-256color, End
# and Home arrive as ESC [ 4 ~ and ESC [ 1 ~, which xterm's description
# lacks; other terminals' forms and an unknown sequence sent as they are
start keys 80 25 TERM=xterm-256color
wait_for "Enter Selection:"
T send-keys -t "$session" 1
wait_for "Page  1 of 2"
T send-keys -t "$session" End
wait_for "Line 100 of the tmux test"
T send-keys -t "$session" Home
wait_for "Line 001 of the tmux test"
T send-keys -t "$session" -l $'\e[8~'
wait_for "Line 100 of the tmux test"
T send-keys -t "$session" -l $'\e[7~'
wait_for "Line 001 of the tmux test"
T send-keys -t "$session" -l $'\e[99~'
T send-keys -t "$session" -l $'\e[[A'
wait_for "Enter Page Number:"
row 2 | grep -q "Line 001 of the tmux test" || fail "an unknown sequence moved the viewer"
T send-keys -t "$session" Escape
T send-keys -t "$session" Escape
wait_for "Enter Selection:"
T send-keys -t "$session" 4
wait_for "VIEW-EXIT 0"

# ---- Ctrl+C in the viewer
start interrupted 80 25
wait_for "Enter Selection:"
T send-keys -t "$session" 1
wait_for "Page  1 of 2"
T send-keys -t "$session" C-c
wait_for "VIEW-EXIT 130"
[ "$(pane_flag alternate_on)" = 0 ] || fail "Ctrl+C left the terminal on the preview's screen"
[ "$(pane_flag cursor_flag)" = 1 ] || fail "Ctrl+C left the cursor hidden"

# ---- An 80 x 24 terminal: row 24 gives way to row 25 while that changes
start rows24 80 24
wait_for "Enter Selection:"
T send-keys -t "$session" 1
wait_for "Page  1 of 2"
row 24 | grep -q "F1-Page#" || fail "the key-help line is not shown on entering the viewer"
T send-keys -t "$session" Down
wait_for "Line 024 of the tmux test"
[ "$(row 24 | sed 's/ *$//')" = "Line 024 of the tmux test" ] || fail "the last text row is not shown after a key"
[ "$(row 1 | grep -c 'Page  1 of 2')" = 1 ] || fail "the title bar is lost at 80 x 24"
T send-keys -t "$session" F3
wait_for "Text to Search For:"
T send-keys -t "$session" zzzz Enter
wait_for "Search found no match."
row 24 | grep -q "Search found no match." || fail "the search message is not on the last row"
T send-keys -t "$session" Enter
T send-keys -t "$session" F1
wait_for "Enter Page Number:"
T send-keys -t "$session" Escape
T send-keys -t "$session" Escape
wait_for "Enter Selection:"
T send-keys -t "$session" 4
wait_for "VIEW-EXIT 0"

# ---- TERM=dumb: the screen as text, with a note
start dumb 100 40 TERM=dumb
wait_for "VIEW-EXIT 0"
T capture-pane -p -t "$session" | grep -q "cannot place the cursor; showing the screen as text" ||
  fail "no note for TERM=dumb"
T capture-pane -p -t "$session" | grep -q "1) - View Document" || fail "TERM=dumb does not print the menu"

# ---- A program that ends at start (too little DOS memory for the document)
session=atstart
T new-session -d -s "$session" -x 80 -y 25 \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 sh -c '\"$selfdoc\" view --free-memory 2 \"$work/DOC.EXE\"; echo VIEW-EXIT \$?; exec sleep 600'"
wait_for "VIEW-EXIT 1"
T capture-pane -p -t "$session" | grep -q "the program ended at start: Not enough memory" ||
  fail "no message for a program that ends at start"

# ---- A terminal smaller than 80 x 24
start small 79 25
wait_for "VIEW-EXIT 1"
T capture-pane -p -t "$session" | grep -q "needs at least 80 x 24" || fail "no message for the small terminal"
[ "$(pane_flag alternate_on)" = 0 ] || fail "the small terminal was left on the preview's screen"
start short 80 23
wait_for "VIEW-EXIT 1"
T capture-pane -p -t "$session" | grep -q "the terminal is 80 x 23; the preview needs at least 80 x 24" ||
  fail "no message for the 23-row terminal"

echo "PASS: selfdoc view in tmux"
