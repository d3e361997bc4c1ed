#!/usr/bin/env bash
# Configures a Windows build tree for its target, with the Wine loader of the tree's own
# architecture as its test runner. Run on every build, so a tree whose runner was cached
# wrong (configured before Wine was installed) is put right.
# Where ccache is installed the tree compiles through it, into the machine-wide cache
# (scripts/lib-cache.sh) with paths taken relative to the clone, so that another clone
# compiles what it shares with this one from the cache. VEXA_CCACHE=0 turns it off.
# Usage: configure-win-tree.sh TRIPLE DIR
set -euo pipefail
. "$(dirname "$0")/env.sh"
triple=$1 dir=$2
arch=${triple%%-*}
launcher=
if [ "${VEXA_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null; then
  . "$VEXA_ROOT/scripts/lib-cache.sh"
  # The compiles run later, from cmake --build: the launcher carries ccache's settings.
  launcher="env;CCACHE_DIR=${CCACHE_DIR:-$(libcache_root)/ccache};CCACHE_BASEDIR=$VEXA_ROOT;ccache"
fi
cmake -S "$VEXA_ROOT" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$VEXA_ROOT/cmake/mingw-$arch.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVEXA_DEPS_DIR="$VEXA_BUILD/deps/$triple" \
  -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(vexa_loader "$arch")" >/dev/null
