#!/usr/bin/env bash
# Files per second of `trelvane-cli batch` (one job and two) beside a
# `find ... -exec iconv` loop, converting the same tree from Windows-1257 to
# UTF-8: FILES files of FILE_KIB KiB in FOLDERS folders, warm cache, each
# run into an output tree that does not exist yet.
#
#   bench/batch-compare.sh [path/to/trelvane-cli]
#
# FILES (default 10000), FOLDERS (default 100), FILE_KIB (default 4) and
# RUNS (default 5) change the defaults. Needs hyperfine, iconv and jq.
set -euo pipefail

cli=${1:-${TRELVANE_CLI:-build/cli/trelvane-cli}}
files=${FILES:-10000}
folders=${FOLDERS:-100}
file_kib=${FILE_KIB:-4}
runs=${RUNS:-5}
[[ -x "$cli" ]] || { echo "trelvane-cli not found at $cli (pass its path)" >&2; exit 2; }
cli=$(realpath "$cli")
for tool in hyperfine iconv jq; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/trelvane-batch-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Lithuanian prose (ASCII and the 18 letters only, where both programs agree).
cat > sample.txt <<'TEXT'
Ąžuolas augo prie Šiaulių kelio, o už jo tęsėsi laukai ir pievos.
Čia gyveno žmonės, kurie mėgo savo ūkį, knygas ir dainas; jų vaikai ėjo į
mokyklą per laukus - dažnai basi, nes batų užteko tik žiemai.
TEXT
iconv -f UTF-8 -t CP1257 sample.txt > block.txt
while (( $(stat -c %s block.txt) < file_kib * 1024 )); do
  cat block.txt block.txt > next.txt && mv next.txt block.txt
done
head -c $((file_kib * 1024)) block.txt > one.txt
rm -f block.txt next.txt sample.txt

echo "== building $files files of $file_kib KiB in $folders folders"
for ((d = 0; d < folders; ++d)); do mkdir -p "in/d$d"; done
for ((i = 0; i < files; ++i)); do cp one.txt "in/d$((i % folders))/f$i.txt"; done
cat in/*/* > /dev/null  # warm the cache

# Same trees from everybody before anything is timed.
loop='find in -type d -printf "%P\n" | (cd out && xargs -r mkdir -p) &&
  find in -type f -name "*.txt" -exec sh -c '"'"'for f; do iconv -f CP1257 -t UTF-8 "$f" > "out/${f#in/}"; done'"'"' sh {} +'
mkdir out && sh -c "$loop" && mv out expected
"$cli" batch --from 1257 --to utf-8 --extensions txt --recursive in out 2> /dev/null
diff -r expected out > /dev/null || { echo "trelvane-cli and iconv disagree" >&2; exit 1; }
rm -rf out
"$cli" batch --from 1257 --to utf-8 --extensions txt --recursive --jobs 2 in out 2> /dev/null
diff -r expected out > /dev/null || { echo "two jobs differ from iconv" >&2; exit 1; }
rm -rf out expected

names=(
  "trelvane-cli batch, 1 job"
  "trelvane-cli batch, 2 jobs"
  "trelvane-cli batch, 1 job, autodetect"
  "find -exec sh loop, one iconv per file"
)
commands=(
  "$cli batch --from 1257 --to utf-8 --extensions txt --recursive in out 2> /dev/null"
  "$cli batch --from 1257 --to utf-8 --extensions txt --recursive --jobs 2 in out 2> /dev/null"
  "$cli batch --to utf-8 --extensions txt --recursive in out 2> /dev/null"
  "mkdir out && $loop"
)
hyperfine_arguments=(--warmup 1 --runs "$runs" --prepare "rm -rf out" --export-json times.json)
for i in "${!commands[@]}"; do
  hyperfine_arguments+=(--command-name "${names[$i]}" "${commands[$i]}")
done
echo "== $files files of $file_kib KiB, Windows-1257 to UTF-8, warm cache, $runs runs each"
hyperfine "${hyperfine_arguments[@]}"

echo
echo "== files per second (mean time; best run in brackets)"
jq -r --argjson files "$files" \
  '.results[] | "\($files / .mean | floor | tostring | (" " * (8 - length)) + .)  (\($files / .min | floor))  \(.command)"' \
  times.json
echo "($(nproc) processors)"
