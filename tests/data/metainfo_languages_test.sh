#!/usr/bin/env bash
# What a software centre builds from the metainfo: the Lithuanian
# description has every paragraph and every list item of the English one,
# and its list names the eight charsets.
#
# metainfo_languages_test.sh <metainfo.xml>
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
appstreamcli convert --format=yaml "$1" "$work/collection.yml" >/dev/null

# The description in one language, as the collection holds it.
description() {
  awk -v lang="$1" '
    /^Description:/ { inside = 1; next }
    inside && /^[^ ]/ { inside = 0 }
    inside && /^  [A-Za-z_]+: / { mine = ($1 == lang ":"); next }
    inside && mine { print }' "$work/collection.yml"
}
failures=0
for tag in '<p>' '<li>'; do
  english=$(description C | grep -c "$tag" || true)
  lithuanian=$(description lt | grep -c "$tag" || true)
  if [[ $english -eq 0 || $english -ne $lithuanian ]]; then
    echo "$tag: $english in English, $lithuanian in Lithuanian"
    failures=$((failures + 1))
  fi
done
items=$(description lt | grep -c '<li>' || true)
[[ $items -eq 8 ]] || { echo "the Lithuanian list has $items items, not 8"; failures=$((failures + 1)); }
description lt | grep -q 'Palaikomos koduotės:' || { echo "no Lithuanian list caption"; failures=$((failures + 1)); }
[[ $failures -eq 0 ]] && echo "The Lithuanian description has every paragraph and charset."
exit "$failures"
