#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a bounded time
# under AddressSanitizer and UndefinedBehaviorSanitizer, starting from the
# seed corpus in fuzz/corpus/<target>/. Fails if any target finds a crash,
# a leak, undefined behaviour, a timeout or a broken property; the input is
# kept in BUILD_DIR/findings/ and belongs in fuzz/corpus/<target>/ once the
# fault is fixed, where the replay tests of every build pick it up.
#
# Usage: fuzz/run.sh [SECONDS_PER_TARGET] [BUILD_DIR]   (60, build/fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build/fuzz}
targets=(fuzz_reader fuzz_keys fuzz_engine fuzz_warnings fuzz_csv fuzz_conninfo)

cmake --preset fuzz -B "$build" >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
if ((jobs > 8)); then jobs=8; fi
cmake --build "$build" -j "$jobs"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/findings"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  log="$build/findings/$target.log"
  if "$build/bin/$target" -max_total_time="$seconds" -timeout=30 \
      -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$target-" \
      "$work/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    echo "$target: $(grep -o 'number_of_executed_units: *[0-9]*' "$log" \
      | grep -o '[0-9]*$') runs in ${seconds}s, no finding"
  else
    failed=1
    echo "$target: FINDING (log $log)"
    tail -n 40 "$log"
  fi
done
exit "$failed"
