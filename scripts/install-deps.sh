#!/usr/bin/env bash
# Installs the Debian packages Trelvane needs to build and test, only those
# that are missing. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins libgl-dev xvfb xauth
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libcli11-dev
  clang libclang-rt-14-dev clang-format
  help2man man-db bash-completion
  desktop-file-utils appstream
  dpkg-dev file lintian
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
