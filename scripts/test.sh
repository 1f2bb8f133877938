#!/usr/bin/env bash
# Builds everything and runs all tests. With --sanitize: a separate build with
# AddressSanitizer and UndefinedBehaviorSanitizer. DBF_WERROR=ON in the environment
# makes every warning an error.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"

build="$root/build"
options=(-DDBF_BUILD_TESTS=ON -DDBF_BUILD_BENCH=ON -DDBF_WERROR="${DBF_WERROR:-OFF}")
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-sanitize"
  options=(-DDBF_BUILD_TESTS=ON -DDBF_BUILD_BENCH=OFF -DDBF_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi

jobs="$(nproc)"
cmake -S "$root" -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" -j"$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --no-tests=error --output-on-failure -j"$jobs"
