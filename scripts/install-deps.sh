#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need (only the
# missing ones; apt-get runs through sudo when not root).
set -euo pipefail

# dpkg-dev: CPack's dpkg-shlibdeps for the Debian package; qt6-translations-l10n: Qt's
# Russian texts; desktop-file-utils, appstream and groff-base check the desktop entry,
# the metainfo and the man page; xdotool and imagemagick: scripts/screenshot-question.sh;
# graphviz: scripts/architecture-diagram.sh; qt6-svg-dev: the windows draw the
# program's SVG icon; openbox frames the windows of scripts/screenshot-rowview.sh;
# libsqlite3-dev, libxlsxwriter-dev and libcli11-dev: the export and the command-line
# program; sqlite3 and python3-openpyxl read the exports back in the tests;
# libqt6printsupport6 (with qt6-base-dev's headers): the table window's print preview;
# libreoffice-calc-nogui and libreoffice-base-drivers (its dBase import): a peer reader
# of the interoperability tests.
packages=(
  cmake g++ make pkg-config dpkg-dev
  qt6-base-dev qt6-svg-dev libgl-dev qt6-translations-l10n libqt6printsupport6
  libsqlite3-dev libxlsxwriter-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev strace
  gdal-bin python3 python3-dbf python3-dbfread python3-openpyxl sqlite3
  libreoffice-calc-nogui libreoffice-base-drivers
  clang libclang-rt-dev
  xvfb xauth fonts-dejavu-core xdotool imagemagick openbox
  desktop-file-utils appstream groff-base
  graphviz
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
