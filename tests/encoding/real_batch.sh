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
windir=$(vexa_windir)
work=$(mktemp -d "$VEXA_BUILD/real-batch.XXXXXX")
saved=$work/saved
mkdir -p "$saved"
restore() {
  for f in Bladeenc.exe MP3.DAT; do
    rm -f "$windir/$f"
    [ -f "$saved/$f" ] && cp -f "$saved/$f" "$windir/$f"
  done
  rm -rf "$work"
}
trap restore EXIT
for f in Bladeenc.exe MP3.DAT; do [ -f "$windir/$f" ] && cp -f "$windir/$f" "$saved/$f"; done
cp -f "$build/encoders/Bladeenc.exe" "$windir/Bladeenc.exe"
cp -f "$build/encoders/codec.exe" "$windir/MP3.DAT"

waves=$work/waves
mkdir -p "$waves"
sox -n -r 44100 -b 16 -c 2 "$waves/tone440.wav" synth 1.0 sine 440 gain -6
sox -n -r 44100 -b 16 -c 2 "$waves/tone880.wav" synth 1.0 sine 880 gain -6

VEXA_REAL_DIR="Z:$(echo "$waves" | tr / '\\')" "$VEXA_WINE" "$build/tests/encoding/encoding_program_tests.exe" \
  --gtest_filter='Program.Real*'

/usr/bin/python3 - "$waves" "$here/../encoders" <<'PY'
import array, json, os, subprocess, sys
root = sys.argv[1]
sys.path.insert(0, sys.argv[2])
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
        probe = json.loads(subprocess.run(["ffprobe", "-v", "error", "-show_streams", "-of", "json", path],
                                          capture_output=True, text=True).stdout or "{}")
        streams = probe.get("streams", [])
        if not streams or streams[0].get("codec_name") != f"mp{layer}":
            fail(f"{path}: ffprobe says {streams[:1]}")
        elif abs(float(streams[0].get("duration", 0)) - 1.0) > 0.1:
            fail(f"{path}: duration {streams[0].get('duration')}")
        dec = subprocess.run(["mpg123", "-q", "-s", "-m", path], capture_output=True)
        pcm = array.array("h", dec.stdout[: len(dec.stdout) // 2 * 2])
        if dec.returncode != 0 or len(pcm) < 30000:
            fail(f"{path}: mpg123 decoded {len(pcm)} samples, code {dec.returncode}"); continue
        # The tone's frequency from the rising zero crossings in the middle half of the
        # decoded (mono-mixed) signal, away from the codecs' delay and padding.
        lo, hi = len(pcm) // 4, 3 * len(pcm) // 4
        rising = [k for k in range(lo + 1, hi) if pcm[k - 1] < 0 <= pcm[k]]
        peak = (len(rising) - 1) * 44100 / (rising[-1] - rising[0]) if len(rising) > 2 else 0.0
        if abs(peak - tone) > 2:
            fail(f"{path}: decoded tone at {peak:.1f} Hz, want {tone}"); continue
        print(f"ok {name}/tone{tone}.{ext}: layer {got_layer} mode {got_mode} {got_kbit} kbit/s, tone {peak:.1f} Hz")
sys.exit(1 if failed else 0)
PY
