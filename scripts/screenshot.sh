#!/usr/bin/env bash
# Renders the real window, as it opens without a settings file, under a
# virtual X server: docs/screenshot.png shows the "Single file" tab,
# docs/screenshot-batch.png and docs/screenshot-about.png the other two,
# docs/screenshot-converted.png the "Single file" tab after a conversion.
# TRELVANE_BUILD_DIR chooses the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh xvfb xauth
build="${TRELVANE_BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRELVANE_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j 2 --target trelvane_screenshot

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
# A home of its own: the picture shows the defaults, and no user settings
# are read or written.
env -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" \
  xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" "$build/tests/app/trelvane_screenshot" "$work"

mkdir -p docs
cp "$work/single.png" docs/screenshot.png
cp "$work/batch.png" docs/screenshot-batch.png
cp "$work/about.png" docs/screenshot-about.png
cp "$work/converted.png" docs/screenshot-converted.png
echo "Wrote docs/screenshot.png, docs/screenshot-batch.png, docs/screenshot-about.png, docs/screenshot-converted.png"
