#!/usr/bin/env bash
# Builds everything: the encoder libraries for mingw (cached), the 32-bit program,
# the Windows tree that runs the tests, and the native tree (logic tests, fuzzers).
set -euo pipefail
. "$(dirname "$0")/env.sh"
vexa_deps
jobs=$(nproc)

# Every run configures each Windows tree again (configure-win-tree.sh), so a tree first
# configured with the wrong Wine loader runs its tests right from the next build on.
win_tree() { # triple dir [targets...]
  local triple=$1 dir=$2; shift 2
  if [ -x "$VEXA_ROOT/scripts/build-libs.sh" ]; then bash "$VEXA_ROOT/scripts/build-libs.sh" "$triple"; fi
  bash "$VEXA_ROOT/scripts/configure-win-tree.sh" "$triple" "$dir"
  if [ $# -gt 0 ]; then
    cmake --build "$dir" -j"$jobs" --target "$@"
  else
    cmake --build "$dir" -j"$jobs"
  fi
}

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
