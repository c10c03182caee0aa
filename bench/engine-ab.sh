#!/bin/bash
# Compares the engine of git revision OLD with that of NEW (default: the
# working tree) in one process: both are compiled into one program under
# their own namespaces, and the two take turns on every input, so that a
# noisy machine slows both alike. "time" is the median over the rounds of
# new/old time per turn: +10% means the new engine takes 10% longer.
# KERNEL limits the run to that kernel. With ENGINE_AB_PROGRAM set, the
# program is only built, to that path (windows-engine.sh builds it with
# another CXX and LDFLAGS, and runs it under Wine).
#   bench/engine-ab.sh OLD [NEW] [ROUNDS] [KERNEL]
set -euo pipefail
old=${1?usage: bench/engine-ab.sh OLD [NEW] [ROUNDS] [KERNEL]}
new=${2:-}
rounds=${3:-30}
kernel=${4:-}
root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cxx=${CXX:-g++}
flags=(-std=c++20 -O3 -DNDEBUG)

export_engine() {  # REV DIR: the engine of REV, or of the working tree without REV
  mkdir -p "$2"
  if [ -n "$1" ]; then
    git -C "$root" archive "$1" engine | tar -x -C "$2"
  else
    cp -r "$root/engine" "$2/"
  fi
}

# The sources and include folders the conversion needs: the codec library
# and the charsets below it. A revision from before the engine was split
# into libraries has one flat engine/src, whose file-system back ends (one
# per platform) are left out.
engine_parts() {  # DIR: sets sources and includes
  sources=()
  includes=()
  if [ -d "$1/engine/codec" ]; then
    local part
    for part in charsets codec; do
      includes+=(-I"$1/engine/$part/include" -I"$1/engine/$part/src")
      while IFS= read -r source; do sources+=("$source"); done \
        < <(find "$1/engine/$part/src" -name '*.cpp' | sort)
    done
  else
    includes=(-I"$1/engine/include" -I"$1/engine/src")
    for source in "$1"/engine/src/*.cpp; do
      case $(basename "$source") in file_system_*) continue ;; esac
      sources+=("$source")
    done
  fi
}

build_side() {  # DIR NAME
  local objects=() sources includes
  engine_parts "$1"
  for source in "${sources[@]}"; do
    local object="$1/objects/${source#"$1"/}"
    object=${object%.cpp}.o
    mkdir -p "$(dirname "$object")"
    "$cxx" "${flags[@]}" -Dtrelvane=trelvane_$2 "${includes[@]}" -c "$source" -o "$object" &
    objects+=("$object")
  done
  "$cxx" "${flags[@]}" -Dtrelvane=trelvane_$2 -DTIME_FN=time_$2 -DCONVERT_FN=convert_$2 \
    "${includes[@]}" -c "$root/bench/ab/runner.cpp" -o "$1/runner.o" &
  wait
  # q, not r: objects of the same name from different target folders all stay.
  "${AR:-ar}" qcs "$work/engine_$2.a" "${objects[@]}"
}

export_engine "$old" "$work/old"
export_engine "$new" "$work/new"
build_side "$work/old" old
build_side "$work/new" new
"$cxx" "${flags[@]}" "$root/bench/ab/main.cpp" "$work/old/runner.o" "$work/new/runner.o" \
  "$work/engine_old.a" "$work/engine_new.a" ${LDFLAGS:-} -o "${ENGINE_AB_PROGRAM:-$work/engine_ab}"
[ -z "${ENGINE_AB_PROGRAM:-}" ] || exit 0
"$work/engine_ab" "$root/bench/data/lithuanian.txt" "$rounds" ${kernel:+"$kernel"}
