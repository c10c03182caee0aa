#!/usr/bin/env bash
# Builds Trelvane and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTRELVANE_BUILD_TESTS=OFF -DTRELVANE_BUILD_BENCH=OFF
cmake --build build -j "$(nproc)" --target trelvane
exec build/app/trelvane "$@"
