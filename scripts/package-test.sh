#!/usr/bin/env bash
# Makes the Debian package from a build folder (default build/), lists it,
# unpacks it into a scratch root and converts a file with the trelvane-cli
# found there; checks that the window, the manual pages, the completion,
# the desktop entry, the icon, the metainfo, the copyright file and the
# changelog are in it and that its dependencies name the libraries the
# programs link; runs lintian on it and fails on any error it reports.
set -euo pipefail
build=$(realpath "${1:-build}")
root=$(mktemp -d "${TMPDIR:-/tmp}/trelvane-package.XXXXXX")
trap 'rm -rf "$root"' EXIT

(cd "$build" && cpack -G DEB -B "$root/out" >/dev/null)
deb=$(ls "$root"/out/trelvane_*.deb)
echo "== $(basename "$deb")"
dpkg-deb --info "$deb" | sed -n 's/^ *\(Package\|Version\|Depends\|Architecture\):/&/p'
dpkg-deb --contents "$deb" | awk '{ print $NF }' > "$root/contents.txt"
cat "$root/contents.txt"

failures=0
for file in ./usr/bin/trelvane ./usr/bin/trelvane-cli \
            ./usr/share/man/man1/trelvane.1.gz ./usr/share/man/man1/trelvane-cli.1.gz \
            ./usr/share/bash-completion/completions/trelvane-cli \
            ./usr/share/applications/com.example.mirolta.trelvane.desktop \
            ./usr/share/icons/hicolor/scalable/apps/trelvane.svg \
            ./usr/share/icons/hicolor/48x48/apps/trelvane.png \
            ./usr/share/metainfo/com.example.mirolta.trelvane.metainfo.xml \
            ./usr/share/doc/trelvane/copyright ./usr/share/doc/trelvane/changelog.gz; do
  grep -qxF "$file" "$root/contents.txt" || { echo "missing from the package: $file"; failures=$((failures + 1)); }
done
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libstdc++6 libqt6widgets6 qt6-qpa-plugins; do
  [[ $depends == *"$library"* ]] || { echo "Depends names no $library: $depends"; failures=$((failures + 1)); }
done
recommends=$(dpkg-deb --field "$deb" Recommends)
[[ $recommends == *qt6-translations-l10n* ]] ||
  { echo "Recommends names no qt6-translations-l10n: $recommends"; failures=$((failures + 1)); }

dpkg -x "$deb" "$root/root"
# The changelog's latest entry is this version: a new version needs its entry.
changelog="$root/root/usr/share/doc/trelvane/changelog.gz"
if [[ -f $changelog ]]; then
  version=$(dpkg-deb --field "$deb" Version)
  logged=$(gzip -dc "$changelog" | dpkg-parsechangelog -l - -S Version)
  [[ $logged == "$version" ]] || { echo "data/changelog's latest entry is $logged, the package is $version"; failures=$((failures + 1)); }
fi

# Debian's own checker: errors and warnings shown, errors fail.
if ! command -v lintian >/dev/null; then
  echo "lintian not found (Debian: lintian; scripts/install-deps.sh installs it)"
  failures=$((failures + 1))
elif ! lintian --fail-on error "$deb"; then
  echo "lintian found errors in $(basename "$deb")"
  failures=$((failures + 1))
fi

printf '\xd0iauli\xf8 \xc0\xfeuolas\n' > "$root/laiskas.txt"
"$root/root/usr/bin/trelvane-cli" convert -q --to utf-8 "$root/laiskas.txt" "$root/laiskas-utf8.txt"
if [[ "$(cat "$root/laiskas-utf8.txt")" != "Šiaulių Ąžuolas" ]]; then
  echo "the packaged trelvane-cli converted wrongly: $(cat "$root/laiskas-utf8.txt")"
  failures=$((failures + 1))
fi
"$root/root/usr/bin/trelvane-cli" --version | head -1
QT_QPA_PLATFORM=offscreen "$root/root/usr/bin/trelvane" --version

[[ $failures -eq 0 ]] && echo "package: complete, installs and converts"
exit $((failures > 0))
