#!/usr/bin/env bash
# Builds the benchmark programs of bench/ (into build/ or $QWIL_BUILD_DIR)
# and runs each of them; they build their own large data folder and print
# their figures. Arguments are passed to every program, e.g.
#   bash scripts/bench.sh --runs 9
#   bash scripts/bench.sh --folder /tmp/qwil-bench   (keeps and reuses the data folder)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${QWIL_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for src in "$here"/bench/*.cpp; do
    [ -e "$src" ] || continue
    targets+=("bench_$(basename "$src" .cpp)")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "No benchmarks in bench/."
    exit 0
fi
for t in "${targets[@]}"; do
    cmake --build "$build" -j "$(nproc)" --target "$t"
done
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
for t in "${targets[@]}"; do
    echo "== $t"
    "$build/bench/$t" "$@"
    echo
done
