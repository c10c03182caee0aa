# bash completion for trelvane-cli. Subcommands, options and charset names
# are read from the program's own help, so they always match the program.

_trelvane_cli() {
  local cur prev words cword split
  _init_completion -s || return
  local cli=${words[0]}

  local commands
  commands=$("$cli" --help 2>/dev/null |
    awk '/^Subcommands:/ { listed = 1; next } listed && /^  [a-z]/ { print $1 } listed && /^$/ { exit }')
  local command="" word known
  for word in "${words[@]:1:cword-1}"; do
    for known in $commands; do
      [[ $word == "$known" ]] && command=$word
    done
    [[ -n $command ]] && break
  done

  case $prev in
    -f | --from | -t | --to)
      # "  auto  detect ..." and "  4, 1257, windows-1257, ..." in the help
      local charsets
      charsets=$("$cli" convert --help 2>/dev/null |
        awk '/^  auto / { print "auto" } /^  [0-7], / { gsub(/,/, ""); for (i = 2; i <= NF; i++) print $i }')
      [[ $prev == -t || $prev == --to ]] && charsets=${charsets/auto/}
      COMPREPLY=($(compgen -W "$charsets" -- "$cur"))
      return
      ;;
    --line-endings)
      COMPREPLY=($(compgen -W "keep lf crlf unix dos" -- "$cur"))
      return
      ;;
    -e | --extensions | -j | --jobs)
      return
      ;;
  esac
  $split && return

  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
  elif [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$(_parse_help "$cli" "$command --help")" -- "$cur"))
  elif [[ $command == batch ]]; then
    _filedir -d
  elif [[ $command != charsets ]]; then
    _filedir
  fi
} &&
  complete -F _trelvane_cli trelvane-cli
