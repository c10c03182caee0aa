#!/usr/bin/env bash
# Times trelvane-cli against iconv (and uconv, when installed) converting one
# Windows-1257 text file to UTF-8: whole process, warm cache, output written
# to a file in each case. Then measures the peak memory of each. Last, the
# whole-code-page mode (--all-characters) against iconv on text with
# characters beyond the letters, both ways.
#
#   bench/compare-cli.sh [path/to/trelvane-cli]
#
# SIZE_MIB (default 128) sets the size of the input; RUNS (default 10) the
# number of timed runs. Needs hyperfine and GNU time (/usr/bin/time).
set -euo pipefail

cli=${1:-${TRELVANE_CLI:-build/cli/trelvane-cli}}
size_mib=${SIZE_MIB:-128}
runs=${RUNS:-10}
[[ -x "$cli" ]] || { echo "trelvane-cli not found at $cli (pass its path)" >&2; exit 2; }
cli=$(realpath "$cli")
for tool in hyperfine iconv /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/trelvane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Lithuanian prose (ASCII and the 18 letters only, where both programs agree),
# in Windows-1257, repeated up to the size asked for.
cat > sample.txt <<'TEXT'
Ąžuolas augo prie Šiaulių kelio, o už jo tęsėsi laukai ir pievos.
Čia gyveno žmonės, kurie mėgo savo ūkį, knygas ir dainas; jų vaikai ėjo į
mokyklą per laukus - dažnai basi, nes batų užteko tik žiemai.
Įdomu, kad senieji kaimo gyventojai dar prisimena, kaip Nemunu plaukdavo
sielininkai, o vakarais prie ugnies buvo pasakojamos ilgos istorijos.
Šiandien čia stovi nauji namai, bet ąžuolas tebėra ten pat, kur buvo.
TEXT
iconv -f UTF-8 -t CP1257 sample.txt > block.txt
while (( $(stat -c %s block.txt) < size_mib * 1024 * 1024 )); do
  cat block.txt block.txt > next.txt && mv next.txt block.txt
done
head -c $((size_mib * 1024 * 1024)) block.txt > input.txt
rm -f block.txt next.txt
cat input.txt > /dev/null  # warm the cache

# Same bytes from everybody before anything is timed.
iconv -f CP1257 -t UTF-8 input.txt > expected.txt
"$cli" convert -q --from 1257 --to utf-8 input.txt - > cli.txt
"$cli" convert -q --to utf-8 input.txt named.txt
cmp expected.txt cli.txt
cmp expected.txt named.txt
rm -f cli.txt named.txt

# A new output is renamed into place unsynced; replacing an existing one
# (or converting in place) syncs it first, which should cost no more than
# writing and syncing the same bytes with dd. Each command runs after its
# preparation: "fresh" removes the output, "keep" leaves the last one there.
commands=(
  "iconv -f CP1257 -t UTF-8 input.txt > out.txt"
  "$cli convert -q --from 1257 --to utf-8 input.txt - > out.txt"
  "$cli convert -q --from 1257 --to utf-8 input.txt out.txt"
  "$cli convert -q --from 1257 --to utf-8 input.txt out.txt"
  "dd if=expected.txt of=out.txt bs=1M conv=fsync status=none"
  "$cli convert -q --to utf-8 input.txt out.txt"
)
names=(
  "iconv (stdout to file)"
  "trelvane-cli (stdout to file)"
  "trelvane-cli (new named output: temporary file, rename)"
  "trelvane-cli (replacing an output: temporary file, fsync, rename)"
  "dd conv=fsync (writing and syncing the converted bytes over an output)"
  "trelvane-cli (autodetect: two passes, replacing an output)"
)
preparations=(fresh fresh fresh keep keep keep)
if command -v uconv >/dev/null; then
  commands+=("uconv -f windows-1257 -t UTF-8 input.txt > out.txt")
  names+=("uconv (stdout to file)")
  preparations+=(fresh)
fi

hyperfine_arguments=(--warmup 2 --runs "$runs" --export-markdown times.md)
for i in "${!commands[@]}"; do
  if [[ "${preparations[$i]}" == fresh ]]; then
    hyperfine_arguments+=(--prepare "rm -f out.txt")
  else
    hyperfine_arguments+=(--prepare "test -f out.txt || cp expected.txt out.txt")
  fi
done
for i in "${!commands[@]}"; do
  hyperfine_arguments+=(--command-name "${names[$i]}" "${commands[$i]}")
done
echo "== ${size_mib} MiB Windows-1257 to UTF-8, warm cache, ${runs} runs each"
hyperfine "${hyperfine_arguments[@]}"
echo
cat times.md

echo
echo "== Peak memory (maximum resident set size)"
for i in "${!commands[@]}"; do
  /usr/bin/time -f "%M" -o rss.txt sh -c "exec ${commands[$i]}"
  printf '%8d KiB  %s\n' "$(cat rss.txt)" "${names[$i]}"
done

# --all-characters does what iconv does: text with quotes, dashes, the euro
# and degree signs and accented Latin letters, where both must give the
# same bytes, in Windows-1257 and in UTF-8.
cat > whole-sample.txt <<'TEXT'
„Ąžuolas“ – taip vadinosi kavinė (café) prie Šiaulių kelio; kava kainavo €2,50.
Žiemą buvo −5 °C, vasarą 25 °C; „Naujienos“ rašė apie tai — ir ne kartą.
Müller, Łukasz ir Åsa užsuko į Čiurlionio gatvę; jų ūkis – 12 ha, ąžuolų 40 %.
TEXT
sed -i 's/−/-/g' whole-sample.txt  # U+2212 has no place in Windows-1257
iconv -f UTF-8 -t CP1257 whole-sample.txt > block.txt
while (( $(stat -c %s block.txt) < size_mib * 1024 * 1024 )); do
  cat block.txt block.txt > next.txt && mv next.txt block.txt
done
head -c $((size_mib * 1024 * 1024)) block.txt > whole-1257.txt
rm -f block.txt next.txt
iconv -f CP1257 -t UTF-8 whole-1257.txt > whole-utf8.txt

"$cli" convert -q --all-characters --from 1257 --to utf-8 whole-1257.txt cli.txt
cmp whole-utf8.txt cli.txt
"$cli" convert -q --all-characters --from utf-8 --to 1257 whole-utf8.txt cli.txt
cmp whole-1257.txt cli.txt
rm -f cli.txt
cat whole-1257.txt whole-utf8.txt > /dev/null  # warm the cache

echo
echo "== ${size_mib} MiB, --all-characters, both ways, warm cache, ${runs} runs each"
hyperfine --warmup 2 --runs "$runs" --export-markdown whole-times.md \
  --command-name "iconv 1257 to UTF-8 (stdout to file)" "iconv -f CP1257 -t UTF-8 whole-1257.txt > out.txt" \
  --command-name "trelvane-cli -a 1257 to UTF-8 (stdout to file)" \
    "$cli convert -q -a --from 1257 --to utf-8 whole-1257.txt - > out.txt" \
  --command-name "trelvane-cli -a 1257 to UTF-8 (named output)" \
    "$cli convert -q -a --from 1257 --to utf-8 whole-1257.txt out.txt" \
  --command-name "iconv UTF-8 to 1257 (stdout to file)" "iconv -f UTF-8 -t CP1257 whole-utf8.txt > out.txt" \
  --command-name "trelvane-cli -a UTF-8 to 1257 (stdout to file)" \
    "$cli convert -q -a --from utf-8 --to 1257 whole-utf8.txt - > out.txt" \
  --command-name "trelvane-cli -a UTF-8 to 1257 (named output)" \
    "$cli convert -q -a --from utf-8 --to 1257 whole-utf8.txt out.txt"
echo
cat whole-times.md

# --line-endings against keep, on the Lithuanian prose as a DOS file in 775
# (CR LF, a final Ctrl+Z) and as a Unix file in UTF-8: lf and crlf should
# cost at most a tenth more than keep. The first round trip is checked.
sed 's/$/\r/' sample.txt > dos-sample.txt
iconv -f UTF-8 -t CP775 dos-sample.txt > block.txt
while (( $(stat -c %s block.txt) < size_mib * 1024 * 1024 )); do
  cat block.txt block.txt > next.txt && mv next.txt block.txt
done
head -c $((size_mib * 1024 * 1024)) block.txt > dos-775.txt
printf '\x1a' >> dos-775.txt
rm -f block.txt next.txt dos-sample.txt
"$cli" convert -q --from 775 --to utf-8 --line-endings lf dos-775.txt unix-utf8.txt
"$cli" convert -q --from utf-8 --to 775 --line-endings crlf unix-utf8.txt cli.txt
cmp <(head -c -1 dos-775.txt) cli.txt
rm -f cli.txt
cat dos-775.txt unix-utf8.txt > /dev/null  # warm the cache

echo
echo "== ${size_mib} MiB, --line-endings, warm cache, ${runs} runs each"
hyperfine --warmup 2 --runs "$runs" --export-markdown lines-times.md --prepare "rm -f out.txt" \
  --command-name "775 DOS to UTF-8, keep" "$cli convert -q --from 775 --to utf-8 dos-775.txt out.txt" \
  --command-name "775 DOS to UTF-8, lf" \
    "$cli convert -q --from 775 --to utf-8 --line-endings lf dos-775.txt out.txt" \
  --command-name "775 DOS to UTF-8, crlf" \
    "$cli convert -q --from 775 --to utf-8 --line-endings crlf dos-775.txt out.txt" \
  --command-name "UTF-8 Unix to 775, keep" "$cli convert -q --from utf-8 --to 775 unix-utf8.txt out.txt" \
  --command-name "UTF-8 Unix to 775, crlf" \
    "$cli convert -q --from utf-8 --to 775 --line-endings crlf unix-utf8.txt out.txt" \
  --command-name "775 DOS into 775, lf (line endings only)" \
    "$cli convert -q --from 775 --to 775 --line-endings lf dos-775.txt out.txt"
echo
cat lines-times.md
