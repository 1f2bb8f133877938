#!/usr/bin/env bash
# Builds the program and starts it on the bundled sample table (or on the tables
# given as arguments).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DDBF_BUILD_TESTS=OFF -DDBF_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target dbf-derbalon
if [ $# -eq 0 ]; then
  set -- "$root/samples/clients.dbf"
fi
exec "$root/build/app/dbf-derbalon" "$@"
