#!/usr/bin/env bash
# Runs every writing operation of the crash test on a full disk: mounts a 4 MB tmpfs
# (as root, or in a user and mount namespace of its own otherwise), fills it to many
# levels of free space before each run and checks that the table keeps its old or
# new state and that every failure is reported. Usage: full-disk.sh CRASH_TESTS_BINARY
set -euo pipefail
binary="$(realpath "$1")"
if [ "${DBF_FULL_DISK_INNER:-}" != 1 ]; then
  export DBF_FULL_DISK_INNER=1
  if [ "$(id -u)" -eq 0 ]; then exec "$0" "$binary"; fi
  if ! unshare --user --map-root-user --mount true 2>/dev/null; then
    echo "full-disk: skipped, no tmpfs can be mounted here (not root, no user namespaces)"
    exit 0
  fi
  exec unshare --user --map-root-user --mount "$0" "$binary"
fi
mountpoint="$(mktemp -d)"
mount -t tmpfs -o size=4m,mode=0700 dbf-full-disk "$mountpoint"
trap 'umount "$mountpoint"; rmdir "$mountpoint"' EXIT
DBF_FULL_DISK_DIR="$mountpoint" "$binary" --gtest_filter='*FullDisk*'
