#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# (in build-asan, or $TRELVANE_ASAN_BUILD) and runs every test under them.
# The first report of either sanitizer fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${TRELVANE_ASAN_BUILD:-build-asan}
jobs=${JOBS:-$(nproc)}

# gcc by default: its UBSan also knows which C library arguments must not be
# null, and the fuzz targets already run under clang's sanitizers, so both
# compilers' checks are used. CXX=clang++ works as well.
CXX=${CXX:-g++}
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
line_tables() { [[ "$CXX" == *clang* ]] && echo "-gline-tables-only" || echo "-g1"; }

# -O1: fast enough for the big-file tests, and no assertion is compiled out.
# Line tables are all a report needs, and they build much faster than -g.
cmake -S . -B "$build" \
  -DCMAKE_CXX_COMPILER="$CXX" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 $(line_tables)" \
  -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
  -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" \
  -DTRELVANE_BUILD_TESTS=ON -DTRELVANE_BUILD_APP=ON -DTRELVANE_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs"

# Some fault tests preload a library into trelvane-cli; with gcc's shared
# runtime that is only allowed when the link order is not checked.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1:verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# fontconfig's caches live until exit by design; nothing of ours is suppressed.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" --timeout 900
