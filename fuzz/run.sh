#!/usr/bin/env bash
# Builds the fuzzers with clang (engine under ASan and UBSan) and runs the table
# fuzzer for the given seconds (default 60) over its corpus, then the record
# journal's fuzzer for a sixth of that (at least 5 s) over journal-corpus. New inputs
# go to a temporary folder, so the corpora stay as committed; a finding is written to
# build-fuzz/ and fails the run. Prints the executions per second of each.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DDBF_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDBF_BUILD_TESTS=OFF -DDBF_BUILD_BENCH=OFF -DDBF_BUILD_UI=OFF >/dev/null
cmake --build "$build" -j4 --target table_fuzzer journal_fuzzer >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# run FUZZER CORPUS SECONDS
run() {
  mkdir -p "$work/$1"
  if ! "$build/fuzz/$1" -max_total_time="$3" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/" "$work/$1" "$root/fuzz/$2" >"$work/$1.log" 2>&1; then
    tail -n 60 "$work/$1.log"
    echo "fuzz: finding written to $build/ (rerun: $build/fuzz/$1 <file>)"
    exit 1
  fi
  echo "$1:"
  grep -E "stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)" "$work/$1.log"
}

run table_fuzzer corpus "$seconds"
journal_seconds=$((seconds / 6))
run journal_fuzzer journal-corpus "$((journal_seconds < 5 ? 5 : journal_seconds))"
