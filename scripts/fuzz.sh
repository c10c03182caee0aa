#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, in build-fuzz) and runs each
# for SECONDS (first argument, default 30) from its seed corpus in
# fuzz/corpus/. New inputs collect in build-fuzz/corpus/, findings in
# build-fuzz/findings/. Exits non-zero when any target found something.
#   scripts/fuzz.sh            every target, 30 s each
#   scripts/fuzz.sh 600 convert detect
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(convert lossless whole_code_page detect settings extension_mask output_naming)
build=${TRELVANE_FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-$(nproc)}

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only"
cmake --build "$build" -j "$jobs" --target "${targets[@]/%/_fuzzer}"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings"
  mkdir -p "$corpus" "$findings"
  options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$findings/$target-")
  [[ -f "fuzz/$target.dict" ]] && options+=(-dict="fuzz/$target.dict")
  echo "== $target: $seconds s"
  # The first folder takes the new inputs; the seeds stay as they are.
  if ! "$build/${target}_fuzzer" "${options[@]}" "$corpus" "fuzz/corpus/$target" \
       > "$build/$target.log" 2>&1; then
    failed+=("$target")
    tail -n 60 "$build/$target.log"
    echo "== $target FOUND SOMETHING: input and log in $findings/ and $build/$target.log"
  else
    grep -E '^(stat::number_of_executed_units|stat::new_units_added)' "$build/$target.log" || true
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "Fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "Fuzzing found nothing in ${#targets[@]} targets."
