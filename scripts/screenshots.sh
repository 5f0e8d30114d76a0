#!/usr/bin/env bash
# Screenshots of the real DOS screens for the README: the document packed
# from examples/manual.txt, run by the real viewer stub in DOSBox on a
# virtual X display (Xvfb), keys typed with xdotool, pictures taken with
# DOSBox's own screenshot key (Ctrl+F5). Writes docs/screens/main-menu.png,
# viewer.png, wide-line.png, and the resident pop-up: resident-installed.png
# (the install line over a DOS screen) and resident-popup.png (the hot key
# pressed over a program waiting for a key).
#
#   bash scripts/screenshots.sh            (after bash scripts/build.sh)
#
# SELFDOC (default build/bin/selfdoc) and MANUAL (default
# examples/manual.txt) name other inputs; OUT (default docs/screens) another
# output folder.
set -euo pipefail
cd "$(dirname "$0")/.."
selfdoc=${SELFDOC:-build/bin/selfdoc}
manual=${MANUAL:-examples/manual.txt}
out=${OUT:-docs/screens}
title="selfdoc - the Reader's Manual"
subtitle="selfdoc"

for tool in Xvfb xdotool dosbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "screenshots: $tool is missing (apt-get install xvfb xdotool dosbox)" >&2
    exit 1
  fi
done
[ -x "$selfdoc" ] || { echo "screenshots: $selfdoc not found; run bash scripts/build.sh first" >&2; exit 1; }
[ -f "$manual" ] || { echo "screenshots: $manual not found" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
dosbox_pid=""
cleanup() {
  [ -n "$dosbox_pid" ] && kill "$dosbox_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/c" "$work/capture" "$out"

doc="$work/c/MANUAL.EXE"
"$selfdoc" pack "$manual" -o "$doc" --title "$title" --subtitle "$subtitle"
if [ "$(head -c 2 "$doc")" != "MZ" ]; then
  echo "screenshots: $selfdoc was built without the DOS viewer stub" >&2
  exit 1
fi

# The first line wider than the screen, as page and line: unpack gives the
# stored lines, a form feed in front of the first line of a page that
# follows a short page.
lines_per_page=$("$selfdoc" info "$doc" | sed -n 's/^LinesPerPage: *//p')
read -r wide_page wide_line < <("$selfdoc" unpack --cp437 "$doc" -o - | LC_ALL=C awk -v L="$lines_per_page" '
  BEGIN { p = 1; k = 0 }
  {
    if (substr($0, 1, 1) == "\f") { if (k > 0) { p++; k = 0 } $0 = substr($0, 2) }
    if (k == L) { p++; k = 0 }
    k++
    if (length($0) > 81) { print p, k; found = 1; exit }
  }
  END { if (!found) print 0, 0 }')
if [ "$wide_page" = 0 ]; then
  echo "screenshots: $manual has no line wider than 81 characters to show the markers on" >&2
  exit 1
fi

# Keys to the wide line: the page prompt (F1) to its page, Down until it is
# a few rows from the top, Right to shift the view by one column.
wide_keys=(F1)
for digit in $(echo "$wide_page" | grep -o .); do wide_keys+=("$digit"); done
wide_keys+=(Return)
downs=$((wide_line > 4 ? wide_line - 4 : 0))
for _ in $(seq 1 "$downs"); do wide_keys+=(Down); done
wide_keys+=(Right)

# The same keys in the terminal preview first: the screen they lead to
# must show both markers, or the pictures would show something else.
preview_keys="1,F1,$wide_page,Enter"
for _ in $(seq 1 "$downs"); do preview_keys+=",Down"; done
preview_keys+=",Right"
preview=$("$selfdoc" view --dump --keys "$preview_keys" "$doc")
if ! printf '%s\n' "$preview" | sed -n 2,24p | grep -q '^«.*»$'; then
  echo "screenshots: the keys do not lead to the wide line with its markers:" >&2
  printf '%s\n' "$preview" >&2
  exit 1
fi

source scripts/dosbox_conf.sh
# After the menu, viewer and wide-line pictures the manual is run again and
# installed as a pop-up (TSR:1); a directory listing is left on the screen
# and KEYWAIT.COM waits for a key (INT 16h function 00h) while the hot key
# pops the document up over it.
printf '\xb4\x00\xcd\x16\xc3' >"$work/c/KEYWAIT.COM"
dosbox_conf memsize=4 captures="$work/capture" -- "mount c \"$work/c\"" c: MANUAL.EXE CLS \
  "MANUAL.EXE TSR:1" "DIR /W" KEYWAIT.COM exit >"$work/dosbox.conf"

# Xvfb chooses a free display and writes its number into the pipe.
mkfifo "$work/display.fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display.fifo" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r -t 20 display <"$work/display.fifo" || true
[ -n "$display" ] || { echo "screenshots: Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=:$display
for _ in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

SDL_AUDIODRIVER=dummy dosbox -conf "$work/dosbox.conf" -noconsole >"$work/dosbox.log" 2>&1 &
dosbox_pid=$!
window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --class dosbox 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "screenshots: the DOSBox window never appeared" >&2; cat "$work/dosbox.log" >&2; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 3  # DOS starts, the viewer reads its document and draws the menu

keys() {
  for k in "$@"; do
    xdotool key --delay 80 "$k"
    sleep 0.15
  done
  sleep 1.5
}

# shot <name>: DOSBox's screenshot key, then the new picture into $out.
shot() {
  local before after
  before=$(ls "$work/capture" | wc -l)
  xdotool key ctrl+F5
  for _ in $(seq 1 100); do
    after=$(ls "$work/capture" | wc -l)
    [ "$after" -gt "$before" ] && break
    sleep 0.1
  done
  [ "$after" -gt "$before" ] || { echo "screenshots: DOSBox wrote no picture for $1" >&2; exit 1; }
  sleep 0.3  # the file is complete once DOSBox has closed it
  cp "$(ls -t "$work/capture"/*.png | head -n 1)" "$out/$1.png"
  echo "screenshots: wrote $out/$1.png"
}

shot main-menu
keys 1
shot viewer
keys "${wide_keys[@]}"
shot wide-line
keys Escape 4
sleep 2  # the install line, the listing, the key wait
shot resident-installed
keys ctrl+alt+d
shot resident-popup
keys 4 Return
for _ in $(seq 1 50); do kill -0 "$dosbox_pid" 2>/dev/null || break; sleep 0.1; done
