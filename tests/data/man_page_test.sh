#!/usr/bin/env bash
# The manual pages render without a warning, and trelvane-cli(1) covers
# every subcommand and every option its help lists.
#   man_page_test.sh BUILD_DATA_DIR TRELVANE_CLI
set -uo pipefail
pages=$1
cli=$2
failures=0
fail() { echo "$*"; failures=$((failures + 1)); }

render() {  # the page as man shows it, failing on any roff warning
  local warnings
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$1" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$1: $warnings"
  MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$1" 2>/dev/null | sed "s/.\x08//g"
}

page=$(render "$pages/trelvane-cli.1")
commands=$("$cli" --help | awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } on && /^$/ { exit }')
[[ -n $commands ]] || fail "no subcommands in the help"
for command in $commands; do
  grep -q "^COMMAND ${command^^}" <<<"$page" || fail "trelvane-cli(1) has no section for $command"
  for option in $("$cli" "$command" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
    grep -qF -- "$option" <<<"$page" || fail "trelvane-cli(1) does not name $command $option"
  done
done
grep -q "TRELVANE_KERNEL" <<<"$page" || fail "trelvane-cli(1) does not name TRELVANE_KERNEL"

if [[ -f "$pages/trelvane.1" ]]; then
  page=$(render "$pages/trelvane.1")
  grep -q "FILE" <<<"$page" || fail "trelvane(1) does not describe FILE"
fi

[[ $failures -eq 0 ]] && echo "manual pages: complete, no warnings"
exit $((failures > 0))
