#!/usr/bin/env bash
# Benchmark of the two encoders (under Wine) against the native lame and twolame programs:
# speed and SNR side by side on the same 60 s stereo music-like WAV; then the resampled case
# (96 kHz to Layer II) against sox piped into twolame. Not part of the tests.
set -euo pipefail
. "$(dirname "$0")/../../scripts/env.sh"
trap vexa_cleanup EXIT
vexa_prefix
vexa_wineserver
build=$VEXA_WIN_BUILD
cmake --build "$build" --target Bladeenc codec runcases -j2 >/dev/null
/usr/bin/python3 "$VEXA_ROOT/bench/encoders/bench.py" \
  --bladeenc "$build/encoders/Bladeenc.exe" --codec "$build/encoders/codec.exe" \
  --runner "$build/tests/encoders/runcases.exe" --work "$VEXA_BUILD/bench-encoders" "$@"
