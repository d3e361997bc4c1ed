#!/usr/bin/env bash
# Builds everything: the encoder libraries for mingw (cached), the 32-bit program,
# the Windows tree that runs the tests, and the native tree (logic tests, fuzzers).
set -euo pipefail
. "$(dirname "$0")/env.sh"
vexa_deps
jobs=$(nproc)
win_tree() { VEXA_JOBS=$jobs vexa_win_tree "$@"; }

if [ "$VEXA_ARCH" = i686 ]; then
  win_tree i686-w64-mingw32 "$VEXA_SHIP_BUILD"
else
  # The product (32-bit) is built in full only as far as the programs go.
  win_tree i686-w64-mingw32 "$VEXA_SHIP_BUILD" vexa Bladeenc codec
  win_tree x86_64-w64-mingw32 "$VEXA_WIN_BUILD"
fi

if [ "${VEXA_SKIP_NATIVE:-}" != 1 ]; then
  if [ ! -f "$VEXA_NATIVE_BUILD/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$VEXA_ROOT" -B "$VEXA_NATIVE_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVEXA_SANITIZE=ON -DVEXA_FUZZ=ON >/dev/null
  fi
  cmake --build "$VEXA_NATIVE_BUILD" -j"$jobs"
fi
