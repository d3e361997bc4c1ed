#!/usr/bin/env bash
# Layers I and II on one worker and on every core, against the native twolame: speed and
# SNR side by side on a 120 s stereo WAV. Not part of the tests.
set -euo pipefail
. "$(dirname "$0")/../../scripts/env.sh"
trap vexa_cleanup EXIT
vexa_prefix
vexa_wineserver
build=$VEXA_WIN_BUILD
cmake --build "$build" --target codec runcases -j2 >/dev/null
/usr/bin/python3 "$VEXA_ROOT/bench/encoders/parallel.py" \
  --codec "$build/encoders/codec.exe" --runner "$build/tests/encoders/runcases.exe" \
  --work "$VEXA_BUILD/bench-parallel" "$@"
