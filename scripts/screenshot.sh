#!/usr/bin/env bash
# Renders the real window, as it opens without a settings file, under a
# virtual X server at 96 dpi: docs/screenshot.png shows the "Single file"
# tab, docs/screenshot-batch.png and docs/screenshot-about.png the other two,
# docs/screenshot-converted.png the "Single file" tab after a conversion.
# The same in Lithuanian (docs/screenshot-lt*.png), and both languages with
# a 13 point font (docs/screenshot-13pt*.png, docs/screenshot-lt-13pt*.png).
# TRELVANE_BUILD_DIR chooses the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh xvfb xauth
build="${TRELVANE_BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRELVANE_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j 2 --target trelvane_screenshot

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime" docs
chmod 700 "$work/runtime"

# render <file name prefix> <locale> [font point size]
render() {
  local prefix="$1" locale="$2"
  shift 2
  rm -f "$work"/*.png
  # A home of its own: the picture shows the defaults, and no user settings
  # are read or written.
  env -u QT_QPA_PLATFORM -u LANGUAGE LC_ALL="$locale" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_RUNTIME_DIR="$work/runtime" \
    xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" "$build/tests/app/trelvane_screenshot" "$work" "$@"
  cp "$work/single.png" "docs/$prefix.png"
  cp "$work/batch.png" "docs/$prefix-batch.png"
  cp "$work/about.png" "docs/$prefix-about.png"
  cp "$work/converted.png" "docs/$prefix-converted.png"
  echo "Wrote docs/$prefix.png, docs/$prefix-batch.png, docs/$prefix-about.png, docs/$prefix-converted.png"
}

render screenshot C.UTF-8
render screenshot-lt lt_LT.UTF-8
render screenshot-13pt C.UTF-8 13
render screenshot-lt-13pt lt_LT.UTF-8 13
