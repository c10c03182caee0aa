#!/usr/bin/env bash
# Makes the Windows installer from an installed Trelvane folder (what
# `cmake --install build-windows --prefix DIR` puts there, the zip's content):
#   scripts/make-msi.sh DIR VERSION OUTPUT.msi
# with wixl (Debian's msitools). The package installs for the current user
# alone, without administrator rights, into
# %LOCALAPPDATA%\Programs\Trelvane: every file of DIR, "Trelvane" in the
# Start menu, "Open with" Trelvane for .txt files, an entry under Apps to
# remove it. A newer version replaces an older one in place (a major
# upgrade); files the package did not install, such as a Trelvane.ini the
# user put beside trelvane.exe, are left where they are.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
version=$2
output=$3
icon=$(cd "$(dirname "$0")/.." && pwd)/app/icons/trelvane.ico

# Fixed for every version: Windows Installer finds the older version by it.
upgrade_code=8C7A1F52-3E0B-4C8E-9B51-7D2A4E6F0B13

# A component's GUID must stay the same for the same folder: derived from it.
guid() {
  local h
  h=$(printf 'trelvane component %s' "$1" | sha1sum)
  echo "${h:0:8}-${h:8:4}-5${h:13:3}-a${h:17:3}-${h:20:12}" | tr 'a-f' 'A-F'
}
# MSI identifiers: letters, digits, underscores and dots.
id() { printf '%s' "$1" | tr -c 'A-Za-z0-9_.' '_'; }
xml() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g' <<<"$1"; }

# Per-user components keep their key path in the registry (HKCU), one
# component per folder.
key='Software\Mirolta\Trelvane\Installed'
component_for_folder() {
  local folder=$1 name=${1:-.} file
  echo "<Component Id=\"$(id "c_$name")\" Guid=\"$(guid "$name")\">"
  echo "  <RegistryValue Root=\"HKCU\" Key=\"$key\" Name=\"$(xml "$name")\" Type=\"integer\" Value=\"1\" KeyPath=\"yes\"/>"
  echo "  <RemoveFolder Id=\"$(id "r_$name")\" On=\"uninstall\"/>"
  while IFS= read -r file; do
    local relative=${file#"$source_dir"/}
    echo "  <File Id=\"$(id "f_$relative")\" Name=\"$(xml "$(basename "$file")")\" Source=\"$(xml "${file#/}")\"/>"
  done < <(find "$source_dir${folder:+/$folder}" -maxdepth 1 -type f | LC_ALL=C sort)
  echo "</Component>"
}

folders=()
while IFS= read -r folder; do folders+=("${folder#"$source_dir"/}"); done \
  < <(find "$source_dir" -mindepth 1 -type d | LC_ALL=C sort)

wxs=$(mktemp --suffix=.wxs)
trap 'rm -f "$wxs"' EXIT
{
cat <<EOF
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Trelvane" Manufacturer="Mirolta" Version="$version" Language="1033"
           UpgradeCode="{$upgrade_code}">
    <Package Description="Trelvane $version" Comments="Converts Lithuanian text files between legacy charsets and UTF-8"
             Manufacturer="Mirolta" InstallerVersion="500" Compressed="yes"
             InstallScope="perUser"/>
    <MajorUpgrade DowngradeErrorMessage="A newer version of Trelvane is already installed."/>
    <Media Id="1" Cabinet="trelvane.cab" EmbedCab="yes"/>
    <Icon Id="trelvane.ico" SourceFile="$(xml "${icon#/}")"/>
    <Property Id="ARPPRODUCTICON" Value="trelvane.ico"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Property Id="ARPNOREPAIR" Value="1"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramMenuFolder"/>
      <Directory Id="LocalAppDataFolder">
        <Directory Id="UserProgramsFolder" Name="Programs">
          <Component Id="c_programs" Guid="$(guid programs)">
            <RegistryValue Root="HKCU" Key="$key" Name="programs" Type="integer" Value="1" KeyPath="yes"/>
            <RemoveFolder Id="r_programs" On="uninstall"/>
          </Component>
          <Directory Id="INSTALLDIR" Name="Trelvane">
EOF
component_for_folder ""
cat <<EOF
<Component Id="c_registry" Guid="$(guid registry)">
  <RegistryValue Root="HKCU" Key="$key" Name="registry" Type="integer" Value="1" KeyPath="yes"/>
  <Shortcut Id="start_menu" Directory="ProgramMenuFolder" Name="Trelvane" Target="[INSTALLDIR]trelvane.exe"
            WorkingDirectory="INSTALLDIR" Description="Converts Lithuanian text files"/>
  <RegistryValue Root="HKCU" Key="Software\Classes\Applications\trelvane.exe" Name="FriendlyAppName" Type="string" Value="Trelvane"/>
  <RegistryValue Root="HKCU" Key="Software\Classes\Applications\trelvane.exe\SupportedTypes" Name=".txt" Type="string" Value=""/>
  <RegistryValue Root="HKCU" Key="Software\Classes\Applications\trelvane.exe\shell\open\command" Type="string" Value="&quot;[INSTALLDIR]trelvane.exe&quot; &quot;%1&quot;"/>
  <RegistryValue Root="HKCU" Key="Software\Classes\Mirolta.Trelvane.txt" Type="string" Value="Text file (Trelvane)"/>
  <RegistryValue Root="HKCU" Key="Software\Classes\Mirolta.Trelvane.txt\DefaultIcon" Type="string" Value="[INSTALLDIR]trelvane.exe,0"/>
  <RegistryValue Root="HKCU" Key="Software\Classes\Mirolta.Trelvane.txt\shell\open\command" Type="string" Value="&quot;[INSTALLDIR]trelvane.exe&quot; &quot;%1&quot;"/>
  <RegistryValue Root="HKCU" Key="Software\Classes\.txt\OpenWithProgids" Name="Mirolta.Trelvane.txt" Type="string" Value=""/>
</Component>
EOF
# Sub-folders, nested as on disk.
depth=0
previous=()
for folder in "${folders[@]}"; do
  IFS=/ read -r -a parts <<<"$folder"
  common=0
  while ((common < ${#previous[@]} && common < ${#parts[@]} - 1)) &&
        [[ "${previous[common]}" == "${parts[common]}" ]]; do common=$((common + 1)); done
  while ((depth > common)); do echo "</Directory>"; depth=$((depth - 1)); done
  echo "<Directory Id=\"$(id "d_$folder")\" Name=\"$(xml "${parts[-1]}")\">"
  depth=$((depth + 1))
  component_for_folder "$folder"
  previous=("${parts[@]}")
done
while ((depth > 0)); do echo "</Directory>"; depth=$((depth - 1)); done
cat <<EOF
          </Directory>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Trelvane" Level="1">
      <ComponentRef Id="c_registry"/>
      <ComponentRef Id="c_programs"/>
EOF
for name in . "${folders[@]}"; do echo "      <ComponentRef Id=\"$(id "c_$name")\"/>"; done
cat <<EOF
    </Feature>
  </Product>
</Wix>
EOF
} > "$wxs"
# wixl takes the files' names relative to its working folder.
output=$(realpath -m "$output")
(cd / && wixl --arch x64 -o "$output" "$wxs")
