"""Checks of MPEG audio files written by the encoders: frame walking with header and
Layer I bit-allocation validation, decoding with real decoders, delay-aligned SNR, and
WAV writing for test inputs (any layout, so odd files can be made on purpose)."""
import os
import re
import struct
import subprocess

import numpy as np

BITRATES = {  # (mpeg1?, layer) -> header index 1..14
    (True, 1): [32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448],
    (True, 2): [32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
    (True, 3): [32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    (False, 1): [32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256],
    (False, 2): [8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
    (False, 3): [8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
}
RATES = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}
MODES = ["stereo", "joint", "dual", "mono"]
SAMPLES_PER_FRAME = {1: 384, 2: 1152, 3: 1152}


class StreamError(Exception):
    pass


def parse_header(b):
    h = struct.unpack(">I", b[:4])[0]
    if h >> 21 != 0x7FF:
        raise StreamError("no frame sync")
    version = (h >> 19) & 3  # 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    layer_bits = (h >> 17) & 3
    if version == 1 or layer_bits == 0:
        raise StreamError("reserved version or layer")
    layer = 4 - layer_bits
    br_index = (h >> 12) & 15
    sr_index = (h >> 10) & 3
    if br_index in (0, 15) or sr_index == 3:
        raise StreamError("free-format, bad bitrate or bad rate index")
    mpeg1 = version == 3
    rate = RATES[version][sr_index]
    kbps = BITRATES[(mpeg1, layer)][br_index - 1]
    pad = (h >> 9) & 1
    if layer == 1:
        length = (12 * kbps * 1000 // rate + pad) * 4
    elif layer == 3 and not mpeg1:
        length = 72 * kbps * 1000 // rate + pad
    else:
        length = 144 * kbps * 1000 // rate + pad
    samples = 576 if (layer == 3 and not mpeg1) else SAMPLES_PER_FRAME[layer]
    return dict(layer=layer, mpeg1=mpeg1, rate=rate, bitrate=kbps, mode=MODES[(h >> 6) & 3],
                mode_ext=(h >> 4) & 3, crc=((h >> 16) & 1) == 0, length=length, samples=samples, pad=pad)


def check_layer1_frame(frame, hdr):
    """The allocation, scale factors and samples of a Layer I frame fit in the frame,
    and no allocation uses the forbidden value 15."""
    bits = int.from_bytes(frame, "big")
    total = len(frame) * 8
    pos = 32 + (16 if hdr["crc"] else 0)

    def take(n):
        nonlocal pos
        if pos + n > total:
            raise StreamError("Layer I frame overruns its length")
        v = (bits >> (total - pos - n)) & ((1 << n) - 1)
        pos += n
        return v

    nch = 1 if hdr["mode"] == "mono" else 2
    bound = 4 * (hdr["mode_ext"] + 1) if hdr["mode"] == "joint" else 32
    alloc = [[0] * 32 for _ in range(nch)]
    for sb in range(32):
        for ch in range(nch if sb < bound else 1):
            a = take(4)
            if a == 15:
                raise StreamError("forbidden bit allocation 15 in subband %d" % sb)
            alloc[ch][sb] = a
        if sb >= bound and nch == 2:
            alloc[1][sb] = alloc[0][sb]
    used = 0
    for sb in range(32):
        for ch in range(nch):
            if alloc[ch][sb]:
                take(6)
    for _ in range(12):
        for sb in range(32):
            for ch in range(nch if sb < bound else 1):
                if alloc[ch][sb]:
                    take(alloc[ch][sb] + 1)
                    used += 1
    return dict(alloc=alloc, bits_used=pos, coded=used)


def walk(path):
    """Every frame from the start to the end of the file, back to back. Returns the headers."""
    data = open(path, "rb").read()
    if data[:3] == b"ID3":
        size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
        data = data[10 + size:]
    frames, pos = [], 0
    while pos < len(data):
        if len(data) - pos < 4:
            raise StreamError("%d stray bytes at the end" % (len(data) - pos))
        hdr = parse_header(data[pos:pos + 4])
        if pos + hdr["length"] > len(data):
            raise StreamError("last frame cut short")
        if hdr["layer"] == 1:
            hdr.update(check_layer1_frame(data[pos:pos + hdr["length"]], hdr))
        frames.append(hdr)
        pos += hdr["length"]
    if not frames:
        raise StreamError("no frames")
    first = frames[0]
    for f in frames:
        for k in ("layer", "mpeg1", "rate", "bitrate"):
            if f[k] != first[k]:
                raise StreamError("frame headers disagree on %s" % k)
        # An encoder may choose stereo or joint stereo frame by frame, nothing else.
        if f["mode"] != first["mode"] and {f["mode"], first["mode"]} != {"stereo", "joint"}:
            raise StreamError("frame headers disagree on the mode")
    return frames


def decode(path, tool="ffmpeg"):
    """(rate, samples[frames, channels]) decoded by ffmpeg or mpg123."""
    if tool == "ffmpeg":
        p = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-i", path, "-f", "f32le", "-acodec", "pcm_f32le",
                            "-"], capture_output=True, check=True)
        m = re.search(r"Stream #0:0.*Audio: \w+.*?, (\d+) Hz, (mono|stereo)", p.stderr.decode("latin-1"))
        if not m:
            raise StreamError("ffmpeg found no audio stream")
        rate, ch = int(m.group(1)), 1 if m.group(2) == "mono" else 2
        return rate, np.frombuffer(p.stdout, dtype="<f4").reshape(-1, ch).astype(np.float64)
    hdr = walk(path)[0]
    ch = 1 if hdr["mode"] == "mono" else 2
    raw = subprocess.run(["mpg123", "-q", "-s", path], capture_output=True, check=True).stdout
    return hdr["rate"], np.frombuffer(raw, dtype="<i2").reshape(-1, ch).astype(np.float64) / 32768.0


def snr_db(ref, test, max_lag=4096):
    """SNR of `test` against `ref` (both [frames, channels]) after finding the delay of test
    by cross-correlation; the whole of `ref` counts, so a lost tail costs."""
    if ref.shape[1] != test.shape[1]:
        if test.shape[1] == 1:
            ref = ref.mean(axis=1, keepdims=True)
        else:
            ref = np.repeat(ref, test.shape[1], axis=1)
    a = ref.mean(axis=1)
    b = test.mean(axis=1)
    n = 1 << int(np.ceil(np.log2(len(a) + len(b) + max_lag)))
    corr = np.fft.irfft(np.fft.rfft(b, n) * np.conj(np.fft.rfft(a, n)), n)
    lags = np.concatenate([corr[:max_lag + 1], corr[-64:]])
    idx = int(np.argmax(lags))
    lag = idx if idx <= max_lag else idx - (max_lag + 1) - 64
    aligned = np.zeros_like(ref)
    if lag >= 0:
        seg = test[lag:lag + len(ref)]
        aligned[:len(seg)] = seg
    else:
        seg = test[:len(ref) + lag]
        aligned[-lag:-lag + len(seg)] = seg
    noise = np.sum((ref - aligned) ** 2)
    return 10 * np.log10(np.sum(ref ** 2) / max(noise, 1e-20)), lag


def wav_bytes(samples, rate, fmt="pcm16", extensible=False, chunks_before=(), chunks_after=(),
              data_size=None, riff_id=b"RIFF", channels=None, format_tag=None):
    """A WAV file image. samples: float [frames, channels] in [-1, 1]. fmt: pcm8, pcm16,
    pcm24, pcm32, float32, float64. chunks_*: (id, payload) written around fmt/data."""
    ch = samples.shape[1] if channels is None else channels
    x = np.clip(samples, -1, 1)
    if fmt == "pcm8":
        body, bits, tag = (np.round(x * 127) + 128).astype(np.uint8).tobytes(), 8, 1
    elif fmt == "pcm16":
        body, bits, tag = np.round(x * 32767).astype("<i2").tobytes(), 16, 1
    elif fmt == "pcm24":
        v = np.round(x * 8388607).astype("<i4").reshape(-1)
        b = v.view(np.uint8).reshape(-1, 4)[:, :3]
        body, bits, tag = b.tobytes(), 24, 1
    elif fmt == "pcm32":
        body, bits, tag = np.round(x * 2147483647.0).astype("<i4").tobytes(), 32, 1
    elif fmt == "float32":
        body, bits, tag = x.astype("<f4").tobytes(), 32, 3
    elif fmt == "float64":
        body, bits, tag = x.astype("<f8").tobytes(), 64, 3
    else:
        raise ValueError(fmt)
    if format_tag is not None:
        tag = format_tag
    block = ch * bits // 8
    if extensible:
        guid = struct.pack("<H", tag) + bytes([0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
        fmt_chunk = struct.pack("<HHIIHHHHI", 0xFFFE, ch, rate, rate * block, block, bits, 22, bits,
                                3 if ch == 2 else 4) + guid
    else:
        fmt_chunk = struct.pack("<HHIIHH", tag, ch, rate, rate * block, block, bits)

    def chunk(cid, payload, size=None):
        out = cid + struct.pack("<I", len(payload) if size is None else size) + payload
        return out + (b"\0" if len(payload) % 2 else b"")

    parts = [chunk(cid, p) for cid, p in chunks_before]
    parts.append(chunk(b"fmt ", fmt_chunk))
    parts.append(chunk(b"data", body, data_size))
    parts += [chunk(cid, p) for cid, p in chunks_after]
    payload = b"WAVE" + b"".join(parts)
    return riff_id + struct.pack("<I", len(payload) & 0xFFFFFFFF) + payload


def music_like(rate, channels, seconds, seed=1):
    """Several tones with slow amplitude changes plus pink-ish noise, made by sox."""
    tones = ["sine 220", "sine 330", "sine 554", "sine 880", "sine 1760", "sine 3520"]
    per = 3
    out = []
    for c in range(channels):
        parts = tones[c:c + per] + ["pinknoise"]
        words = [w for p in parts for w in p.split()]
        raw = subprocess.run(["sox", "-R", "-c", str(len(parts)), "-r", str(rate), "-n", "-e", "floating-point",
                              "-b", "32", "-t", "raw", "-", "synth", str(seconds)] + words +
                             ["remix", "-", "tremolo", str(1.5 + c), "40", "vol", "0.8"],
                             capture_output=True, check=True).stdout
        out.append(np.frombuffer(raw, dtype="<f4").astype(np.float64))
    n = min(len(x) for x in out)
    return np.stack([x[:n] for x in out], axis=1)


STANDARD_RATES = [16000, 22050, 24000, 32000, 44100, 48000]


def layer12_rate(rate):
    """Layers I and II: the highest standard rate not above the source's, the lowest below them all."""
    return max([r for r in STANDARD_RATES if r <= rate] or [16000])


def nearest_rate(rate):
    """Layer III: the nearest standard rate, ties going up."""
    return min(reversed(STANDARD_RATES), key=lambda r: abs(r - rate))


def info_list(items):
    """The payload of a LIST chunk of type INFO: item id -> text (UTF-8)."""
    out = b"INFO"
    for iid, text in items.items():
        body = text.encode("utf-8") + b"\0"
        out += iid.encode("ascii") + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")
    return out


ID3_FRAMES = {"title": "TIT2", "artist": "TPE1", "album": "TALB", "date": "TYER", "genre": "TCON", "track": "TRCK"}


def id3v23(fields):
    """An ID3v2.3 tag with UTF-16 text frames: ffprobe key -> text."""
    frames = b""
    for key, text in fields.items():
        body = b"\x01" + text.encode("utf-16")
        frames += ID3_FRAMES[key].encode("ascii") + struct.pack(">IH", len(body), 0) + body
    n = len(frames)
    size = bytes([(n >> 21) & 127, (n >> 14) & 127, (n >> 7) & 127, n & 127])
    return b"ID3\x03\x00\x00" + size + frames


def probe_tags(path):
    """The container-level tags ffprobe reads, keys in lower case."""
    import json
    out = subprocess.run(["ffprobe", "-v", "error", "-show_format", "-of", "json", path],
                         capture_output=True, check=True).stdout
    tags = json.loads(out.decode("utf-8")).get("format", {}).get("tags", {})
    return {k.lower(): v for k, v in tags.items()}


def to_wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def music_wave(work, name, rate, seconds):
    """work/name: `seconds` of stereo music-like sound, made once and kept for later runs."""
    os.makedirs(work, exist_ok=True)
    path = os.path.join(work, name)
    if not os.path.exists(path):
        print("Making %d s of stereo music-like sound ..." % seconds, flush=True)
        open(path, "wb").write(wav_bytes(music_like(rate, 2, seconds), rate))
    return path


def music_source(work, name, rate, seconds):
    """Writes `seconds` of stereo music-like sound to work/name; returns its path and its decode."""
    os.makedirs(work, exist_ok=True)
    path = os.path.join(work, name)
    print("Making %d s of stereo music-like sound ..." % seconds, flush=True)
    open(path, "wb").write(wav_bytes(music_like(rate, 2, seconds), rate))
    return path, decode(path)[1]


def run_case(runner, work, line, workers=None, cid="p"):
    """Runs one encoder command line through the runner, which starts it as the program starts
    its encoders. workers: None keeps VEXA_CODEC_WORKERS as it is, 0 drops it, N sets it.
    Returns the exit code, the wall seconds and the peak working set in MiB."""
    cases = os.path.join(work, "case.txt")
    with open(cases, "w", newline="\r\n") as f:
        f.write("%s\t%s\n" % (cid, line))
    res = os.path.join(work, "result.txt")
    cons = os.path.join(work, "console")
    os.makedirs(cons, exist_ok=True)
    env = dict(os.environ)
    if workers is not None:
        env.pop("VEXA_CODEC_WORKERS", None)
        if workers:
            env["VEXA_CODEC_WORKERS"] = str(workers)
    subprocess.run([os.environ.get("VEXA_WINE", "wine"), runner, to_wine_path(cases), to_wine_path(res),
                    to_wine_path(cons)], check=True, env=env)
    fields = open(res).read().split("\t")
    return int(fields[1]), int(fields[2]) / 1000.0, int(fields[4]) / 1024.0

