#!/usr/bin/env bash
# How close the whole trelvane-cli process comes to copying the same file
# through user space (dd bs=256K: a read and a write per block, the least a
# converter does; cat copies inside the kernel and is shown for
# information), on the best kernel and with AVX2 forced, and what detection,
# --all-characters and replacing an output cost on top.
# Each row times trelvane-cli (A) and a yardstick (B) in turn, A B A B ...,
# from a shell, warm cache, and gives the median of the pair ratios A/B with
# both medians in milliseconds: pairing keeps a ratio sound while a shared
# machine's speed drifts. Then the peak memory of each kind of run.
#
#   bench/compare-cli.sh [path/to/trelvane-cli]
#
# SIZE_MIB (default 128) sets the size of the input, PAIRS (default 15) the
# number of pairs per row. BASELINE=path/to/another/trelvane-cli times that
# build in the same turns (A B A' ...) and adds its ratio and A/A', which
# shows what a change bought. Needs python3, iconv and GNU time.
set -euo pipefail

cli=${1:-${TRELVANE_CLI:-build/cli/trelvane-cli}}
size_mib=${SIZE_MIB:-128}
pairs=${PAIRS:-15}
baseline=${BASELINE:-}
[[ -x "$cli" ]] || { echo "trelvane-cli not found at $cli (pass its path)" >&2; exit 2; }
cli=$(realpath "$cli")
if [[ -n "$baseline" ]]; then
  [[ -x "$baseline" ]] || { echo "BASELINE not found at $baseline" >&2; exit 2; }
  baseline=$(realpath "$baseline")
fi
for tool in python3 iconv /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/trelvane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# `text` in Windows-1257, repeated up to the size asked for, into `file`.
make_input() {
  iconv -f UTF-8 -t CP1257 > block.txt
  while (( $(stat -c %s block.txt) < size_mib * 1024 * 1024 )); do
    cat block.txt block.txt > next.txt && mv next.txt block.txt
  done
  head -c $((size_mib * 1024 * 1024)) block.txt > "$1"
  rm -f block.txt next.txt
}

# Lithuanian prose (ASCII and the 18 letters only, where iconv agrees).
make_input input.txt <<'TEXT'
Ąžuolas augo prie Šiaulių kelio, o už jo tęsėsi laukai ir pievos.
Čia gyveno žmonės, kurie mėgo savo ūkį, knygas ir dainas; jų vaikai ėjo į
mokyklą per laukus - dažnai basi, nes batų užteko tik žiemai.
Įdomu, kad senieji kaimo gyventojai dar prisimena, kaip Nemunu plaukdavo
sielininkai, o vakarais prie ugnies buvo pasakojamos ilgos istorijos.
Šiandien čia stovi nauji namai, bet ąžuolas tebėra ten pat, kur buvo.
TEXT
# Quotes, dashes, the euro and degree signs and accented Latin letters, for
# --all-characters (U+2212 has no place in Windows-1257).
sed 's/−/-/g' <<'TEXT' | make_input whole-1257.txt
„Ąžuolas“ – taip vadinosi kavinė (café) prie Šiaulių kelio; kava kainavo €2,50.
Žiemą buvo −5 °C, vasarą 25 °C; „Naujienos“ rašė apie tai — ir ne kartą.
Müller, Łukasz ir Åsa užsuko į Čiurlionio gatvę; jų ūkis – 12 ha, ąžuolų 40 %.
TEXT
iconv -f CP1257 -t UTF-8 input.txt > expected.txt
iconv -f CP1257 -t UTF-8 whole-1257.txt > whole-utf8.txt
# The prose as a DOS file in 775 (CR LF, a final Ctrl+Z), for --line-endings.
iconv -f CP1257 -t UTF-8 input.txt | sed 's/$/\r/' | iconv -f UTF-8 -t CP775 > dos-775.txt
printf '\x1a' >> dos-775.txt

# The same bytes from every path before anything is timed.
check() { cmp -s "$1" "$2" || { echo "wrong output: $3" >&2; exit 1; }; }
for program in "$cli" ${baseline:+"$baseline"}; do
  "$program" convert -q --from 1257 --to utf-8 input.txt - > out.txt
  check expected.txt out.txt "$program, standard output"
  rm -f out.txt
  for options in "--from 1257" "" "--careful"; do
    # shellcheck disable=SC2086
    "$program" convert -q $options --to utf-8 input.txt out.txt
    check expected.txt out.txt "$program $options, named output"
    rm -f out.txt
  done
  "$program" convert -q -a --from 1257 --to utf-8 whole-1257.txt out.txt
  check whole-utf8.txt out.txt "$program -a"
  "$program" convert -q -a --from utf-8 --to 1257 whole-utf8.txt out.txt
  check whole-1257.txt out.txt "$program -a, back"
  rm -f out.txt
done
# To Unix lines in UTF-8 and back to DOS lines: the original less its mark.
"$cli" convert -q --from 775 --to utf-8 --line-endings lf dos-775.txt unix-utf8.txt
"$cli" convert -q --from utf-8 --to 775 --line-endings crlf unix-utf8.txt out.txt
check <(head -c -1 dos-775.txt) out.txt "$cli --line-endings"
rm -f out.txt

# Rows: name | trelvane-cli's command, with CLI for the program | yardstick |
# preparation before each command: "fresh" removes out.txt and c.txt, "keep"
# makes sure both exist (replacing an output syncs it before the rename).
rows=$(cat <<'ROWS'
named new output | CLI convert -q --from 1257 --to utf-8 input.txt out.txt | dd if=input.txt of=c.txt bs=256K status=none | fresh
standard output into a new file | CLI convert -q --from 1257 --to utf-8 input.txt - > out.txt | dd if=input.txt bs=256K status=none > c.txt | fresh
standard output to /dev/null | CLI convert -q --from 1257 --to utf-8 input.txt - > /dev/null | dd if=input.txt bs=256K status=none > /dev/null | fresh
AVX2: named new output | TRELVANE_KERNEL=avx2 CLI convert -q --from 1257 --to utf-8 input.txt out.txt | dd if=input.txt of=c.txt bs=256K status=none | fresh
AVX2: standard output into a new file | TRELVANE_KERNEL=avx2 CLI convert -q --from 1257 --to utf-8 input.txt - > out.txt | dd if=input.txt bs=256K status=none > c.txt | fresh
AVX2: standard output to /dev/null | TRELVANE_KERNEL=avx2 CLI convert -q --from 1257 --to utf-8 input.txt - > /dev/null | dd if=input.txt bs=256K status=none > /dev/null | fresh
named new output, against cat (a copy inside the kernel) | CLI convert -q --from 1257 --to utf-8 input.txt out.txt | cat input.txt > c.txt | fresh
autodetect (vote), named new output | CLI convert -q --to utf-8 input.txt out.txt | CLI convert -q --from 1257 --to utf-8 input.txt c.txt | fresh
careful autodetect, named new output | CLI convert -q --careful --to utf-8 input.txt out.txt | CLI convert -q --from 1257 --to utf-8 input.txt c.txt | fresh
--all-characters, named new output | CLI convert -q -a --from 1257 --to utf-8 whole-1257.txt out.txt | CLI convert -q --from 1257 --to utf-8 whole-1257.txt c.txt 2>/dev/null | fresh
--all-characters, AVX2 against the best kernel | TRELVANE_KERNEL=avx2 CLI convert -q -a --from 1257 --to utf-8 whole-1257.txt out.txt | CLI convert -q -a --from 1257 --to utf-8 whole-1257.txt c.txt | fresh
--all-characters back, AVX2 against the best kernel | TRELVANE_KERNEL=avx2 CLI convert -q -a --from utf-8 --to 1257 whole-utf8.txt out.txt | CLI convert -q -a --from utf-8 --to 1257 whole-utf8.txt c.txt | fresh
replacing an output (fsync, rename) | CLI convert -q --from 1257 --to utf-8 input.txt out.txt | dd if=expected.txt of=c.txt bs=1M conv=fsync status=none | keep
--line-endings lf, 775 DOS to UTF-8 | CLI convert -q --from 775 --to utf-8 --line-endings lf dos-775.txt out.txt | CLI convert -q --from 775 --to utf-8 dos-775.txt c.txt | fresh
--line-endings crlf, UTF-8 Unix to 775 | CLI convert -q --from utf-8 --to 775 --line-endings crlf unix-utf8.txt out.txt | CLI convert -q --from utf-8 --to 775 unix-utf8.txt c.txt | fresh
iconv, standard output into a new file | CLI convert -q --from 1257 --to utf-8 input.txt - > out.txt | iconv -f CP1257 -t UTF-8 input.txt > c.txt | fresh
iconv -a 1257 to UTF-8, standard output into a new file | CLI convert -q -a --from 1257 --to utf-8 whole-1257.txt - > out.txt | iconv -f CP1257 -t UTF-8 whole-1257.txt > c.txt | fresh
iconv -a UTF-8 to 1257, standard output into a new file | CLI convert -q -a --from utf-8 --to 1257 whole-utf8.txt - > out.txt | iconv -f UTF-8 -t CP1257 whole-utf8.txt > c.txt | fresh
ROWS
)

echo "== ${size_mib} MiB Windows-1257 to UTF-8, warm cache, ${pairs} pairs per row, load: $(cut -d' ' -f1-3 /proc/loadavg)"
ROWS="$rows" CLI="$cli" BASELINE="$baseline" PAIRS="$pairs" python3 - <<'PYTHON'
import os, statistics, subprocess, time

cli, baseline, pairs = os.environ["CLI"], os.environ["BASELINE"], int(os.environ["PAIRS"])

def prepare(kind):
    for name in ("out.txt", "c.txt"):
        if kind == "fresh":
            if os.path.exists(name):
                os.remove(name)
        elif not os.path.exists(name):
            subprocess.run(["cp", "expected.txt", name], check=True)

def timed(command, kind):
    prepare(kind)
    start = time.perf_counter()
    subprocess.run(command, shell=True, check=True)
    return time.perf_counter() - start

header = "| case | trelvane-cli ms | yardstick | ms | ratio |"
rule = "|---|---:|---|---:|---:|"
if baseline:
    header += " baseline ms | baseline ratio | trelvane-cli / baseline |"
    rule += "---:|---:|---:|"
print(header)
print(rule)
for line in os.environ["ROWS"].splitlines():
    name, command, yardstick, kind = (field.strip() for field in line.split("|"))
    a, b = command.replace("CLI", cli), yardstick.replace("CLI", cli)
    # A baseline without --line-endings sits those rows out.
    old = command.replace("CLI", baseline) if baseline and "--line-endings" not in command else None
    times = {"a": [], "b": [], "old": []}
    for _ in range(pairs):
        times["a"].append(timed(a, kind))
        times["b"].append(timed(b, kind))
        if old:
            times["old"].append(timed(old, kind))
    ms = lambda key: statistics.median(times[key]) * 1000
    ratio = lambda x, y: statistics.median(p / q for p, q in zip(times[x], times[y]))
    shown = yardstick.replace("CLI ", "same with ").replace(" status=none", "").replace(" 2>/dev/null", "")
    row = f"| {name} | {ms('a'):.0f} | `{shown}` | {ms('b'):.0f} | {ratio('a', 'b'):.2f}× |"
    if old:
        row += f" {ms('old'):.0f} | {ratio('old', 'b'):.2f}× | {ratio('a', 'old'):.2f}× |"
    elif baseline:
        row += " | | |"
    print(row, flush=True)
PYTHON

echo
echo "== Peak memory (maximum resident set size)"
for options in "--from 1257" "--careful" "-a --from 1257"; do
  rm -f out.txt
  # shellcheck disable=SC2086
  /usr/bin/time -f "%M" -o rss.txt "$cli" convert -q $options --to utf-8 input.txt out.txt
  printf '%8d KiB  trelvane-cli convert %s --to utf-8, named output\n' "$(cat rss.txt)" "$options"
done
/usr/bin/time -f "%M" -o rss.txt iconv -f CP1257 -t UTF-8 -o out.txt input.txt
printf '%8d KiB  iconv\n' "$(cat rss.txt)"
