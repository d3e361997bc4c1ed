#!/usr/bin/env bash
# What configuring every Windows tree on every build costs: an up-to-date build of the
# tested tree with and without its configure step, alternating, median of RUNS each.
# Usage: bash bench/setup/run.sh [RUNS]
set -euo pipefail
. "$(dirname "$0")/../../scripts/env.sh"
runs=${1:-7}
vexa_deps
VEXA_SKIP_NATIVE=1 bash "$VEXA_ROOT/scripts/build.sh" >/dev/null
triple=$VEXA_ARCH-w64-mingw32
ms() { local s e; s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N); echo $(((e - s) / 1000000)); }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
build_only=() with_configure=()
for i in $(seq 1 "$runs"); do
  build_only+=("$(ms cmake --build "$VEXA_WIN_BUILD" -j2)")
  with_configure+=("$(ms bash -c "bash '$VEXA_ROOT/scripts/configure-win-tree.sh' $triple '$VEXA_WIN_BUILD' && cmake --build '$VEXA_WIN_BUILD' -j2")")
done
a=$(printf '%s\n' "${build_only[@]}" | median)
b=$(printf '%s\n' "${with_configure[@]}" | median)
echo "Up-to-date build of $VEXA_WIN_BUILD, median of $runs, alternating:"
echo "| step | ms |"
echo "|---|---|"
echo "| cmake --build | $a |"
echo "| configure-win-tree.sh + cmake --build | $b |"
echo "| ratio | $(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.2f", b / a}') |"
