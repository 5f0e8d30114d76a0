#!/usr/bin/env bash
# How many of this machine's own texts `selfdoc pack` takes without options.
# Run by hand (not part of the test suite):
#
#   bash bench/real_texts.sh [SELFDOC] [doc|man|all] [OUT_DIR]
#
#   doc  every UTF-8 README*, NEWS*, changelog* (gzip too) and copyright
#        file under /usr/share/doc, packed as it is
#   man  every manual page under /usr/share/man (all sections and
#        languages), rendered twice: by `man -P cat` at the default width,
#        and at MANWIDTH=132 with overstrike kept (MAN_KEEP_FORMATTING);
#        each rendering packed from standard input
#
# Prints the share that packs for each set and writes the failures, one a
# line ("path<TAB>first line of the message"), to OUT_DIR/<set>.failed
# (default: a new folder under /tmp). A rendering that takes over a minute
# is cut off (groff loops on some translated pages); its pack then sees the
# text cut short. REAL_TEXTS_JOBS sets how many packs
# run at once (default 4); REAL_TEXTS_LIMIT takes only the first N texts of
# each set (for a quick look).
set -euo pipefail
selfdoc=$(realpath "${1:-build/bin/selfdoc}")
which=${2:-all}
out=${3:-$(mktemp -d /tmp/real_texts.XXXXXX)}
jobs=${REAL_TEXTS_JOBS:-4}
limit=${REAL_TEXTS_LIMIT:-0}
mkdir -p "$out"
export LC_ALL=C.UTF-8 SELFDOC="$selfdoc"

# The first REAL_TEXTS_LIMIT lines of a list file, or all of them.
take() { if [ "$limit" -gt 0 ]; then sed -i "$((limit + 1)),\$d" "$1"; fi; }

# One text: "ok" or "FAIL<TAB>path<TAB>message", on one line.
pack_one() {
  local kind=$1 path=$2 err tmp
  tmp=$(mktemp -d)
  case $kind in
    doc) "$SELFDOC" pack "$path" -o "$tmp/OUT.EXE" 2>"$tmp/err" >/dev/null ;;
    cat) timeout 60 man -P cat "$path" 2>/dev/null | "$SELFDOC" pack - -o "$tmp/OUT.EXE" 2>"$tmp/err" >/dev/null ;;
    wide) MANWIDTH=132 MAN_KEEP_FORMATTING=1 timeout 60 man -P cat "$path" 2>/dev/null |
            "$SELFDOC" pack - -o "$tmp/OUT.EXE" 2>"$tmp/err" >/dev/null ;;
  esac
  if [ -s "$tmp/OUT.EXE" ]; then
    echo ok
  else
    err=$(grep -a -m1 'selfdoc: ' "$tmp/err" | tr '\t' ' ' | cut -c1-300 || true)
    printf 'FAIL\t%s\t%s\n' "$path" "${err:-no output}"
  fi
  rm -rf "$tmp"
}
export -f pack_one

# The files of the /usr/share/doc sample that are UTF-8 (gzip unpacked).
doc_files() {
  find /usr/share/doc -type f \( -iname 'README*' -o -iname 'NEWS*' -o -iname 'changelog*' \
       -o -name copyright \) | sort | while IFS= read -r f; do
    case $f in
      *.gz) zcat -- "$f" 2>/dev/null | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 && echo "$f" ;;
      *.xz|*.bz2|*.zip) ;;
      *) iconv -f UTF-8 -t UTF-8 -- "$f" >/dev/null 2>&1 && echo "$f" ;;
    esac
  done
}

man_files() { find /usr/share/man -type f -path '*/man[0-9]*/*' | sort; }

# Runs one set and prints its line of figures.
run_set() {
  local name=$1 kind=$2 list=$3
  local total failed
  total=$(wc -l <"$list")
  tr '\n' '\0' <"$list" | xargs -0 -P "$jobs" -n 1 bash -c 'pack_one "$0" "$1"' "$kind" |
    grep -a '^FAIL' | cut -f2- | sort >"$out/$name.failed" || true
  failed=$(wc -l <"$out/$name.failed")
  awk -v n="$name" -v t="$total" -v f="$failed" \
    'BEGIN { printf "%-10s %6d texts, %6d pack (%.2f%%), %d fail\n", n, t, t - f, t ? 100 * (t - f) / t : 0, f }'
}

echo "selfdoc: $selfdoc"
echo "results: $out"
if [ "$which" = doc ] || [ "$which" = all ]; then
  doc_files >"$out/doc.list"
  take "$out/doc.list"
  run_set doc doc "$out/doc.list"
fi
if [ "$which" = man ] || [ "$which" = all ]; then
  man_files >"$out/man.list"
  take "$out/man.list"
  run_set man-cat cat "$out/man.list"
  run_set man-132 wide "$out/man.list"
fi
