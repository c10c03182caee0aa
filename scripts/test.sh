#!/usr/bin/env bash
# Builds Trelvane and runs every test: the Release build, then the whole
# project again under AddressSanitizer and UndefinedBehaviorSanitizer, then
# each fuzz target for a short while (FUZZ_SECONDS, default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600
scripts/sanitize.sh
scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
