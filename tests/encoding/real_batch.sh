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
  --gtest_filter=Program.RealEncodersEveryQualityAndLayer

python3 - "$waves" "$here" <<'PY'
import sys
root = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import decoded
# case: (extension, layer, mode or None for "two channels, encoder's choice", kbit/s)
cases = {
    "high-stereo-128": ("mp3", 3, None, 128),
    "high-mono-64": ("mp3", 3, 3, 64),
    "low-l1-stereo-192": ("mpg", 1, 0, 192),
    "low-l2-joint-128": ("mp2", 2, 1, 128),
    "low-l2-dual-192": ("mp2", 2, 2, 192),
    "low-l3-mono-128": ("mp3", 3, 3, 128),
}
BITRATES = {1: [0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448],
            2: [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
            3: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]}
failed = 0
def fail(msg):
    global failed
    failed += 1
    print("FAIL", msg)
for name, (ext, layer, mode, kbit) in cases.items():
    for tone in (440, 880):
        path = f"{root}/{name}/tone{tone}.{ext}"
        try:
            data = open(path, "rb").read()
        except OSError:
            fail(f"{path}: missing"); continue
        i = data.find(b"\xff")
        while i >= 0 and not (i + 1 < len(data) and data[i + 1] & 0xE0 == 0xE0):
            i = data.find(b"\xff", i + 1)
        if i < 0:
            fail(f"{path}: no frame"); continue
        h = int.from_bytes(data[i:i + 4], "big")
        got_layer, got_mode = 4 - ((h >> 17) & 3), (h >> 6) & 3
        got_kbit, got_rate = BITRATES[got_layer][(h >> 12) & 15], [44100, 48000, 32000, 0][(h >> 10) & 3]
        if (got_layer, got_kbit, got_rate) != (layer, kbit, 44100):
            fail(f"{path}: layer {got_layer} {got_kbit} kbit/s {got_rate} Hz, want {layer} {kbit} 44100")
        if (mode is None and got_mode == 3) or (mode is not None and got_mode != mode):
            fail(f"{path}: mode {got_mode}, want {mode}")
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
