#!/usr/bin/env bash
# `cmake --install` into a fresh prefix puts selfdoc in bin, selfdoc(1) in
# share/man/man1 and the bash completion where bash-completion finds it; the
# installed completion offers the commands, a command's options, the names
# an option takes, and files. A packager's install (--strip, prefix /usr,
# DESTDIR a staging folder) puts everything under the staging folder, the
# command stripped.
#
#   install_test.sh <build folder>
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $1" >&2; exit 1; }
[ -x "$prefix/bin/selfdoc" ] || fail "no bin/selfdoc"
"$prefix/bin/selfdoc" --version | grep -q '^selfdoc ' || fail "the installed selfdoc does not run"
[ -f "$prefix/share/man/man1/selfdoc.1" ] || fail "no share/man/man1/selfdoc.1"
man -l "$prefix/share/man/man1/selfdoc.1" >/dev/null 2>&1 || [ ! -x "$(command -v man)" ] ||
  fail "man cannot format selfdoc.1"
completion="$prefix/share/bash-completion/completions/selfdoc"
[ -f "$completion" ] || fail "no share/bash-completion/completions/selfdoc"

mkdir "$prefix/files"
touch "$prefix/files/manual.txt" "$prefix/files/MANUAL.EXE"
# complete <words...>: what the completion offers for the last word.
complete_words() {
  (
    cd "$prefix/files"
    PATH="$prefix/bin:$PATH"
    source "$completion"
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    _selfdoc
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
  )
}
check() {
  local expected=$1
  shift
  local got
  got=$(complete_words "$@")
  [ "$got" = "$expected" ] || fail "completing '$*': expected '$expected', got '$got'"
}
check "pack " selfdoc pa
check "help " selfdoc h
check "--help --version help info pack run unpack view " selfdoc ""
check "unpack " selfdoc help un
check "--tab-width --title --truncate-titles " selfdoc pack manual.txt --t
check "--output " selfdoc pack --ou
check "cut error wrap " selfdoc pack --long-lines ""
check "wrap " selfdoc pack --long-lines w
check "hercules " selfdoc view --adapter he
check "MANUAL.EXE manual.txt " selfdoc info ""
check "manual.txt " selfdoc pack m
# A packager's install: staged, stripped.
stage=$(mktemp -d)
trap 'rm -rf "$prefix" "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >/dev/null
for file in bin/selfdoc share/man/man1/selfdoc.1 share/bash-completion/completions/selfdoc; do
  [ -f "$stage/usr/$file" ] || fail "the staged install lacks usr/$file"
done
# Every file the install names is in the staging folder, and nothing else
# is (the list has no line end after its last name).
while IFS= read -r installed || [ -n "$installed" ]; do
  [ -f "$stage$installed" ] || fail "the staged install wrote $installed outside DESTDIR"
done <"$build/install_manifest.txt"
[ "$(find "$stage" -type f | wc -l)" = "$(grep -c '' "$build/install_manifest.txt")" ] ||
  fail "the staging folder holds files the install does not name"
if readelf -S "$stage/usr/bin/selfdoc" | grep -qE '\.(symtab|debug_info)'; then
  fail "the command installed with --strip keeps its symbols"
fi
"$stage/usr/bin/selfdoc" --version | grep -q '^selfdoc ' || fail "the stripped selfdoc does not run"

echo "PASS: install and completion"
