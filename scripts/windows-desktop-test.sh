#!/usr/bin/env bash
# The Windows package as a person uses it, under Wine and a virtual X server:
#   scripts/windows-desktop-test.sh PACKAGE.msi [SCREENSHOT_FOLDER]
# installs the package silently into a fresh Wine prefix; starts the installed
# trelvane.exe; converts a Windows-1257 file with a Lithuanian name in a
# Lithuanian-named folder through the window with the keyboard (the names
# pasted from the clipboard), first in English, then in Lithuanian; compares
# the bytes with what the installed trelvane-cli.exe makes of the same file;
# closes the window with Alt+F4 and finds the settings file in
# %LOCALAPPDATA%\Mirolta\Trelvane; installs a newer version over it, which
# keeps a Trelvane.ini beside trelvane.exe; then uninstalls silently and finds
# none of the package's files, shortcuts or registry entries left. With a
# SCREENSHOT_FOLDER it leaves a picture of the window in each language there.
set -euo pipefail
cd "$(dirname "$0")/.."
msi=$(realpath "$1")
screenshots=${2:+$(realpath -m "$2")}
scripts/install-deps.sh wine64 wine fonts-wine msitools wixl xvfb xauth xdotool xclip imagemagick

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "windows-desktop-test: $*" >&2; exit 1; }

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8
unset QT_QPA_PLATFORM LANGUAGE

display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.2; done

wineboot -i >/dev/null 2>&1
wineserver -w
# Windows associates .txt files with Notepad; a fresh Wine prefix has
# Notepad's command (txtfile) but not the extension's key. Wine looks for a
# file type's program only in the user's key once that exists (the package's
# "Open with" entry makes it), so the user's key names it too.
for root in HKLM HKCU; do
  wine reg add "$root\Software\Classes\.txt" /ve /d txtfile /f >/dev/null 2>&1
done
user=$(wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
profile=$WINEPREFIX/drive_c/users/$user
programs=$profile/AppData/Local/Programs/Trelvane
shortcut="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Trelvane.lnk"
settings=$profile/AppData/Local/Mirolta/Trelvane/Trelvane.ini

# The user's registry as Wine saved it (user.reg, once the Wine server has
# ended): no wine process for each question.
# registry_has 'HKCU\Key' [value name]
registry_has() {
  wineserver -w
  local key=${1#HKCU\\} value=${2:-}
  key=${key//\\/\\\\}
  KEY=$key VALUE=$value awk 'BEGIN { key = ENVIRON["KEY"]; value = ENVIRON["VALUE"] }
    /^\[/ { head = tolower(substr($0, 2)); k = tolower(key)
            inside = (index(head, k "]") == 1 || index(head, k "\\\\") == 1)
            if (inside && value == "") found = 1 }
    inside && value != "" && index($0, "\"" value "\"=") == 1 { found = 1 }
    END { exit found ? 0 : 1 }' "$WINEPREFIX/user.reg"
}
open_with_keys=(
  'HKCU\Software\Classes\Applications\trelvane.exe'
  'HKCU\Software\Classes\Mirolta.Trelvane.txt'
  'HKCU\Software\Mirolta\Trelvane'
)

# Install, as an administrator deploys it: silently, for this user.
wine msiexec /i "$(winepath -w "$msi")" /qn
wineserver -w
[[ -f "$programs/trelvane.exe" && -f "$programs/trelvane-cli.exe" ]] || fail "not installed into $programs"
[[ -f "$shortcut" ]] || fail "no Start menu entry"
for key in "${open_with_keys[@]}"; do registry_has "$key" || fail "no registry key $key"; done
registry_has 'HKCU\Software\Classes\.txt\OpenWithProgids' Mirolta.Trelvane.txt ||
  fail "no \"Open with\" entry for .txt"

# "Šiaulių laiškai\Žemaitė – ąžuolas.txt", a Windows-1257 text.
folder="$profile/Šiaulių laiškai"
mkdir -p "$folder"
printf '\xDEemait\xEB ra\xF0\xEB apie \xE0\xFEuol\xE0, \xF0ilus ir \xFEmones: \xC0\xC8\xC6\xCB\xC1\xD0\xD8\xDB\xDE.\r\n' \
  > "$folder/Žemaitė – ąžuolas.txt"
input_windows=$(winepath -w "$folder/Žemaitė – ąžuolas.txt")

paste_into() {  # field mnemonic, text
  printf '%s' "$2" | xclip -selection clipboard
  xdotool key --clearmodifiers "alt+$1" ctrl+a ctrl+v
  sleep 0.5
}

# One conversion through the window. Arguments: language tag, locale, the
# Alt keys of "Input filename", "Output filename", "Output file charset", and
# optionally that of "Open output file after conversion": then the output
# must open in the program Windows associates with .txt files (Notepad).
convert_through_window() {
  local tag=$1 locale=$2 input_key=$3 output_key=$4 charset_key=$5 open_key=${6:-}
  local output="$folder/išvestis-$tag.txt"
  rm -f "$output"
  LC_ALL=$locale LANG=$locale wine "$programs/trelvane.exe" &
  local pid=$!
  local window
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Trelvane' | head -1) || fail "no window ($tag)"
  xdotool windowfocus --sync "$window"
  sleep 2
  paste_into "$input_key" "$input_windows"
  paste_into "$output_key" "$(winepath -w "$output")"
  # Output charset: from UTF-8 with BOM (the default) one down to UTF-8.
  xdotool key --clearmodifiers "alt+$charset_key" Down
  sleep 0.5
  if [[ -n "$open_key" ]]; then
    xdotool key --clearmodifiers "alt+$open_key"
    sleep 1
  fi
  # Enter in a file name converts.
  xdotool key --clearmodifiers "alt+$output_key" Return
  for _ in $(seq 60); do [[ -s "$output" ]] && break; sleep 0.5; done
  [[ -s "$output" ]] || fail "the window wrote no output ($tag)"
  if [[ -n "$open_key" ]]; then
    local viewer
    viewer=$(timeout 30 xdotool search --sync --name "išvestis-$tag" | head -1) || {
      for id in $(xdotool search --name . 2>/dev/null); do xdotool getwindowname "$id"; done >&2
      fail "the output did not open in the program for .txt files ($tag)"
    }
    # Closed as Windows closes a window (WM_CLOSE); the focus goes back.
    wine taskkill /im notepad.exe >/dev/null 2>&1 || true
    for _ in $(seq 20); do xdotool search --name "išvestis-$tag" >/dev/null 2>&1 || break; sleep 0.5; done
    ! xdotool search --name "išvestis-$tag" >/dev/null 2>&1 || fail "Notepad did not close"
    xdotool windowfocus --sync "$window"
    sleep 1
    echo "windows-desktop-test: the output opened in the program for .txt files ($tag)"
  fi
  if [[ -n "$screenshots" ]]; then
    sleep 1
    mkdir -p "$screenshots"
    import -window root -crop "$(xdotool getwindowgeometry --shell "$window" |
      awk -F= '/WIDTH/{w=$2}/HEIGHT/{h=$2}/^X/{x=$2}/^Y/{y=$2}END{print w"x"h"+"x"+"y}')" \
      "$screenshots/screenshot-windows-$tag.png"
  fi
  # Alt+F4 as a person closes it; should the key have gone to no window (the
  # focus after Notepad closed), the window is focused and asked again, and
  # last closed as Windows closes a window (WM_CLOSE), which saves alike.
  local attempt
  for attempt in key key close; do
    if [[ "$attempt" == key ]]; then
      xdotool windowfocus --sync "$window" 2>/dev/null || true
      xdotool key --clearmodifiers alt+F4
    else
      echo "windows-desktop-test: Alt+F4 reached no window; closing with WM_CLOSE ($tag)"
      wine taskkill /im trelvane.exe >/dev/null 2>&1 || true
    fi
    for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
    kill -0 "$pid" 2>/dev/null || break
  done
  ! kill -0 "$pid" 2>/dev/null || fail "the window did not close ($tag)"
  wine "$programs/trelvane-cli.exe" convert --from 1257 --to utf-8 "$input_windows" \
    "$(winepath -w "$folder/cli-$tag.txt")" >/dev/null
  cmp "$output" "$folder/cli-$tag.txt" || fail "the window's bytes differ from trelvane-cli's ($tag)"
  [[ -f "$settings" ]] || fail "no settings file at %LOCALAPPDATA%\\Mirolta\\Trelvane\\Trelvane.ini ($tag)"
  grep -q '^output_charset_select=7' "$settings" || fail "the settings file lacks the chosen charset ($tag)"
  [[ -z "$open_key" ]] || grep -q '^open_file_after_conversion_select=1' "$settings" ||
    fail "the settings file lacks \"Open output file after conversion\" ($tag)"
  rm -f "$settings"
  echo "windows-desktop-test: converted through the window in $tag, same bytes as trelvane-cli"
}
convert_through_window en en_US.UTF-8 i u r a
convert_through_window lt lt_LT.UTF-8 f v u

# A newer version over this one: the same files made into a package with a
# higher version. It replaces the installed one in place (one entry under
# Apps) and leaves a Trelvane.ini the user put beside trelvane.exe alone.
mkdir -p "$work/newer"
(cd "$work/newer" && msiextract "$msi" >/dev/null)
version=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductVersion" { print $2 }')
newer_version=${version%.*}.$((${version##*.} + 1))
scripts/make-msi.sh "$work/newer/Programs/Trelvane" "$newer_version" "$work/newer.msi"
printf '[Trelvane]\r\nfile_extensions=txt\r\n' > "$programs/Trelvane.ini"
wine msiexec /i "$(winepath -w "$work/newer.msi")" /qn
wineserver -w
[[ -f "$programs/trelvane.exe" ]] || fail "the newer version is not installed"
grep -q '^file_extensions=txt' "$programs/Trelvane.ini" || fail "the upgrade lost the Trelvane.ini beside trelvane.exe"
products=$(wine uninstaller --list 2>/dev/null | grep -c 'Trelvane' || true)
[[ "$products" == 1 ]] || fail "$products Trelvane entries under Apps after the upgrade, not 1"
echo "windows-desktop-test: $version replaced in place by $newer_version, Trelvane.ini kept"
rm "$programs/Trelvane.ini"  # the user's own file, which no uninstall removes
msi=$work/newer.msi

# Uninstall silently: nothing of the package is left.
wine msiexec /x "$(winepath -w "$msi")" /qn
wineserver -w
[[ ! -e "$programs" ]] || fail "left behind: $(find "$programs" | head -5)"
[[ ! -e "$shortcut" ]] || fail "the Start menu entry is left"
for key in "${open_with_keys[@]}"; do ! registry_has "$key" || fail "registry key left: $key"; done
! registry_has 'HKCU\Software\Classes\.txt\OpenWithProgids' Mirolta.Trelvane.txt ||
  fail "the \"Open with\" entry is left"
echo "windows-desktop-test: installed, used in English and Lithuanian, uninstalled: passed"
