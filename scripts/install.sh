#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing QWIL needs.
# Safe to run again: it asks apt only for what is missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
  libsqlite3-dev sqlite3 libjpeg62-turbo-dev libzip-dev libssl-dev zip
  libgtest-dev libgmock-dev
  fonts-liberation fonts-dejavu-core
  xvfb xauth poppler-utils
  openbox libxcb1-dev   # the window test: a real window manager, and its frames read from the X server
  zint zbar-tools
  bindfs fuse3          # a FUSE mount for the restore tests, where the machine allows one
  libcups2-dev          # the print queues' states
  python3               # the layer check among the tests
  qt6-translations-l10n
  # the help: Qt6Help's CMake files, qhelpgenerator (its sqlite driver is libqt6sql6-sqlite)
  qt6-tools-dev qt6-documentation-tools libqt6help6
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
