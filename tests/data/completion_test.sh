#!/usr/bin/env bash
# Completes command lines with the bash completion of trelvane-cli, as bash
# does on Tab, and checks what it offers.
#   completion_test.sh COMPLETION_FILE TRELVANE_CLI
set -uo pipefail
source /usr/share/bash-completion/bash_completion || { echo "bash-completion is not installed"; exit 1; }
source "$1"
PATH="$(dirname "$2"):$PATH"

failures=0
offers() {  # offers "COMMAND LINE" "EXPECTED WORDS"
  COMP_LINE=$1
  COMP_POINT=${#1}
  read -ra COMP_WORDS <<<"$1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _trelvane_cli trelvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got="${COMPREPLY[*]}"
  if [[ "$got" != "$2" ]]; then
    echo "\"$1\": offered \"$got\", expected \"$2\""
    failures=$((failures + 1))
  fi
}

offers "trelvane-cli " "convert detect charsets batch --help --version"
offers "trelvane-cli b" "batch"
offers "trelvane-cli convert --in" "--in-place"
offers "trelvane-cli convert -q --b" "--backup"
offers "trelvane-cli batch --to utf-8 --re" "--recursive"
offers "trelvane-cli convert --from a" "auto ascii"
offers "trelvane-cli convert --to a" "ascii"
offers "trelvane-cli batch -t utf" "utf-8-bom utf-8"
offers "trelvane-cli convert --from=windows" "windows-1257"
offers "trelvane-cli detect --s" "--scores"
offers "trelvane-cli convert --line" "--line-endings"
offers "trelvane-cli batch --line-endings " "keep lf crlf unix dos"
offers "trelvane-cli convert --line-endings c" "crlf"

# Every name offered after --from is one the program takes.
COMP_WORDS=(trelvane-cli convert --from "")
COMP_CWORD=3
COMP_LINE="trelvane-cli convert --from "
COMP_POINT=${#COMP_LINE}
_trelvane_cli trelvane-cli "" --from
[[ ${#COMPREPLY[@]} -ge 20 ]] || { echo "only ${#COMPREPLY[@]} charset names offered"; failures=$((failures + 1)); }
for name in "${COMPREPLY[@]}"; do
  [[ $name == auto ]] && continue
  if ! "$2" convert -q --from "$name" --to utf-8 /dev/null - >/dev/null; then
    echo "offered charset \"$name\" is refused"
    failures=$((failures + 1))
  fi
done

[[ $failures -eq 0 ]] && echo "completion: all offers as expected"
exit $((failures > 0))
