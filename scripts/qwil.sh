#!/usr/bin/env bash
# Installs what is missing, builds, prepares a data folder on first use and starts QWIL.
# The working folder is run/ (or $QWIL_HOME): it holds QWIL.INI and the data folder data/.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install.sh"
bash "$here/scripts/build.sh"
build="${QWIL_BUILD_DIR:-$here/build}"
home="${QWIL_HOME:-$here/run}"
mkdir -p "$home"
if [ ! -e "$home/data/qwil.db" ]; then
  "$build/tools/qwil-mkdata" "$home/data" --ini "$home/QWIL.INI"
fi
cd "$home"
exec "$build/qwil" "$@"
