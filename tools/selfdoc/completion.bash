# bash completion for selfdoc: commands, each command's options and the
# values of options that take one of a few names, all read from selfdoc's
# own help so that they stay true; files for everything else.
_selfdoc() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=""
  [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD-1]}
  local program=${COMP_WORDS[0]}
  local commands
  commands=$("$program" help 2>/dev/null | awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }')

  local command="" word
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    case $word in
      -*) ;;
      *) command=$word; break ;;
    esac
  done

  if [ -z "$command" ]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  if [ "$command" = help ]; then
    COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    return
  fi

  local help
  help=$("$program" help "$command" 2>/dev/null)
  # An option shown as "--long-lines cut|error|wrap" takes one of those names.
  if [[ $prev == -* ]]; then
    local choices
    choices=$(printf '%s\n' "$help" | sed -n "s/^  .*${prev} \([a-z0-9_-]*|[a-z0-9|_-]*\).*/\1/p" | head -n 1)
    if [ -n "$choices" ]; then
      COMPREPLY=($(compgen -W "${choices//|/ }" -- "$cur"))
      return
    fi
  fi
  if [[ $cur == -* ]]; then
    local options
    options=$(printf '%s\n' "$help" | sed -n '/^Options:/,$p' | grep -oE '(^  |,)-{1,2}[A-Za-z0-9][-A-Za-z0-9]*' | tr -d ' ,')
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -F _selfdoc selfdoc
