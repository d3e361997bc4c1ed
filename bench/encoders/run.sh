#!/usr/bin/env bash
# Benchmarks of the two encoders (under Wine) against Debian's native programs. Not run by
# the tests.
#   run.sh [options]           the encoder table on a 60 s stereo music-like WAV against lame and
#                              twolame, then the resampled case (96 kHz to Layer II) against sox
#                              piped into twolame
#   run.sh parallel [options]  Layers I and II on one worker and on every core against twolame,
#                              on a 120 s stereo WAV, then the codec's peak working set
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
else
  cmake --build "$build" --target Bladeenc codec runcases -j2 >/dev/null
  /usr/bin/python3 "$VEXA_ROOT/bench/encoders/bench.py" \
    --bladeenc "$build/encoders/Bladeenc.exe" --codec "$build/encoders/codec.exe" \
    --runner "$runner" --work "$VEXA_BUILD/bench-encoders" "$@"
fi
