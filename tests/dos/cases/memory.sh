# The DOS memory the viewer holds while it shows a document of 100 pages of
# 60 lines of at most 80 columns (the memory benchmark's kind of document),
# as DOS itself counts it. A MEM item of the DOSTEST helper records, at a
# keyboard poll, the largest free block and the blocks the foreground program
# owns: once under TSRPROBE K (before the viewer runs) and once in the
# viewer after PgDn. The memory the viewer takes from DOS must be exactly its
# own blocks (the free memory plus the owned blocks and their headers is the
# same in both), and its program block and allocated blocks, its
# environment block left out as the benchmark leaves it out, stay within the
# benchmark's ceiling (SELFDOC_MEMORY_CEILING_BYTES).
source "$(dirname "$0")/../harness.sh"

dos_begin memory
dos_need TSRPROBE_COM
dos_need DOS_MEMORY_CEILING_BYTES
dos_copy "$TSRPROBE_COM" TSRPROBE.COM
# Lines of 40 to 75 characters, every ninth blank, pages apart by form feeds.
words='the reader scrolls through pages of text with the cursor keys and jumps to a page by number '
words="$words$words"
{
  for ((p = 1; p <= 100; p++)); do
    for ((k = 1; k <= 60; k++)); do
      if ((k % 9 == 0)); then
        echo
      else
        echo "${words:0:$((40 + (p * 7 + k * 13) % 36))}"
      fi
    done
    [ "$p" -lt 100 ] && printf '\f'
  done
} >"$WORK/bench.txt"
dos_pack DOC.EXE "$WORK/bench.txt" --title "Memory Test" --lines-per-page 60

# The same number of snapshots in both scripts: DOSTEST keeps their room
# resident.
dos_step BEFORE 'TSRPROBE K >NUL' MEM SNAP 'KEY ENTER'
dos_step VIEW 'DOC.EXE >NUL' 'KEY 1' 'KEY PGDN' MEM SNAP 'KEY ESC ESC'
dos_run svga_s3

expect_rc BEFORE 0
expect_rc VIEW 0
# The figure is taken with the viewer on screen (the snapshot of the same
# poll). sed reads the whole text: a reader that stops at the first line
# would leave the writer a broken pipe, which pipefail counts as a failure.
"$SNAPSHOT_TEXT" "$C/VIEW/SNAP01.BIN" 2>/dev/null | sed -n 1p | grep -q 'Memory Test .* of 100' ||
  dos_fail "$CASE: the viewer was not showing the document when MEM was taken"
# "memory free F held H in N blocks, environment E", in paragraphs.
mem_line() {
  tr -d '\r' <"$C/$1.DT" 2>/dev/null |
    sed -n 's/^DOSTEST: memory free \([0-9]*\) held \([0-9]*\) in \([0-9]*\) blocks, environment \([0-9]*\)$/\1 \2 \3 \4/p'
}
read -r free_b held_b blocks_b env_b <<<"$(mem_line BEFORE)"
read -r free_v held_v blocks_v env_v <<<"$(mem_line VIEW)"
if [ -z "$free_b" ] || [ -z "$free_v" ]; then
  dos_fail "$CASE: a MEM item was not reported"
  cat "$C/BEFORE.DT" "$C/VIEW.DT" >&2 2>/dev/null || true
  dos_end
fi
echo "before (TSRPROBE): free $free_b held $held_b in $blocks_b blocks, environment $env_b paragraphs"
echo "viewing (after PgDn): free $free_v held $held_v in $blocks_v blocks, environment $env_v paragraphs"
pool_b=$((free_b + held_b + blocks_b))
pool_v=$((free_v + held_v + blocks_v))
[ "$pool_b" = "$pool_v" ] ||
  dos_fail "$CASE: free plus owned memory is $pool_b paragraphs before, $pool_v while viewing"
viewer_bytes=$(((held_v - env_v) * 16))
echo "DOS memory held while viewing 100 pages of 60 lines: $viewer_bytes bytes" \
  "(environment $((env_v * 16)) bytes and $blocks_v block headers apart)," \
  "ceiling $DOS_MEMORY_CEILING_BYTES"
if [ "$viewer_bytes" -le 0 ] || [ "$viewer_bytes" -gt "$DOS_MEMORY_CEILING_BYTES" ]; then
  dos_fail "$CASE: the viewer holds $viewer_bytes bytes, ceiling $DOS_MEMORY_CEILING_BYTES"
fi
dos_end
