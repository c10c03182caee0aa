#!/bin/bash
# Times the engine of revision REV (default: the working tree) as the Linux
# build and as the Windows build (MinGW-w64, run under Wine) of one program,
# the A/B program of engine-ab.sh with that engine on both of its sides. The
# two builds run in turns, TURNS times each, on the same inputs and on every
# kernel (or KERNEL alone); each line keeps the best rate each build reached
# and gives the Windows rate as a share of the Linux one.
#   bench/windows-engine.sh [REV] [TURNS] [KERNEL]
# CORE (default 13) is the one core both run on; WINEPREFIX defaults to a
# fresh prefix in a temporary folder (its first start takes a minute).
set -euo pipefail
rev=${1:-}
turns=${2:-3}
kernel=${3:-}
core=${CORE:-13}
here=$(cd "$(dirname "$0")" && pwd)
root=$(git -C "$here" rev-parse --show-toplevel)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mingw=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || wine=$(command -v wine)
export WINEPREFIX=${WINEPREFIX:-$work/wine-prefix} WINEDEBUG=-all

# Both sides of the A/B program are REV; engine-ab.sh takes "" for the working tree.
ENGINE_AB_PROGRAM=$work/engine_ab "$here/engine-ab.sh" "${rev:-}" "${rev:-}"
CXX=$mingw AR=x86_64-w64-mingw32-ar LDFLAGS=-static ENGINE_AB_PROGRAM=$work/engine_ab.exe \
  "$here/engine-ab.sh" "${rev:-}" "${rev:-}"
cp "$root/bench/data/lithuanian.txt" "$work/sample.txt"
"$wine" wineboot -i >/dev/null 2>&1 || true

# Each run's lines as "case|kernel|best rate of its two sides".
rates() {
  awk 'NR > 1 { name = $1; for (k = 2; k <= NF - 4; ++k) name = name " " $k
                best = $(NF - 2) > $(NF - 1) ? $(NF - 2) : $(NF - 1)
                print name "|" $(NF - 3) "|" best }'
}
for ((turn = 0; turn < turns; ++turn)); do
  taskset -c "$core" "$work/engine_ab" "$work/sample.txt" 5 ${kernel:+"$kernel"} | rates >>"$work/linux"
  (cd "$work" && taskset -c "$core" "$wine" engine_ab.exe sample.txt 5 ${kernel:+"$kernel"}) |
    tr -d '\r' | rates >>"$work/windows"
done

awk -F'|' '
  FNR == 1 { side++ }
  { key = $1 "|" $2; if (!(key in seen)) { seen[key] = 1; order[n++] = key }
    if ($3 > best[side, key]) best[side, key] = $3 }
  END { printf "%-28s %-9s %9s %9s %8s\n", "case", "kernel", "Linux", "Windows", "Windows"
        for (k = 0; k < n; ++k) { split(order[k], part, "|")
          printf "%-28s %-9s %9.0f %9.0f %7.0f%%\n", part[1], part[2], best[1, order[k]],
                 best[2, order[k]], 100 * best[2, order[k]] / best[1, order[k]] } }' \
  "$work/linux" "$work/windows"
