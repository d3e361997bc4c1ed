#!/usr/bin/env bash
# Configures a Windows build tree for its target, with the Wine loader of the tree's own
# architecture as its test runner. Run on every build, so a tree whose runner was cached
# wrong (configured before Wine was installed) is put right.
# Usage: configure-win-tree.sh TRIPLE DIR
set -euo pipefail
. "$(dirname "$0")/env.sh"
triple=$1 dir=$2
arch=${triple%%-*}
cmake -S "$VEXA_ROOT" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$VEXA_ROOT/cmake/mingw-$arch.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVEXA_DEPS_DIR="$VEXA_BUILD/deps/$triple" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(vexa_loader "$arch")" >/dev/null
