#!/usr/bin/env bash
# Configures and builds everything into build/ (or $QWIL_BUILD_DIR); further
# arguments go to the configure step (-DQWIL_SANITIZE=ON ...); $QWIL_BUILD_TARGET
# builds one target instead of all.
# Compiles through ccache when it is there and no launcher is chosen already.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${QWIL_BUILD_DIR:-$here/build}"
launcher=()
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths below the checkout are hashed relative to it, so a clone in
  # another folder reuses what an earlier one compiled.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
fi
# Ninja for a new build folder: it compiles a target's sources while the
# libraries it links are still being built. A folder keeps its generator.
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake -S "$here" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" -j "${QWIL_JOBS:-$(nproc)}" ${QWIL_BUILD_TARGET:+--target "$QWIL_BUILD_TARGET"}
