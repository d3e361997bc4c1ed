#!/usr/bin/env bash
# The whole road with the real encoders: the real program encodes a batch in each
# quality and layer (driven from outside by encoding_program_tests), then every
# output is checked on the Linux side: frame headers (layer, mode, bitrate, rate),
# ffprobe, a full decode by mpg123, and the tone's frequency after decoding.
# Usage: real_batch.sh <windows build dir>
set -euo pipefail
build=${1:?usage: real_batch.sh <windows build dir>}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/env.sh"
. "$here/real_encoders.sh"
work=$(mktemp -d "$VEXA_BUILD/real-batch.XXXXXX")
trap 'restore_encoders "$work/saved"; rm -rf "$work"' EXIT
use_real_encoders "$build" "$work/saved"

waves=$work/waves
mkdir -p "$waves"
sox -n -r 44100 -b 16 -c 2 "$waves/tone440.wav" synth 1.0 sine 440 gain -6
sox -n -r 44100 -b 16 -c 2 "$waves/tone880.wav" synth 1.0 sine 880 gain -6

VEXA_REAL_DIR="Z:$(echo "$waves" | tr / '\\')" "$VEXA_WINE" "$build/tests/encoding/encoding_program_tests.exe" \
  --gtest_filter='Program.Real*'

/usr/bin/python3 - "$waves" "$here/../encoders" "$here" <<'PY'
import os, sys
root = sys.argv[1]
sys.path[:0] = [sys.argv[2], sys.argv[3]]
import decoded
import mpegcheck as mc
# case: (extension, layer, mode, kbit/s)
cases = {
    "high-stereo-128": ("mp3", 3, 0, 128),
    "high-mono-64": ("mp3", 3, 3, 64),
    "low-l1-stereo-192": ("mpg", 1, 0, 192),
    "low-l2-joint-128": ("mp2", 2, 1, 128),
    "low-l2-dual-192": ("mp2", 2, 2, 192),
    "low-l3-mono-128": ("mp3", 3, 3, 128),
    # One program run: Low in Joint Stereo, then High with Joint Stereo still checked.
    "then-high/low-l2-joint": ("mp2", 2, 1, 128),
    "then-high/high-left-m1": ("mp3", 3, 0, 128),
}
failed = 0
def fail(msg):
    global failed
    failed += 1
    print("FAIL", msg)
for name, (ext, layer, mode, kbit) in cases.items():
    for tone in (440, 880):
        path = f"{root}/{name}/tone{tone}.{ext}"
        if not os.path.isfile(path):
            fail(f"{path}: missing"); continue
        try:
            frames = mc.walk(path)
        except mc.StreamError as e:
            fail(f"{path}: {e}"); continue
        got_layer, got_kbit, got_rate = frames[0]["layer"], frames[0]["bitrate"], frames[0]["rate"]
        got_mode = mc.MODES.index(frames[0]["mode"])
        if (got_layer, got_kbit, got_rate) != (layer, kbit, 44100):
            fail(f"{path}: layer {got_layer} {got_kbit} kbit/s {got_rate} Hz, want {layer} {kbit} 44100")
        # Joint stereo may fall back to plain stereo frame by frame; every other mode holds throughout.
        allowed = {mode, 0} if mode == 1 else {mode}
        modes = {mc.MODES.index(f["mode"]) for f in frames}
        if got_mode != mode or not modes <= allowed:
            fail(f"{path}: modes {sorted(modes)}, want {mode}")
        stream = decoded.probe(path)
        if stream.get("codec_name") != f"mp{layer}":
            fail(f"{path}: ffprobe says {stream}")
        elif abs(float(stream.get("duration", 0)) - 1.0) > 0.1:
            fail(f"{path}: duration {stream.get('duration')}")
        try:
            peak = decoded.decoded_tone(path)
        except ValueError as e:
            fail(f"{path}: {e}"); continue
        if abs(peak - tone) > 2:
            fail(f"{path}: decoded tone at {peak:.1f} Hz, want {tone}"); continue
        print(f"ok {name}/tone{tone}.{ext}: layer {got_layer} mode {got_mode} {got_kbit} kbit/s, tone {peak:.1f} Hz")
sys.exit(1 if failed else 0)
PY
