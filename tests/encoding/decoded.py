"""What real decoders make of an encoded file: ffprobe's stream and the tone mpg123 decodes."""
import array
import json
import os
import re
import subprocess
import sys


def probe(path):
    """ffprobe's first stream of the file ({} when it finds none)."""
    out = subprocess.run(["ffprobe", "-v", "error", "-show_streams", "-of", "json", path],
                         capture_output=True, text=True).stdout
    streams = json.loads(out or "{}").get("streams", [])
    return streams[0] if streams else {}


def decoded_tone(path, rate=44100):
    """The frequency of the tone mpg123 decodes from the file, from the rising zero crossings
    in the middle half of the (mono-mixed) signal, away from the codecs' delay and padding.
    Raises ValueError when the file does not decode to at least 30000 samples."""
    dec = subprocess.run(["mpg123", "-q", "-s", "-m", path], capture_output=True)
    pcm = array.array("h", dec.stdout[: len(dec.stdout) // 2 * 2])
    if dec.returncode != 0 or len(pcm) < 30000:
        raise ValueError(f"mpg123 decoded {len(pcm)} samples, code {dec.returncode}")
    lo, hi = len(pcm) // 4, 3 * len(pcm) // 4
    rising = [k for k in range(lo + 1, hi) if pcm[k - 1] < 0 <= pcm[k]]
    return (len(rising) - 1) * rate / (rising[-1] - rising[0]) if len(rising) > 2 else 0.0


def tones_decode(paths):
    """Whether every file, named after its tone (tone440.mp3), is an MP3 that decodes to it
    within 2 Hz; says so for each."""
    failed = 0
    for path in paths:
        tone = int(re.search(r"tone(\d+)", os.path.basename(path)).group(1))
        try:
            got = decoded_tone(path)
        except (ValueError, OSError) as e:
            print(f"FAIL - {path}: {e}")
            failed += 1
            continue
        if abs(got - tone) > 2 or probe(path).get("codec_name") != "mp3":
            print(f"FAIL - {path}: tone {got:.1f} Hz, {probe(path)}")
            failed += 1
            continue
        print(f"ok - {path} decodes to {got:.1f} Hz")
    return failed == 0


if __name__ == "__main__":
    # decoded.py FILE...: each file decodes to the tone its name gives.
    sys.exit(0 if tones_decode(sys.argv[1:]) else 1)
