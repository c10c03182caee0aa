#!/usr/bin/env bash
# Checks that every C++ file is laid out as .clang-format says, then builds
# Trelvane and runs every test: the Release build, its Debian package
# installed into a scratch folder, then the whole project again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for
# a short while (FUZZ_SECONDS, default 30), then the Windows build (Qt for
# Windows built once and cached: scripts/build-qt-windows.sh) with its tests
# under Wine, and its installer installed, used and uninstalled under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
# Every part on, whatever an earlier configure of build/ (scripts/run.sh)
# left in its cache; ctest fails when it finds no test at all.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release \
  -DTRELVANE_BUILD_TESTS=ON -DTRELVANE_BUILD_BENCH=ON -DTRELVANE_BUILD_APP=ON
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure --no-tests=error -j "$(nproc)" --timeout 600
scripts/package-test.sh build
scripts/sanitize.sh
scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
scripts/build-windows.sh
# Wine on a loaded machine now and then fails to start a test's child
# process (CreateProcessW, seen once in cli_tests): a test executable that
# fails runs once more, and fails the run only if it fails again.
ctest --test-dir build-windows --output-on-failure --no-tests=error -j "$(nproc)" --timeout 600 \
  --repeat until-pass:2
# The same holds for driving Wine's windows with keys: a run that fails is
# made once more, in a fresh prefix, and fails the test only if it fails again.
msi=(build-windows/packages/trelvane-*-windows-x86_64.msi)
scripts/windows-desktop-test.sh "${msi[0]}" || {
  echo "windows-desktop-test failed; once more" >&2
  scripts/windows-desktop-test.sh "${msi[0]}"
}
