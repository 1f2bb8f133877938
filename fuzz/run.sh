#!/usr/bin/env bash
# Builds the table fuzzer with clang (engine under ASan and UBSan) and runs it for
# the given seconds (default 60) over the committed corpus. New inputs go to a
# temporary folder, so the corpus stays as committed; a finding is written to
# build-fuzz/ and fails the run. Prints the executions per second.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DDBF_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDBF_BUILD_TESTS=OFF -DDBF_BUILD_BENCH=OFF -DDBF_BUILD_UI=OFF >/dev/null
cmake --build "$build" -j4 --target table_fuzzer >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if ! "$build/fuzz/table_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/" "$work" "$root/fuzz/corpus" >"$work/log" 2>&1; then
  tail -n 60 "$work/log"
  echo "fuzz: finding written to $build/ (rerun: $build/fuzz/table_fuzzer <file>)"
  exit 1
fi
grep -E "stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)" "$work/log"
