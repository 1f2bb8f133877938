#!/usr/bin/env bash
# Builds the program for release and makes its Debian package with CPack; prints the
# package's path. Install it with: sudo apt-get install ./<that path>
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build-release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDBF_BUILD_TESTS=OFF -DDBF_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/dbf-derbalon_*.deb
