#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test twice: in the
# normal build (build/ or $QWIL_BUILD_DIR), and in a second build under
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/ or
# $QWIL_ASAN_BUILD_DIR) where any report aborts the test that met it.
# Both passes always run; the command fails when either fails.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install.sh"
jobs="${QWIL_JOBS:-$(nproc)}"
failed=()
timings=()

# pass NAME BUILD-DIR TARGET TIMEOUT [configure arguments...]
pass() {
  local name=$1 dir=$2 target=$3 timeout=$4
  shift 4
  echo "==== $name: build ($dir)"
  local start=$SECONDS
  if ! QWIL_BUILD_DIR="$dir" QWIL_BUILD_TARGET="$target" bash "$here/scripts/build.sh" "$@"; then
    failed+=("$name (build)")
    timings+=("$name: build failed after $((SECONDS - start)) s")
    return
  fi
  local built=$SECONDS
  echo "==== $name: tests"
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout "$timeout") \
    || failed+=("$name (tests)")
  # A suite runs in one process and passes with its skipped cases: name them.
  local skipped
  skipped=$(grep -h '^\[  SKIPPED \] [^ ]*$' "$dir/Testing/Temporary/LastTest.log" 2>/dev/null | sort -u | sed 's/^\[  SKIPPED \] /  /' || true)
  [ -z "$skipped" ] || printf '==== %s: cases skipped\n%s\n' "$name" "$skipped"
  timings+=("$name: build $((built - start)) s, tests $((SECONDS - built)) s")
}

pass "normal" "${QWIL_BUILD_DIR:-$here/build}" "" 600

# This pass looks for memory errors and undefined behaviour; leaks are not
# checked (LeakSanitizer would also judge what Qt and fontconfig keep till exit).
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=0:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
# Only the test programs and what they run: the tools and benchmarks are the
# normal pass's. Under the sanitizers a test runs a few times slower.
pass "sanitizer" "${QWIL_ASAN_BUILD_DIR:-$here/build-asan}" qwil_tests 1800 -DQWIL_SANITIZE=ON -DQWIL_BENCHMARKS=OFF

printf '%s\n' "${timings[@]}"
if ((${#failed[@]})); then
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "Both passes passed."
