#!/usr/bin/env bash
# Cross-builds Trelvane for 64-bit Windows with MinGW-w64 into build-windows/:
# trelvane.exe (the window, with Qt for Windows that scripts/build-qt-windows.sh
# builds once and caches), trelvane-cli.exe and the tests, installing the cross
# compiler and Wine first where they are missing. Then packs the portable zip
# and the installer into build-windows/packages/. Afterwards:
#   ctest --test-dir build-windows     runs the tests under Wine
#
# TRELVANE_QT_PREFIX=/path/to/Qt-for-MinGW uses that Qt instead of building
# one; TRELVANE_WINDOWS_APP=OFF builds without the window (no Qt at all).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}

# Wine from Debian: the wine64 loader and the `wine` package's support files.
scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine64 wine libcli11-dev googletest ninja-build \
  wixl msitools locales fonts-wine

# Wine takes its file-name encoding and its user's language from the locale
# variables: a locale missing on the machine turns every non-ASCII name into
# an error. The window's tests run in English and in Lithuanian.
for locale in en_US lt_LT; do
  if ! locale -a 2>/dev/null | grep -qix "$locale.utf-\?8"; then
    if [[ $(id -u) -eq 0 ]]; then
      localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
    else
      echo "warning: no $locale.UTF-8 locale; run as root once to make it" >&2
    fi
  fi
done

app=${TRELVANE_WINDOWS_APP:-ON}
qt_options=()
toolchain=$PWD/cmake/mingw-w64-x86_64.cmake
if [[ "$app" == ON ]]; then
  qt_prefix=${TRELVANE_QT_PREFIX:-$(scripts/build-qt-windows.sh | tail -1)}
  # Qt's toolchain file finds Qt's packages in its prefix and the host's moc,
  # rcc and uic, then hands over to the project's own toolchain file.
  qt_options=(-DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH=/usr
              -DQT_HOST_PATH_CMAKE_DIR="$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/cmake/Qt6HostInfo$')")")
  toolchain=$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" --toolchain "$toolchain" "${qt_options[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DTRELVANE_BUILD_TESTS=ON -DTRELVANE_BUILD_BENCH=OFF \
  -DTRELVANE_BUILD_APP="$app" "${launcher[@]}"
cmake --build "$build" -j "$(nproc)"

# The program once under Wine: a check that it starts, and the build tree's
# Wine prefix made before tests run side by side in it.
cli=$(find "$build" -name trelvane-cli.exe -print -quit)
wine=$(sed -n 's/^TRELVANE_WINE:FILEPATH=//p' "$build/CMakeCache.txt")
if [[ -n "$wine" && "$wine" != *NOTFOUND ]]; then
  WINEPREFIX="$(cd "$build" && pwd)/wine-prefix" WINEDEBUG=-all "$wine" "$cli" --version
fi

# What a Windows user downloads: the portable zip, and the installer made
# from the same folder as CPack staged it (programs and DLLs stripped).
packages=$(cd "$build" && pwd)/packages
rm -rf "$packages"
(cd "$build" && cpack -G ZIP -B "$packages" >/dev/null)
if [[ "$app" == ON ]]; then
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  staged=$(find "$packages/_CPack_Packages" -mindepth 3 -maxdepth 3 -type d -name 'trelvane-*' -print -quit)
  scripts/make-msi.sh "$staged" "$version" "$packages/$(basename "$staged").msi"
fi
rm -rf "$packages/_CPack_Packages"
ls -l "$packages"
echo "Built $cli"
