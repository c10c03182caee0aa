#!/usr/bin/env bash
# Builds Qt for 64-bit Windows with MinGW-w64 from Debian's qt6-base source
# package, the same version as the installed qt6-base-dev, and installs it into
# a cache outside the clone:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/trelvane/qt-<version>-mingw-w64-<hash>
# where <hash> covers the source version, the compiler and the options below,
# so a change to any of them builds anew and an unchanged one is reused.
# Prints that folder (the Qt prefix) on its last line of standard output.
#
# Only what the window uses: Core, Gui, Widgets and Test as DLLs; the windows,
# offscreen and minimal platform plugins; the Windows styles. Debian's own
# moc, rcc and uic (/usr) serve as host tools.
#
# TRELVANE_QT_CACHE overrides the cache folder. apt fetches the source from
# the Debian archives that the machine's apt already uses, through a sources
# list and list folder of this script's own, so the machine's apt
# configuration stays as it is; apt checks the archive's signature and every
# file's checksum. The licences and a note of the exact source go into
# <cache>/licenses for the packages to ship.
set -euo pipefail
cd "$(dirname "$0")/.."
project_dir=$PWD

triplet=x86_64-w64-mingw32
source_package=qt6-base
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
upstream=${version%%+*}

# Each line is one CMake option; the list is part of the cache key.
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++
  -DFEATURE_network=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_opengl=OFF
  -DFEATURE_dynamicgl=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_direct2d=OFF
  -DFEATURE_directwrite3=OFF
  # wintab.h is not in Debian's tarball.
  -DFEATURE_tabletevent=OFF
  -DFEATURE_jpeg=OFF
  -DFEATURE_gif=OFF
  -DFEATURE_icu=OFF
  -DFEATURE_glib=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_doubleconversion=OFF
)

compiler_version=$(${triplet}-g++-posix --version | head -1)
key=$(printf '%s\n' "$source_package $version" "$compiler_version" "${options[@]}" | sha256sum | cut -c1-12)
cache_root=${TRELVANE_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/trelvane}
prefix=$cache_root/qt-$upstream-mingw-w64-$key

work=$cache_root/work-$key

# Fetches the source into $work/src/qtbase.
fetch_source() {
  rm -rf "$work"
  mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts" "$work/src"
  # The Debian archives the machine's own apt entries name, as deb-src.
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  apt-cache policy | awk -v keyring="$keyring" '
    /^ *[0-9]+ [a-z]+:\/\/.* Packages$/ { split($3, part, "/"); uri = $2; suite = part[1]; getline
                                          if ($0 ~ /o=Debian,/) print "deb-src [signed-by=" keyring "] " uri " " suite " main" }' |
    sort -u > "$work/apt/sources.list"
  [[ -s "$work/apt/sources.list" ]] || { echo "build-qt-windows: apt names no Debian archive" >&2; exit 1; }
  local apt_options=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o "Dir::Etc::SourceParts=$work/apt/parts"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
    -o "Dir::Cache::pkgcache="
    -o "Dir::Cache::srcpkgcache="
    -o "APT::Sandbox::User=root"
  )
  [[ $(id -u) -eq 0 ]] || apt_options+=(-o "Debug::NoLocking=1")
  apt-get "${apt_options[@]}" update -qq >&2
  (cd "$work/src" && apt-get "${apt_options[@]}" source -qq --download-only "$source_package=$version" >&2)
  # dpkg-source checks the files against the .dsc and applies Debian's
  # patches: the result is exactly the source the Debian package is built from.
  (cd "$work/src" && dpkg-source -x ./*.dsc qtbase >&2)
}

# Qt's licence, Debian's list of every part of the source with its licence,
# and which source this is, for whoever ships these DLLs (LGPL-3.0).
install_licences() {
  local source=$work/src/qtbase target=$prefix/licenses
  mkdir -p "$target"
  cp "$source/LICENSES/LGPL-3.0-only.txt" "$source/LICENSES/GPL-3.0-only.txt" "$target/"
  cp "$source/debian/copyright" "$target/copyright.txt"
  {
    echo "Qt $upstream for Windows: Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll and the plugins"
    echo "(platforms, styles) were built without change from Debian's source package"
    echo "$source_package, version $version, as Debian publishes it (Debian's patches"
    echo "applied). Get that exact source on Debian with:"
    echo
    echo "    apt-get source $source_package=$version"
    echo
    echo "Compiler: $compiler_version"
    echo "Configured with CMake options:"
    printf '    %s\n' "${options[@]}"
    echo
    echo "The licence: GNU Lesser General Public License version 3 (LGPL-3.0-only.txt,"
    echo "which adds to GPL-3.0-only.txt); copyright.txt lists each part and its licence."
  } > "$target/SOURCE.txt"
}

if [[ -f "$prefix/.complete" ]]; then
  # A cache made before the licences were kept beside it gets them now.
  if [[ ! -f "$prefix/licenses/SOURCE.txt" ]]; then
    fetch_source
    install_licences
    rm -rf "$work"
  fi
  echo "Qt for Windows: $prefix (cached)" >&2
  echo "$prefix"
  exit 0
fi

start=$SECONDS
fetch_source

host_cmake_dir=$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/cmake/Qt6HostInfo$')")
cmake -G Ninja -S "$work/src/qtbase" -B "$work/build" \
  -DCMAKE_TOOLCHAIN_FILE="$project_dir/cmake/mingw-w64-x86_64-compilers.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
  "${options[@]}" >&2
configured=$SECONDS
cmake --build "$work/build" -j "$(nproc)" >&2
cmake --install "$work/build" >&2
install_licences
echo "$source_package $version; configure $((configured - start)) s, total $((SECONDS - start)) s" \
  > "$prefix/.complete"
rm -rf "$work"
echo "Qt for Windows built in $((SECONDS - start)) s: $prefix" >&2
echo "$prefix"
