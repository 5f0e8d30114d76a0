#!/usr/bin/env bash
# The main job on the bundled example: pack examples/manual.txt into a DOS
# document, show `selfdoc info` of it, run it in DOSBox headless (its
# identification line, then the menu's exit choice), and open it in the
# terminal preview (without a terminal: the first screen as text).
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== building selfdoc into build/ (a few minutes the first time)"
bash scripts/build.sh --progress

out=build/example
mkdir -p "$out"
doc="$out/MANUAL.EXE"
build/bin/selfdoc pack examples/manual.txt -o "$doc" \
  --title "selfdoc - the Reader's Manual" --subtitle "selfdoc"
echo "== selfdoc info $doc"
build/bin/selfdoc info "$doc"

echo "== the document in DOSBox (headless)"
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cp "$doc" "$run/MANUAL.EXE"
cp build/tools/dostest/DOSTEST.COM "$run/DOSTEST.COM"
printf 'KEY 4\r\n' > "$run/EXIT.TXT"
source scripts/dosbox_conf.sh
dosbox_conf memsize=4 -- "mount c \"$run\"" c: "DOSTEST EXIT.TXT > NUL" \
  "MANUAL.EXE > OUT.TXT" "DOSTEST /W > NUL" exit >"$run/dosbox.conf"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 \
  dosbox -conf "$run/dosbox.conf" -noconsole >"$run/dosbox.log" 2>&1 || true
if grep -q "Exit to error" "$run/dosbox.log"; then
  echo "DOSBox failed:" >&2
  cat "$run/dosbox.log" >&2
  exit 1
fi
cat "$run/OUT.TXT"

echo "== selfdoc view $doc"
# The preview needs a terminal of 80 x 24 or more; a smaller one gets the
# first screen as text, as a pipe does.
dump=()
interactive=no
if [ -t 1 ] && size=$(stty size 2>/dev/null </dev/tty); then
  rows=${size% *}
  cols=${size#* }
  if [ "$rows" -lt 24 ] || [ "$cols" -lt 80 ]; then
    echo "(the terminal is $cols x $rows; the preview needs 80 x 24: its first screen as text)"
    dump=(--dump)
  else
    interactive=yes
  fi
fi
if [ "$interactive" = yes ]; then
  # The preview takes the whole terminal: the way out is said first.
  echo "The DOS viewer opens in this terminal. To leave it: Esc (back to the menu), then 4;"
  echo "or Ctrl+C at any time."
  if [ -t 0 ]; then
    read -r -p "Press Enter to open it. " _
  fi
fi
build/bin/selfdoc view "$doc" "${dump[@]}"
