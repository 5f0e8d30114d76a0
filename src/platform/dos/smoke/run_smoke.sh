#!/usr/bin/env bash
# Runs the DOS platform's smoke program and the real viewer stub in DOSBox
# (headless), once on a colour VGA machine and once on Hercules, and checks
# what they wrote and the exit codes the batch file saw.
#
#   run_smoke.sh <smoke.exe> <viewer.exe> <selfdoc>
set -euo pipefail
source "$(dirname "$0")/../../../../scripts/dosbox_conf.sh"
smoke=$1
viewer=$2
selfdoc=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A small two-page document for the stub, packed by the builder.
{
  for k in $(seq 1 20); do echo "Page one, line $k"; done
  printf '\f'
  for k in $(seq 1 20); do echo "Page two, line $k"; done
} >"$work/smokedoc.txt"
"$selfdoc" pack "$work/smokedoc.txt" -o "$work/SMOKEDOC.EXE" --title "Smoke document" \
  --subtitle "Two pages" --lines-per-page 20 --margin 5 --color-attr 1Eh --separator-rule

fail=0
for machine in svga_s3 hercules; do
  dir="$work/$machine"
  mkdir -p "$dir/c"
  cp "$smoke" "$dir/c/SMOKE.EXE"
  cp "$viewer" "$dir/c/VIEWER.EXE"
  # The same program with 100000 bytes behind its image, as a document
  # would be: DOS must load only the image and the memory checks still hold.
  { cat "$smoke"; head -c 100000 /dev/urandom; } >"$dir/c/SMOKEBIG.EXE"
  # The stub with a small document behind it.
  cp "$work/SMOKEDOC.EXE" "$dir/c/SMOKEDOC.EXE"
  # ERRORLEVEL n is true for exit codes n and above: test from the top.
  printf '%s\r\n' \
    '@ECHO OFF' \
    'SMOKE.EXE > SMOKE.TXT' \
    'IF ERRORLEVEL 1 GOTO SMOKEBAD' \
    'ECHO SMOKE RC 0 >> RESULT.TXT' \
    ':SMOKEBAD' \
    'SMOKEBIG.EXE > SMOKEBIG.TXT' \
    'IF ERRORLEVEL 1 GOTO BIGBAD' \
    'ECHO SMOKEBIG RC 0 >> RESULT.TXT' \
    ':BIGBAD' \
    'SMOKE.EXE BREAKHOOK' \
    'SMOKE.EXE AFTERBREAK > AFTERBRK.TXT' \
    'SMOKE.EXE EXIT7' \
    'IF ERRORLEVEL 8 GOTO EXITBAD' \
    'IF ERRORLEVEL 7 ECHO EXIT7 RC 7 >> RESULT.TXT' \
    ':EXITBAD' \
    'SMOKE.EXE KEY' \
    'VIEWER.EXE > VIEWER.TXT' \
    'IF ERRORLEVEL 1 GOTO VIEWBAD' \
    'ECHO VIEWER RC 0 >> RESULT.TXT' \
    ':VIEWBAD' \
    'REM On the document: 1 (view), PgDn, End, Esc (menu), 4 (exit).' \
    'SMOKE.EXE KEY023151004F00011B0534' \
    'SMOKEDOC.EXE > SMOKEDOC.TXT' \
    'IF ERRORLEVEL 1 GOTO DOCBAD' \
    'ECHO SMOKEDOC RC 0 >> RESULT.TXT' \
    ':DOCBAD' \
    'REM Keys the viewer left unread would make the keyboard checks fail.' \
    'SMOKE.EXE > AFTER.TXT' \
    'ECHO END >> RESULT.TXT' >"$dir/c/RUN.BAT"
  dosbox_conf machine="$machine" memsize=4 -- "mount c \"$dir/c\"" c: "call RUN.BAT" exit >"$dir/dosbox.conf"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 \
    dosbox -conf "$dir/dosbox.conf" -noconsole >"$dir/dosbox.log" 2>&1 || true

  c="$dir/c"
  echo "== $machine"
  cat "$c/SMOKE.TXT" 2>/dev/null | tr -d '\r' || true
  cat "$c/RESULT.TXT" 2>/dev/null | tr -d '\r' || true
  check() {
    if ! grep -q -- "$2" "$c/$1" 2>/dev/null; then
      echo "FAILED ($machine): $1 lacks: $2"
      fail=1
    fi
  }
  check SMOKE.TXT 'SMOKE DONE 00000000'
  if grep -q '^FAIL' "$c/SMOKE.TXT" 2>/dev/null; then fail=1; fi
  check RESULT.TXT 'SMOKE RC 0'
  check SMOKEBIG.TXT 'SMOKE DONE 00000000'
  check RESULT.TXT 'SMOKEBIG RC 0'
  check RESULT.TXT 'EXIT7 RC 7'
  # The end of a run that hooked the break keys gave them back.
  check AFTERBRK.TXT 'ok break checking given back'
  check AFTERBRK.TXT 'ok INT 1Bh given back'
  if grep -q '^FAIL' "$c/AFTERBRK.TXT" 2>/dev/null; then fail=1; fi
  check RESULT.TXT 'VIEWER RC 0'
  check RESULT.TXT 'SMOKEDOC RC 0'
  check AFTER.TXT 'SMOKE DONE 00000000'
  if grep -q 'Unable' "$c/SMOKEDOC.TXT" 2>/dev/null; then
    echo "FAILED ($machine): the stub did not accept its document"
    fail=1
  fi
  check RESULT.TXT 'END'
  # The stub without a document behind it: the identification line, the
  # message and the key wait, answered by the Return that SMOKE KEY stored.
  first=$(head -n 1 "$c/VIEWER.TXT" 2>/dev/null | tr -d '\r')
  if [ "${#first}" -ne 76 ]; then
    echo "FAILED ($machine): the identification line is ${#first} characters, not 76"
    fail=1
  fi
  check VIEWER.TXT 'Unable to open document.  File may have been modified.'
  check VIEWER.TXT 'Press Return '
done
exit $fail
