#!/usr/bin/env bash
# Builds everything: the encoder libraries for mingw (from the machine-wide cache when it has
# them), the 32-bit program, the Windows tree that runs the tests, and the native tree
# (logic tests, fuzzers).
#   build.sh --run   only what the run command needs: the libraries and the programs (vexa,
#                    Bladeenc, codec) of the tree that runs on this machine
set -euo pipefail
. "$(dirname "$0")/env.sh"
vexa_deps
run_only=
[ "${1:-}" = --run ] && run_only=1
jobs=$(nproc)
win_tree() { VEXA_JOBS=$jobs VEXA_LIBS_READY=1 vexa_win_tree "$@"; }

if [ -n "$run_only" ]; then
  bash "$VEXA_ROOT/scripts/build-libs.sh" "$VEXA_ARCH-w64-mingw32"
  win_tree "$VEXA_ARCH-w64-mingw32" "$VEXA_WIN_BUILD" vexa Bladeenc codec
  exit 0
fi

if [ "$VEXA_ARCH" = i686 ]; then
  bash "$VEXA_ROOT/scripts/build-libs.sh" i686-w64-mingw32
  win_tree i686-w64-mingw32 "$VEXA_SHIP_BUILD"
else
  # Both targets' libraries side by side; the product (32-bit) is built only as far as the
  # programs go.
  bash "$VEXA_ROOT/scripts/build-libs.sh" i686-w64-mingw32 x86_64-w64-mingw32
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
