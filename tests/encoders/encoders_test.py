#!/usr/bin/env python3
"""Runs the two encoder programs on a table of generated inputs and checks every result:
each output walked frame by frame and decoded by real decoders (ffmpeg, and mpg123 too for
Layer I) for layer, mode, bitrate, sample rate, duration and SNR against the source; each bad
input for its message, exit code, missing output and unchanged source.

Under Wine the whole table runs in one process of the runcases helper, which starts the
encoders as the program does (CreateProcessA with the exact command line). With --native
only our Layer I encoder (the native codec) is run, straight from Python."""
import argparse
import atexit
import hashlib
import os
import shutil
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mpegcheck as mc  # noqa: E402

SECONDS = 2.0
FRAME = {1: 384, 2: 1152, 3: 1152}
DELAY = {1: 481, 2: 481, 3: 1105}

# Tags of the tagged sources (INFO item or ffprobe key -> text) and what ffprobe must read back.
TAGS_INFO = {"INAM": "Info Title", "IART": "Info Artist", "IPRD": "Info Album", "ICRD": "2001",
             "IGNR": "Jazz", "ICMT": "From INFO", "ITRK": "4"}
TAGS_ID3 = {"title": "Id3 Title", "artist": "Id3 Artist"}
TAGS_CYRILLIC = {"INAM": "\u041f\u0435\u0441\u043d\u044f", "IART": "\u0413\u0440\u0443\u043f\u043f\u0430"}
TAGS_JAPANESE = {"title": "\u65e5\u672c\u306e\u6b4c", "artist": "\u6b4c\u624b"}
TAG_KEYS = ("title", "artist", "album", "date", "genre", "comment", "track")
INFO_KEYS = {"INAM": "title", "IART": "artist", "IPRD": "album", "ICRD": "date", "IGNR": "genre",
             "ICMT": "comment", "ITRK": "track"}


def info_as_probe(items):
    return {INFO_KEYS[k]: v for k, v in items.items()}


EXPECTED_TAGS = {
    "tinfo": info_as_probe(TAGS_INFO),
    "tid3": TAGS_ID3,
    "tboth": dict(info_as_probe(TAGS_INFO), **TAGS_ID3),   # the ID3v2 tag wins, INFO fills in
    "tcyr": info_as_probe(TAGS_CYRILLIC),
    "tjap": TAGS_JAPANESE,
    "tbad": {"title": "Kept"},
    "layout": {"title": "song", "comment": "ab"},
}
# Settings every tagged and odd-rate source is encoded with: id suffix, program, switches,
# expected (layer, mode, kbit/s) and channels at the output rate.
EVERY_LAYER = [
    ("l1", "low", "-M0 -B128 -L1", (1, "stereo", 256)),
    ("l2", "low", "-M0 -B128 -L2", (2, "stereo", 256)),
    ("l3", "low", "-M0 -B64", (3, "stereo", 128)),
    ("hi", "high", "-QUIT -128 -PRIO=HIGHEST", (3, "stereo", 128)),
]

# Sources: name -> (rate, channels, sample format, extras)
SOURCES = {
    "s44": (44100, 2, "pcm16", {}),
    "m44": (44100, 1, "pcm16", {}),
    "s48x24": (48000, 2, "pcm24", {"extensible": True}),
    "s48xf": (48000, 2, "float32", {"extensible": True}),
    "s32f": (32000, 2, "float32", {}),
    "s22u8": (22050, 2, "pcm8", {}),
    "s24i32": (24000, 2, "pcm32", {}),
    "m16f64": (16000, 1, "float64", {}),
    "m11": (11025, 1, "pcm16", {}),
    "s96": (96000, 2, "pcm16", {}),
    "layout": (44100, 2, "pcm16", {"chunks_before": [(b"LIST", b"INFOINAM\x05\0\0\0song\0\0"), (b"odd ", b"abc")],
                                   "chunks_after": [(b"LIST", b"INFOICMT\x03\0\0\0ab\0\0"), (b"id3 ", b"x")]}),
    "grown": (44100, 2, "pcm16", {"grow": True}),
    # Rates MPEG audio does not have.
    "s88": (88200, 2, "pcm24", {}),
    "m8": (8000, 1, "pcm16", {}),
    # Titles in a LIST/INFO chunk, an ID3v2 tag in an "id3 " chunk, both, other scripts, damage.
    "tinfo": (44100, 2, "pcm16", {"chunks_after": [(b"LIST", mc.info_list(TAGS_INFO))]}),
    "tid3": (44100, 2, "pcm16", {"chunks_after": [(b"id3 ", mc.id3v23(TAGS_ID3))]}),
    "tboth": (44100, 2, "pcm16", {"chunks_before": [(b"LIST", mc.info_list(TAGS_INFO))],
                                  "chunks_after": [(b"ID3 ", mc.id3v23(TAGS_ID3))]}),
    "tcyr": (48000, 2, "pcm16", {"chunks_before": [(b"LIST", mc.info_list(TAGS_CYRILLIC))]}),
    "tjap": (96000, 2, "pcm16", {"chunks_after": [(b"id3 ", mc.id3v23(TAGS_JAPANESE))]}),
    "tbad": (44100, 1, "pcm16", {"chunks_before": [(b"LIST", mc.info_list({"INAM": "Kept", "ICMT": "c" * 100000})),
                                                   (b"id3 ", b"rubbish")]}),
    "big": (44100, 2, "pcm16", {"big": True}),
}

# Cases also run from a folder with blanks in its name, started by their unquoted path.
SPACED = ("h128", "l3m1")

# Good cases: id, program, source, switches, expected (layer, mode, kbit/s, rate, channels), SNR floor (dB)
# (about 3 dB under what was measured) and a text the console must show. High switches are the High template's; Low ones the Low template's.
GOOD = [
    ("h128", "high", "s44", "-QUIT -128 -PRIO=HIGHEST", (3, "stereo", 128, 44100, 2), 19, "priority high"),
    ("h320", "high", "s44", "-QUIT -320 -PRIO=HIGHEST", (3, "stereo", 320, 44100, 2), 30, "320 kbit/s"),
    ("h48mono", "high", "s44", "-QUIT -48 -MONO -PRIO=HIGHEST", (3, "mono", 48, 44100, 1), 17, "mono"),
    ("h94", "high", "s44", "-QUIT -94 -PRIO=HIGHEST", (3, "stereo", 96, 44100, 2), 18, "using 96 kbit/s"),
    ("hmonosrc", "high", "m44", "-QUIT -128 -PRIO=HIGHEST", (3, "mono", 128, 44100, 1), 21, "16-bit PCM, mono"),
    ("hext24", "high", "s48x24", "-QUIT -192 -PRIO=HIGHEST", (3, "stereo", 192, 48000, 2), 22, "24-bit PCM"),
    ("hf64", "high", "m16f64", "-QUIT -64 -PRIO=HIGHEST", (3, "mono", 64, 16000, 1), 21, "64-bit float"),
    ("h11k", "high", "m11", "-QUIT -64 -PRIO=HIGHEST", (3, "mono", 64, 16000, 1), 22, "Resampling 11025 Hz"),
    ("hu8", "high", "s22u8", "-QUIT -96 -PRIO=HIGHEST", (3, "stereo", 96, 22050, 2), 19, "8-bit PCM"),
    ("hlayout", "high", "layout", "-QUIT -128 -PRIO=HIGHEST", (3, "stereo", 128, 44100, 2), 19, "100.0%"),
    # Mode switches an earlier batch of the other quality leaves on the line.
    ("hleftm1", "high", "s44", "-QUIT -128 -M1 -PRIO=HIGHEST", (3, "stereo", 128, 44100, 2), 19, "stereo"),
    ("hleftm3", "high", "s44", "-QUIT -128 -M3 -PRIO=HIGHEST", (3, "stereo", 128, 44100, 2), 19, "stereo"),
    ("lleftmono", "low", "s44", "-MONO -B96 -L2", (2, "mono", 96, 44100, 1), 20, "mono"),
    ("l3m0", "low", "s44", "-M0 -B64", (3, "stereo", 128, 44100, 2), 19, "Layer III"),
    ("l3m1", "low", "s44", "-M1 -B64", (3, "joint", 128, 44100, 2), 20, "joint stereo"),
    ("l3m2", "low", "s44", "-M2 -B64", (3, "stereo", 128, 44100, 2), 19, "dual channel"),
    ("l3m3", "low", "s44", "-M3 -B128", (3, "mono", 128, 44100, 1), 21, "mono"),
    ("l3b47", "low", "s44", "-M0 -B47", (3, "stereo", 96, 44100, 2), 18, "using 96 kbit/s"),
    ("l3f32", "low", "s32f", "-M1 -B80", (3, "joint", 160, 32000, 2), 22, "32000 Hz"),
    ("l3s96", "low", "s96", "-M1 -B96", (3, "joint", 192, 48000, 2), 23, "Resampling 96000 Hz to 48000 Hz"),
    ("l3i32", "low", "s24i32", "-M1 -B64", (3, "joint", 128, 24000, 2), 22, "32-bit PCM"),
    ("l2m0", "low", "s44", "-M0 -B96 -L2", (2, "stereo", 192, 44100, 2), 22, "Layer II"),
    ("l2m1", "low", "s44", "-M1 -B64 -N16 -L2", (2, "joint", 128, 44100, 2), 21, "joint stereo"),
    ("l2m2", "low", "s44", "-M2 -B96 -L2", (2, "dual", 192, 44100, 2), 22, "dual channel"),
    ("l2m3", "low", "m44", "-M3 -B96 -L2", (2, "mono", 96, 44100, 1), 21, "mono"),
    ("l2b24", "low", "s44", "-M0 -B24 -L2", (2, "stereo", 64, 44100, 2), 15, "using 64 kbit/s"),
    ("l2u8", "low", "s22u8", "-M0 -B64 -L2", (2, "stereo", 128, 22050, 2), 23, "22050 Hz"),
    ("l2f64", "low", "m16f64", "-M3 -B64 -L2", (2, "mono", 64, 16000, 1), 16, "16000 Hz"),
    ("l2ext", "low", "s48x24", "-M1 -B128 -L2", (2, "joint/stereo", 256, 48000, 2), 25, "48000 Hz"),
    ("l2grown", "low", "grown", "-M0 -B96 -L2", (2, "stereo", 192, 44100, 2), 22, "Layer II"),
    ("l1m0", "low", "s44", "-M0 -B64 -L1", (1, "stereo", 128, 44100, 2), 17, "Layer I,"),
    ("l1m0x320", "low", "s44", "-M0 -B160 -L1", (1, "stereo", 320, 44100, 2), 26, "320 kbit/s"),
    ("l1n4", "low", "s44", "-M1 -B128 -N4 -L1", (1, "joint", 256, 44100, 2), 27, "bound 4"),
    ("l1n8", "low", "s44", "-M1 -B96 -N8 -L1", (1, "joint", 192, 44100, 2), 24, "bound 8"),
    ("l1n12", "low", "s44", "-M1 -B96 -N12 -L1", (1, "joint", 192, 44100, 2), 22, "bound 12"),
    ("l1n16", "low", "s44", "-M1 -B96 -N16 -L1", (1, "joint", 192, 44100, 2), 21, "bound 16"),
    ("l1m2", "low", "s44", "-M2 -B112 -L1", (1, "dual", 224, 44100, 2), 22, "dual channel"),
    ("l1m3", "low", "m44", "-M3 -B192 -L1", (1, "mono", 192, 44100, 1), 27, "mono"),
    ("l1mono2st", "low", "m44", "-M0 -B64 -L1", (1, "stereo", 128, 44100, 2), 16, "stereo"),
    ("l1b56", "low", "s44", "-M0 -B56 -L1", (1, "stereo", 128, 44100, 2), 17, "using 128 kbit/s"),
    ("l1ext", "low", "s48xf", "-M0 -B192 -L1", (1, "stereo", 384, 48000, 2), 26, "32-bit float"),
    ("l1f32", "low", "s32f", "-M1 -B64 -N12 -L1", (1, "joint", 128, 32000, 2), 20, "32000 Hz"),
    ("l1i32", "low", "s24i32", "-M1 -B64 -N8 -L1", (1, "joint", 128, 24000, 2), 27, "24000 Hz"),
    ("l1u8", "low", "s22u8", "-M0 -B96 -L1", (1, "stereo", 192, 22050, 2), 29, "8-bit PCM"),
    ("l1f64", "low", "m16f64", "-M3 -B32 -L1", (1, "mono", 32, 16000, 1), 19, "16000 Hz"),
    ("l1layout", "low", "layout", "-M0 -B128 -L1", (1, "stereo", 256, 44100, 2), 24, "Layer I,"),
    ("l1big", "low", "big", "-M0 -B128 -L1", (1, "stereo", 256, 44100, 2), 24, "Layer I,"),
]



# SNR floors of those rows by setting and MPEG-2 rate: about 3 dB under the weakest measured.
EVERY_LAYER_FLOORS = {("l1", False): 23, ("l2", False): 25, ("l3", False): 19, ("hi", False): 18,
                      ("l1", True): 39, ("l2", True): 16.5, ("l3", True): 22.5, ("hi", True): 23}


def every_layer_rows():
    """Each tagged or odd-rate source in every layer and in High."""
    rows = []
    for sname in ("tinfo", "tid3", "tboth", "tcyr", "tjap", "tbad", "s96", "s88", "m8", "m11"):
        rate, ch = SOURCES[sname][0], SOURCES[sname][1]
        for suffix, prog, switches, (layer, mode, kbps) in EVERY_LAYER:
            out_rate = mc.layer12_rate(rate) if layer in (1, 2) else mc.nearest_rate(rate)
            mpeg2 = out_rate < 32000
            if ch == 1:
                mode, kbps = "mono", (kbps // 2 if prog == "low" else kbps)
                switches = switches.replace("-M0", "-M3")
            if mpeg2:  # the MPEG-2 rates carry at most 256 (Layer I) or 160 kbit/s
                kbps = min(kbps, 256 if layer == 1 else 160)
                if prog == "low":
                    switches = switches.replace("-B128", "-B64")
                    kbps = 64 if ch == 1 else 128
            shows = "Resampling %d Hz to %d Hz" % (rate, out_rate) if rate != out_rate else "Tags"
            rows.append((sname + "_" + suffix, prog, sname, switches, (layer, mode, kbps, out_rate, ch),
                         EVERY_LAYER_FLOORS[(suffix, mpeg2)], shows))
    return rows


GOOD += every_layer_rows()

# Bad inputs: id, program, source kind, switches, exit code, texts the message must hold.
BAD = [
    ("bnotwav", "low", "notwav", "-M0 -B64", 1, ["not a WAV file"]),
    ("btrunc", "low", "trunc", "-M1 -B64 -L2", 1, ["truncated header"]),
    ("bzero", "high", "zero", "-QUIT -128 -PRIO=HIGHEST", 1, ["zero channels"]),
    ("b3ch", "low", "three", "-M0 -B64 -L1", 1, ["3 channels"]),
    ("badpcm", "high", "adpcm", "-QUIT -128 -PRIO=HIGHEST", 1, ["unsupported encoding"]),
    ("bmissing", "low", "missing", "-M0 -B64", 1, ["cannot open"]),
    ("bdirsrc", "high", "dir", "-QUIT -128 -PRIO=HIGHEST", 1, ["cannot"]),
    ("boutdir", "low", "outdir", "-M0 -B64 -L1", 1, ["cannot create the output file"]),
    ("bfull", "low", "full", "-M0 -B192 -L1", 1, ["disk full"]),
    ("bswhigh", "high", "ok", "-QUIT -FAST -PRIO=HIGHEST", 2, ["unknown switch \"-FAST\""]),
    ("bswlow", "low", "ok", "-M0 -X9", 2, ["unknown switch \"-X9\""]),
    ("bmp3src", "high", "mp3name", "-QUIT -128 -PRIO=HIGHEST", 1, ["is the source itself"]),
    ("bsame", "low", "same", "-M0 -B64", 1, ["is the source itself"]),
]

FAILURES = []


def fail(case, text):
    FAILURES.append("%s: %s" % (case, text))
    print("FAIL %s: %s" % (case, text))


def sha(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()


def make_source(path, name, signals):
    rate, ch, fmt, extra = SOURCES[name]
    x = signals[(rate, ch)]
    kw = {k: v for k, v in extra.items() if k in ("extensible", "chunks_before", "chunks_after")}
    data = mc.wav_bytes(x, rate, fmt, **kw)
    if extra.get("grow"):
        # The recorder stopped early: the sizes claim a minute that was never written.
        data = bytearray(data)
        pos = data.find(b"data")
        data[pos + 4:pos + 8] = (rate * ch * 2 * 60).to_bytes(4, "little")
        data = bytes(data)
    if extra.get("big"):
        # 2.5 GB of a sparse JUNK chunk before fmt: the file is over 2 GB, the samples at its end.
        junk = 2500000000
        head = data[:12] + b"JUNK" + junk.to_bytes(4, "little")
        with open(path, "wb") as f:
            f.write(head)
            f.seek(len(head) + junk)
            f.write(data[12:])
        return
    with open(path, "wb") as f:
        f.write(data)


def bad_source(path, kind, signals):
    x = signals[(44100, 2)][:4410]
    if kind == "notwav":
        open(path, "wb").write(b"This is a text file, not audio.\n" * 10)
    elif kind == "trunc":
        open(path, "wb").write(mc.wav_bytes(x, 44100)[:30])
    elif kind == "zero":
        open(path, "wb").write(mc.wav_bytes(x, 44100, channels=0))
    elif kind == "three":
        open(path, "wb").write(mc.wav_bytes(np.repeat(x[:, :1], 3, axis=1), 44100))
    elif kind == "adpcm":
        open(path, "wb").write(mc.wav_bytes(x, 44100, format_tag=2))
    elif kind == "dir":
        os.makedirs(path)
    elif kind == "rate":
        open(path, "wb").write(mc.wav_bytes(signals[(11025, 1)], 11025))
    elif kind != "missing":
        open(path, "wb").write(mc.wav_bytes(x, 44100))


class Runner:
    def __init__(self, opts):
        self.opts = opts
        self.native = opts.native

    def path(self, p):
        return p if self.native else mc.to_wine_path(p)

    def high_line(self, switches, src, prog=None):
        return '%s %s "%s" >> C:\\hmm.txt' % (self.path(prog or self.opts.bladeenc), switches, self.path(src))

    def low_line(self, src, out, switches, prog=None):
        return '%s "%s" "%s" %s' % (self.path(prog or self.opts.codec), self.path(src), self.path(out), switches)

    def run(self, lines, work):
        """lines: id -> command line. Returns id -> (exit code, console text)."""
        outdir = os.path.join(work, "console")
        os.makedirs(outdir, exist_ok=True)
        results = {}
        if self.native:
            import shlex
            for cid, line in lines.items():
                p = subprocess.run(shlex.split(line), capture_output=True, text=True)
                results[cid] = (p.returncode, p.stdout + p.stderr)
            return results
        cases = os.path.join(work, "cases.txt")
        with open(cases, "w", newline="\r\n") as f:
            for cid, line in lines.items():
                f.write("%s\t%s\n" % (cid, line))
        res = os.path.join(work, "results.txt")
        wine = os.environ.get("VEXA_WINE", "wine")
        subprocess.run([wine, self.opts.runner, mc.to_wine_path(cases), mc.to_wine_path(res),
                        mc.to_wine_path(outdir)], check=True)
        for row in open(res):
            cid, code = row.rstrip("\r\n").split("\t")[:2]
            text = open(os.path.join(outdir, cid + ".out"), "rb").read().decode("latin-1")
            results[cid] = (int(code), text)
        return results


def check_good(case, src, out, code, text, signals):
    cid, prog, sname, switches, (layer, mode, kbps, rate, ch), floor, shows = case
    if code != 0:
        return fail(cid, "exit code %d: %s" % (code, text.strip()))
    if shows not in text:
        fail(cid, "console does not show %r:\n%s" % (shows, text))
    if not os.path.exists(out):
        return fail(cid, "no output file")
    if os.path.exists(out + ".part~"):
        fail(cid, "temporary file left behind")
    try:
        frames = mc.walk(out)
    except mc.StreamError as e:
        return fail(cid, "invalid stream: %s" % e)
    h = frames[-1]
    got = (h["layer"], h["mode"], h["bitrate"], h["rate"])
    # TwoLAME decides frame by frame whether joint stereo pays: "joint/stereo" takes either.
    if got[0] != layer or got[2:] != (kbps, rate) or not all(f["mode"] in mode.split("/") for f in frames):
        fail(cid, "stream is %s, expected %s" % (got, (layer, mode, kbps, rate)))
    if layer == 1 and mode == "joint" and 4 * (h["mode_ext"] + 1) != int(switches.split("-N")[1].split()[0]):
        fail(cid, "joint-stereo bound %d" % (4 * (h["mode_ext"] + 1)))
    src_rate, src_ch = SOURCES[sname][0], SOURCES[sname][1]
    ref = signals[(src_rate, src_ch)]
    if src_rate != rate:
        ref = resample(ref, src_rate, rate)
    drate, dec = mc.decode(out, "ffmpeg")
    if drate != rate or dec.shape[1] != ch:
        fail(cid, "ffmpeg decodes %d Hz, %d channels" % (drate, dec.shape[1]))
    slack = FRAME[layer] + DELAY[layer]
    if abs(len(dec) - len(ref)) > slack:
        fail(cid, "duration %d samples, source %d (allowed difference %d)" % (len(dec), len(ref), slack))
    snr, lag = mc.snr_db(ref, dec)
    extra = ""
    if snr < floor:
        fail(cid, "SNR %.2f dB below %.1f dB (delay %d)" % (snr, floor, lag))
    if layer == 1:
        _, dec2 = mc.decode(out, "mpg123")
        snr2, _ = mc.snr_db(ref, dec2)
        agree, _ = mc.snr_db(dec[:len(dec2)], dec2[:len(dec)], 64)
        extra = "  mpg123 %.2f dB, decoders agree to %.1f dB" % (snr2, agree)
        if snr2 < floor:
            fail(cid, "mpg123: SNR %.2f dB below %.1f dB" % (snr2, floor))
        if agree < 50:
            fail(cid, "ffmpeg and mpg123 disagree (%.1f dB)" % agree)
    want_tags = EXPECTED_TAGS.get(sname, {})
    got_tags = mc.probe_tags(out)
    if {k: got_tags.get(k) for k in TAG_KEYS if k in got_tags or k in want_tags} != want_tags:
        fail(cid, "tags %r, expected %r" % (got_tags, want_tags))
    if sname in ("tbad", "layout") and "Warning:" not in text:
        fail(cid, "no warning about the damaged tags:\n%s" % text)
    if want_tags:
        extra += "  tags ok"
    elif open(out, "rb").read(3) == b"ID3":
        fail(cid, "an ID3v2 tag for a source without tags")
    print("  %-10s %-9s %-6s %3d kbit/s %5d Hz  SNR %6.2f dB (floor %4.1f) delay %4d%s" %
          (cid, "Layer " + "I" * layer, mode, kbps, rate, snr, floor, lag, extra))


# Programs and switches that bring the 96 kHz two-tone source to 48 kHz.
ALIAS = [("alias_l3", "low", "-M3 -B320"), ("alias_hi", "high", "-QUIT -320 -MONO -PRIO=HIGHEST"),
         ("alias_l2", "low", "-M3 -B192 -L2")]


def check_alias(cid, out, result):
    code, text = result
    if code != 0 or not os.path.exists(out):
        return fail(cid, "exit code %d: %s" % (code, text.strip()))
    rate, x = mc.decode(out, "ffmpeg")
    x = x[rate // 2:rate // 2 + 32768, 0]
    energy = np.abs(np.fft.rfft(x * np.hanning(len(x)))) ** 2
    freq = np.fft.rfftfreq(len(x), 1.0 / rate)

    def power(f):
        return energy[(freq > f - 40) & (freq < f + 40)].sum()

    below = 10 * np.log10(power(1000) / max(power(18000), 1e-30))
    # The resampler we use leaves it 150 dB down before coding; LAME's own left it about 40 dB down.
    if rate != 48000 or below < 80:
        fail(cid, "%d Hz, the 30 kHz tone folded to 18 kHz only %.1f dB under the 1 kHz tone" % (rate, below))
    print("  %-10s 18 kHz alias %.1f dB under the 1 kHz tone" % (cid, below))


_resampled = {}


def resample(x, src_rate, dst_rate):
    key = (x.shape, src_rate, dst_rate)
    if key not in _resampled:
        raw = subprocess.run(["sox", "-t", "f32", "-r", str(src_rate), "-c", str(x.shape[1]), "-",
                              "-t", "f32", "-", "rate", "-v", str(dst_rate)],
                             input=x.astype("<f4").tobytes(), capture_output=True, check=True).stdout
        _resampled[key] = np.frombuffer(raw, dtype="<f4").reshape(-1, x.shape[1]).astype(np.float64)
    return _resampled[key]


def small_disk(mnt):
    """A 64 kB file system mounted at `mnt` (made here), for a disk that fills up while an
    encoder writes; unmounted at exit, lazily, since the Wine server may still hold the folder.
    False where this machine cannot mount one."""
    os.makedirs(mnt)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", mnt], capture_output=True).returncode != 0:
        print("  (disk-full case skipped: cannot mount a small file system here)")
        return False
    atexit.register(lambda: subprocess.run(["umount", "-l", mnt], capture_output=True))
    return True


def fresh_work(opts):
    """The work folder, emptied (file systems mounted in it let go); checks the Wine environment."""
    if not opts.native and ("VEXA_WINE" not in os.environ or "WINEPREFIX" not in os.environ):
        sys.exit("run under the project's Wine environment (. scripts/env.sh)")
    work = os.path.abspath(opts.work)
    if os.path.isdir(work):
        for line in open("/proc/mounts"):
            point = line.split()[1]
            if point.startswith(work + "/"):
                subprocess.run(["umount", "-l", point], capture_output=True)
        shutil.rmtree(work)
    os.makedirs(work)
    return work


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bladeenc")
    ap.add_argument("--codec", required=True)
    ap.add_argument("--runner")
    ap.add_argument("--native", action="store_true")
    ap.add_argument("--work", required=True)
    opts = ap.parse_args()
    work = fresh_work(opts)
    runner = Runner(opts)

    good = [c for c in GOOD if not opts.native or (c[1] == "low" and c[4][0] == 1)]
    bad = [c for c in BAD if not opts.native or (c[1] == "low" and "-L1" in c[3] or c[2] in ("notwav", "missing"))]

    signals = {}
    for rate, ch, _, _ in list(SOURCES.values()) + [(11025, 1, 0, 0)]:
        if (rate, ch) not in signals:
            signals[(rate, ch)] = mc.music_like(rate, ch, SECONDS)

    # The program starts the encoders by their unquoted path in the Windows directory,
    # which may hold blanks: a few cases run copies installed in such a folder.
    programs = {}
    if not opts.native:
        spaced = os.path.join(work, "My Windows")
        os.makedirs(spaced)
        programs = {"high": os.path.join(spaced, "Bladeenc.exe"), "low": os.path.join(spaced, "Codec.exe")}
        shutil.copy(opts.bladeenc, programs["high"])
        shutil.copy(opts.codec, programs["low"])
        good += [(c[0] + "_sp",) + c[1:] for c in good if c[0] in SPACED]

    lines, plan = {}, {}
    for case in good:
        cid, prog, sname = case[:3]
        exe = programs.get(prog) if cid.endswith("_sp") else None
        d = os.path.join(work, cid)
        os.makedirs(d)
        src = os.path.join(d, "source file.wav" if prog == "high" else "source.wav")
        make_source(src, sname, signals)
        if prog == "high":
            out = src[:-3] + "mp3"
            lines[cid] = runner.high_line(case[3], src, exe)
        else:
            out = os.path.join(d, "out file.mp" + str(case[4][0]))
            lines[cid] = runner.low_line(src, out, case[3], exe)
        if exe:
            lines[cid] += "\t" + runner.path(exe)
        plan[cid] = (case, src, out)

    full_mounted = False
    for case in bad:
        cid, prog, kind, switches = case[:4]
        d = os.path.join(work, cid)
        os.makedirs(d)
        src = os.path.join(d, "input.mp3" if kind == "mp3name" else "input.wav")
        bad_source(src, kind, signals)
        out = os.path.join(d, "output.mp3")
        if kind == "outdir":
            out = os.path.join(d, "no such folder", "output.mp3")
        if kind == "same":
            out = src
        if kind == "full":
            # A 64 kB file system: the Layer I stream of 2 s at 384 kbit/s does not fit.
            make_source(src, "s44", signals)
            mnt = os.path.join(d, "full")
            if not small_disk(mnt):
                continue
            full_mounted = mnt
            out = os.path.join(mnt, "output.mpg")
        if prog == "high":
            out = src[:-3] + "mp3"
            lines[cid] = runner.high_line(switches, src)
        else:
            lines[cid] = runner.low_line(src, out, switches)
        plan[cid] = (case, src, out, sha(src) if os.path.isfile(src) else None)

    # A 30 kHz tone in a 96 kHz source must be gone at 48 kHz, not folded down to 18 kHz.
    alias_src = os.path.join(work, "alias96.wav")
    if not opts.native:
        tones = np.stack([0.4 * np.sin(2 * np.pi * f * np.arange(96000 * 2) / 96000) for f in (1000, 30000)], 1)
        open(alias_src, "wb").write(mc.wav_bytes(tones.sum(axis=1, keepdims=True) / 2, 96000))
        for cid, prog, switches in ALIAS:
            d = os.path.join(work, cid)
            os.makedirs(d)
            src = os.path.join(d, "alias96.wav")
            shutil.copy(alias_src, src)
            if prog == "high":
                lines[cid] = runner.high_line(switches, src)
                plan[cid] = src[:-3] + "mp3"
            else:
                plan[cid] = os.path.join(d, "alias.mp" + ("2" if "-L2" in switches else "3"))
                lines[cid] = runner.low_line(src, plan[cid], switches)

    hmm = None
    if not opts.native:
        hmm = os.path.join(os.environ["WINEPREFIX"], "drive_c", "hmm.txt")
        if os.path.exists(hmm):
            os.remove(hmm)
    results = runner.run(lines, work)
    if full_mounted:
        leftovers = os.listdir(full_mounted)
        if leftovers:
            fail("bfull", "files left on the full disk: %s" % leftovers)

    print("Encoded files (%d):" % len(good))
    for case in good:
        cid = case[0]
        _, src, out = plan[cid]
        if cid not in results:
            fail(cid, "did not run")
            continue
        code, text = results[cid]
        check_good(case, src, out, code, text, signals)

    if not opts.native:
        print("Tones above the new rate's band (%d):" % len(ALIAS))
        for cid, _, _ in ALIAS:
            check_alias(cid, plan[cid], results[cid])

    print("Bad inputs (%d):" % len(bad))
    for case in bad:
        cid, prog, kind, switches, want_code, says = case
        if cid not in plan:
            continue
        _, src, out, digest = plan[cid]
        code, text = results[cid]
        # The one-line message: the last line that starts with the program's name.
        named_lines = [l for l in text.splitlines() if l.startswith(("Bladeenc: ", "Codec: "))]
        msg = named_lines[-1] if named_lines else ""
        if code != want_code:
            fail(cid, "exit code %d, expected %d (%s)" % (code, want_code, msg))
        for s in says:
            if s not in msg:
                fail(cid, "message %r lacks %r" % (msg, s))
        if want_code == 1:
            named = out if kind in ("outdir", "full") else src
            if runner.path(named) not in msg:
                fail(cid, "message %r does not name %s" % (msg, runner.path(named)))
        if kind != "same" and kind != "mp3name" and os.path.exists(out):
            fail(cid, "an output file was written")
        if kind != "full" and os.path.exists(out + ".part~"):
            fail(cid, "temporary file left behind")
        if digest and sha(src) != digest:
            fail(cid, "the source was changed")
        print("  %-10s exit %d  %s" % (cid, code, msg))

    if hmm and os.path.exists(hmm):
        fail("tail", "C:\\hmm.txt was created")
    print("%d failure(s)" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
