#!/usr/bin/env bash
# Renders the real window, as it opens without a settings file, under a
# virtual X server at 96 dpi: docs/screenshot.png shows the "Single file"
# tab, docs/screenshot-batch.png and docs/screenshot-about.png the other two,
# docs/screenshot-converted.png the "Single file" tab after a conversion,
# docs/screenshot-lossy.png after one that lost characters and
# docs/screenshot-batch-lossy.png the "Batch convert" tab after such a run.
# The same in Lithuanian (docs/screenshot-lt*.png), and both languages with
# a 13 point font (docs/screenshot-13pt*.png, docs/screenshot-lt-13pt*.png).
# Then docs/screenshot-cli.png: an xterm in which trelvane-cli converts such
# a file, plainly, with --strict and with --all-characters.
# TRELVANE_BUILD_DIR chooses the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh xvfb xauth xterm imagemagick
build="${TRELVANE_BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRELVANE_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j 2 --target trelvane_screenshot trelvane-cli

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
  cp "$work/lossy.png" "docs/$prefix-lossy.png"
  cp "$work/batch-lossy.png" "docs/$prefix-batch-lossy.png"
  echo "Wrote docs/$prefix.png, docs/$prefix-batch.png, docs/$prefix-about.png, docs/$prefix-converted.png," \
    "docs/$prefix-lossy.png, docs/$prefix-batch-lossy.png"
}

render screenshot C.UTF-8
render screenshot-lt lt_LT.UTF-8
render screenshot-13pt C.UTF-8 13
render screenshot-lt-13pt lt_LT.UTF-8 13

# The command-line tool in a terminal: each command is shown after a prompt
# and then run, and the picture is taken of the xterm window once the last
# one has ended.
cli="$work/cli"
mkdir -p "$cli/demo"
programs="$(cd "$build/cli" && pwd)"
printf '\xE2\x80\x9E\xC4\x84\xC5\xBEuolyno\xE2\x80\x9C kavin\xC4\x97: juoda kava \xE2\x80\x93 3,50 \xE2\x82\xAC,\n'\
'caf\xC3\xA9 au lait \xE2\x80\x93 4,20 \xE2\x82\xAC.\n' >"$cli/demo/kainos.txt"
cat >"$cli/session.sh" <<'SESSION'
cd "$(dirname "$0")/demo"
status=0
show() { printf '$ %s\n' "$*"; eval "$*"; status=$?; }
exit_code() { printf '$ echo $?\n%s\n' "$status"; }
show cat kainos.txt
show trelvane-cli convert --from utf-8 --to 1257 kainos.txt kainos-1257.txt
show trelvane-cli convert --strict --from utf-8 --to 1257 kainos.txt kainos-strict.txt
exit_code
show trelvane-cli convert --strict --all-characters --from utf-8 --to 775 kainos.txt kainos-775.txt
exit_code
show trelvane-cli convert --strict --all-characters --from utf-8 --to 1257 kainos.txt kainos-all.txt
exit_code
show ls
printf '$ '
echo "$WINDOWID" >../window
sleep 60
SESSION
env -u LANGUAGE LC_ALL=C.UTF-8 HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_RUNTIME_DIR="$work/runtime" PATH="$programs:$PATH" CLI="$cli" OUT="$PWD/docs/screenshot-cli.png" \
  xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" bash -c '
    xterm -geometry 100x24+0+0 -bw 0 -b 8 -fa "DejaVu Sans Mono" -fs 11 -bg white -fg black -xrm "XTerm*cursorBlink: false" \
      -e bash "$CLI/session.sh" &
    terminal=$!
    for _ in $(seq 100); do [[ -s "$CLI/window" ]] && break; sleep 0.1; done
    [[ -s "$CLI/window" ]] || { kill "$terminal"; echo "the terminal did not start" >&2; exit 1; }
    sleep 0.5
    import -window "$(cat "$CLI/window")" "$OUT"
    kill "$terminal"'
echo "Wrote docs/screenshot-cli.png"
