#!/usr/bin/env bash
# Benchmarks of the two encoders (under Wine) against Debian's native programs. Not run by
# the tests.
#   run.sh [options]           the encoder table on a 60 s stereo music-like WAV against lame and
#                              twolame, then the resampled case (96 kHz to Layer II) against sox
#                              piped into twolame
#   run.sh parallel [options]  Layers I and II on one worker and on every core against twolame,
#                              on a 120 s stereo WAV, then the codec's peak working set
#   run.sh schedule --other LABEL=TREE [options]
#                              every encoder on every core and on one worker, this build
#                              against another build tree (e.g. an earlier commit's)
#   run.sh layer3 [options]    Layer III (High and Low, 128 kbit/s) on one worker and on every
#                              core against native lame, on a 10-minute stereo WAV; for the
#                              32-bit build also an x87 build of the encoders (built here, into
#                              build/win-i686-x87, with libraries from VEXA_X87=1 build-libs.sh)
set -euo pipefail
. "$(dirname "$0")/../../scripts/env.sh"
trap vexa_cleanup EXIT
vexa_prefix
vexa_wineserver
build=$VEXA_WIN_BUILD
runner=$build/tests/encoders/runcases.exe
if [ "${1:-}" = parallel ]; then
  shift
  cmake --build "$build" --target codec runcases -j2 >/dev/null
  /usr/bin/python3 "$VEXA_ROOT/bench/encoders/parallel.py" --codec "$build/encoders/codec.exe" \
    --runner "$runner" --work "$VEXA_BUILD/bench-parallel" "$@"
elif [ "${1:-}" = schedule ]; then
  shift
  cmake --build "$build" --target Bladeenc codec runcases -j2 >/dev/null
  /usr/bin/python3 "$VEXA_ROOT/bench/encoders/schedule.py" --tree "$build" --runner "$runner" \
    --work "$VEXA_BUILD/bench-schedule" "$@"
elif [ "${1:-}" = layer3 ]; then
  shift
  cmake --build "$build" --target Bladeenc codec runcases -j2 >/dev/null
  x87=()
  if [ "$VEXA_ARCH" = i686 ]; then
    VEXA_X87=1 bash "$VEXA_ROOT/scripts/build-libs.sh" i686-w64-mingw32
    x87_tree=$VEXA_BUILD/win-i686-x87
    cmake -S "$VEXA_ROOT" -B "$x87_tree" -DCMAKE_TOOLCHAIN_FILE="$VEXA_ROOT/cmake/mingw-i686.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DVEXA_DEPS_DIR="$VEXA_BUILD/deps/i686-w64-mingw32-x87" -DVEXA_X87=ON >/dev/null
    cmake --build "$x87_tree" --target Bladeenc codec -j2 >/dev/null
    x87=(--x87 "$x87_tree")
  fi
  /usr/bin/python3 "$VEXA_ROOT/bench/encoders/layer3.py" --bladeenc "$build/encoders/Bladeenc.exe" \
    --codec "$build/encoders/codec.exe" "${x87[@]}" --runner "$runner" --work "$VEXA_BUILD/bench-layer3" "$@"
else
  cmake --build "$build" --target Bladeenc codec runcases -j2 >/dev/null
  /usr/bin/python3 "$VEXA_ROOT/bench/encoders/bench.py" \
    --bladeenc "$build/encoders/Bladeenc.exe" --codec "$build/encoders/codec.exe" \
    --runner "$runner" --work "$VEXA_BUILD/bench-encoders" "$@"
fi
