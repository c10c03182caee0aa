#!/usr/bin/env bash
# Cross-builds trelvane-cli.exe and the Qt-free tests for 64-bit Windows with
# MinGW-w64 into build-windows/, installing the cross compiler and Wine first
# where they are missing. Then:
#   ctest --test-dir build-windows     runs the tests under Wine
#   cd build-windows && cpack -G ZIP    makes trelvane-<version>-windows-x86_64.zip
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}

# Wine from Debian: the wine64 loader and the `wine` package's support files.
scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine64 wine libcli11-dev googletest

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" --toolchain "$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTRELVANE_BUILD_TESTS=ON -DTRELVANE_BUILD_BENCH=OFF \
  -DTRELVANE_BUILD_APP=OFF "${launcher[@]}"
cmake --build "$build" -j "$(nproc)"

# The program once under Wine: a check that it starts, and the build tree's
# Wine prefix made before tests run side by side in it.
cli=$(find "$build" -name trelvane-cli.exe -print -quit)
wine=$(sed -n 's/^TRELVANE_WINE:FILEPATH=//p' "$build/CMakeCache.txt")
if [[ -n "$wine" && "$wine" != *NOTFOUND ]]; then
  WINEPREFIX="$(cd "$build" && pwd)/wine-prefix" WINEDEBUG=-all "$wine" "$cli" --version
fi
echo "Built $cli"
