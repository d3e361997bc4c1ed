"""What real decoders make of an encoded file: ffprobe's stream and the tone mpg123 decodes."""
import array
import json
import subprocess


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
