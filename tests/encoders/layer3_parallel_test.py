#!/usr/bin/env python3
"""Layer III on several workers (Bladeenc and the quick codec) against the same sources coded in
one pass (VEXA_CODEC_WORKERS=1). For every case: the stretched stream has as many frames as the
one-pass stream; its Info frame tells the truth (frame count, byte count, seek table within one
256th, encoder delay as LAME's, padding that makes frames x samples per frame = delay + source +
padding, music CRC of the frames after it, tag CRC) and keeps LAME's encoder fields; the first
kept frame of every stretch after the first has main_data_begin 0; ffmpeg decodes exactly the
source's length (after resampling, the one-pass length); the SNR against the source is within
0.05 dB of one pass; mpg123 decodes the stretched stream without a complaint, to the same
length; the console's progress counts up. On a steady tone no click at a join:
within two frames of a join the largest sample-to-sample step of the decode is no larger than
elsewhere (2 % margin) and the RMS of decode minus source in a 2304-sample window around each
join is no more than 1.25 times the largest such RMS elsewhere. A file shorter than two stretches
takes the one-pass road (the same bytes as one pass). A full disk while the workers run: exit 1,
the one-line message, no output."""
import argparse
import os
import re
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import encoders_test as et  # noqa: E402
import mpegcheck as mc  # noqa: E402

S = 884736          # source samples in a Layer III stretch (20 s at 44.1 kHz)
WARMUP = 20         # frames each stretch's encoder codes before its own
LOOKAHEAD = 24      # a remainder shorter than this many frames joins the stretch before
MANY = 4            # workers for the cut encode
DELAY = 576         # LAME's encoder delay, as its Info frame gives it

# id, program, source rate, channels, signal, length (samples), switches, tags
CASES = [
    ("hs128", "high", 44100, 2, "music", 2 * S + 300000, "-128", False),
    ("hmono22", "high", 22050, 1, "music", 2 * S + 5000, "-64 -MONO", False),
    ("hres40k", "high", 40000, 2, "music", 2 * S + 100000, "-160", False),    # resampled to 44.1 kHz
    ("htagged", "high", 44100, 2, "music", 2 * S + 20000, "-192", True),
    ("htone", "high", 44100, 2, "tone", 3 * S + 30000, "-128", False),
    ("lj128", "low", 44100, 2, "music", 2 * S + 400000, "-M1 -B64", False),
    ("ls320", "low", 48000, 2, "music", 2 * S + 9000, "-M0 -B160", False),
    ("lmono16", "low", 16000, 1, "music", 2 * S + 1000, "-M3 -B32", False),
    ("ltone", "low", 44100, 2, "tone", 3 * S + 30000, "-M1 -B64", False),
    ("lshort", "low", 44100, 2, "music", S + S // 2, "-M1 -B64", False),    # shorter than two stretches
    ("l48", "low", 44100, 2, "music", 2 * S + 40000, "-M0 -B24", False),    # two-channel " 48 KBit/S"
    # The smallest frames (24 bytes), quiet where stretches end: an encoder is flushed to
    # complete its stretch's frames.
    ("lmono8", "low", 24000, 1, "quiet joins", 2 * S + 30000, "-M3 -B8", False),
    ("lmono8s", "low", 22050, 1, "music", 2 * S + 30000, "-M3 -B8", False),
]
TAGS = {"INAM": "Stretched song", "IART": "Four workers"}

FAILURES = []


def fail(case, text):
    FAILURES.append("%s: %s" % (case, text))
    print("FAIL %s: %s" % (case, text))


def crc16(data, crc=0):
    table = crc16.table
    for b in data:
        crc = (crc >> 8) ^ table[(crc ^ b) & 0xFF]
    return crc


def _table():
    t = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
        t.append(c)
    return t


crc16.table = _table()


def signal(kind, rate, ch, n):
    if kind == "tone":
        t = np.arange(n) / rate
        return np.stack([0.5 * np.sin(2 * np.pi * 1000 * t)] * ch, axis=1)
    x = mc.music_like(rate, ch, n / rate + 0.1)[:n]
    if kind == "quiet joins":  # silence from 2 s before each stretch's end to 1 s after
        for k in range(1, n // S + 1):
            x[max(0, k * S - 2 * rate):k * S + rate] = 0
    return x


def stream_of(path):
    """The bytes after any ID3v2 tag, and the frames (offset, header) in them."""
    data = open(path, "rb").read()
    if data[:3] == b"ID3":
        data = data[10 + ((data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]):]
    frames, pos = [], 0
    while pos + 4 <= len(data):
        hdr = mc.parse_header(data[pos:pos + 4])
        frames.append((pos, hdr))
        pos += hdr["length"]
    if pos != len(data):
        raise mc.StreamError("the stream does not end with a whole frame")
    return data, frames


def side_info(hdr):
    if hdr["mpeg1"]:
        return 17 if hdr["mode"] == "mono" else 32
    return 9 if hdr["mode"] == "mono" else 17


def main_data_begin(data, pos, hdr):
    at = pos + 4 + (2 if hdr["crc"] else 0)
    return (data[at] << 1 | data[at + 1] >> 7) if hdr["mpeg1"] else data[at]


def info_fields(data, frames):
    """The Info frame's fields; None when the stream has none (LAME writes none in a frame too
    small to hold it)."""
    pos, hdr = frames[0]
    tag = pos + 4 + side_info(hdr)
    if data[tag:tag + 4] not in (b"Info", b"Xing"):
        return None
    be = lambda at, n: int.from_bytes(data[tag + at:tag + at + n], "big")  # noqa: E731
    dp = be(141, 3)
    return {"tag": tag, "frames": be(8, 4), "bytes": be(12, 4), "toc": list(data[tag + 16:tag + 116]),
            "encoder": data[tag + 116:tag + 141], "delay": dp >> 12, "padding": dp & 0xFFF,
            "length": be(148, 4), "music_crc": be(152, 2), "tag_crc": be(154, 2)}


def check_info(cid, data, frames, samples, one_info):
    """The Info frame against the stream it heads."""
    info = info_fields(data, frames)
    music = frames[1:]
    body = data[music[0][0]:]
    spf = 1152 if music[0][1]["mpeg1"] else 576
    want = {"frames": len(music), "bytes": len(data), "length": len(data), "music_crc": crc16(body),
            "tag_crc": crc16(data[:info["tag"] + 154]), "delay": DELAY}
    for k, v in want.items():
        if info[k] != v:
            fail(cid, "Info frame: %s %d, the stream says %d" % (k, info[k], v))
    if len(music) * spf != info["delay"] + samples + info["padding"]:
        fail(cid, "Info frame: %d frames of %d samples are not delay %d + %d samples + padding %d"
             % (len(music), spf, info["delay"], samples, info["padding"]))
    for i in range(1, 100):
        off = music[i * len(music) // 100][0] - music[0][0]
        exact = 256.0 * off / len(body)
        if abs(info["toc"][i] - exact) > 1.01:
            fail(cid, "Info frame: seek entry %d is %d, the stream says %.2f" % (i, info["toc"][i], exact))
            break
    if info["encoder"] != one_info["encoder"]:
        fail(cid, "Info frame: the encoder's fields differ from LAME's own")
    return info


def steps_and_errors(dec, ref, joins, frame):
    """Largest step and largest window RMS error near the joins and elsewhere."""
    step = np.abs(np.diff(dec, axis=0)).max(axis=1)
    near = np.zeros(len(step), bool)
    for j in joins:
        near[max(j - 2 * frame, 0):j + 2 * frame] = True
    body = np.zeros(len(step), bool)
    body[4 * frame:len(step) - 4 * frame] = True
    err = (dec[:len(ref)] - ref[:len(dec)]).mean(axis=1)
    win = 2304
    rms = lambda c: np.sqrt(np.mean(err[c - win // 2:c + win // 2] ** 2))  # noqa: E731
    at_joins = max(rms(j) for j in joins)
    others = [rms(c) for c in range(4 * frame + win, len(err) - 4 * frame - win, win // 2)
              if all(abs(c - j) > win for j in joins)]
    return step[near & body].max(), step[~near & body].max(), at_joins, max(others)


def progress_counts_up(text, seconds):
    """The progress lines never go back and end at 100 %. The line comes at most every quarter
    second: an encode of over half a second (from the last line's speed and the audio's
    `seconds`) shows one before its end too."""
    lines = re.findall(r"([\d.]+)%\s+[\d:.]+ elapsed\s+([\d.]+)x real time", text)
    vals = [float(v) for v, _ in lines]
    if not vals or vals[-1] != 100.0 or any(b < a for a, b in zip(vals, vals[1:])):
        return False
    speed = float(lines[-1][1])
    return len(vals) >= 2 or (speed > 0 and seconds / speed < 0.5)


def check(case, outs, x, results):
    cid, prog, rate, ch, kind, n, switches, tagged = case
    for w, path in outs.items():
        code, text = results[w][cid]
        if code != 0 or "Done" not in text or not os.path.exists(path):
            return fail(cid, "%d worker(s): exit %d: %s" % (w, code, text.strip()[-400:]))
        if not re.search(r"^Workers: +%d\r?$" % w, text, re.M):
            return fail(cid, "%d worker(s): the console does not show the workers" % w)
        if not progress_counts_up(text, n / rate):
            fail(cid, "%d worker(s): the progress line does not count up to 100 %%" % w)
    one, many = outs[1], outs[MANY]
    try:
        da_, fa = stream_of(one)
        db_, fb = stream_of(many)
    except (mc.StreamError, KeyError) as e:
        return fail(cid, "invalid stream: %s" % e)
    if len(fa) != len(fb):
        fail(cid, "frames: one pass %d, cut %d" % (len(fa), len(fb)))
    one_info = info_fields(da_, fa)
    out_rate = fb[0][1]["rate"]
    _, da = mc.decode(one)
    _, db = mc.decode(many)
    resampled = n * out_rate / rate
    samples = n if out_rate == rate else round(resampled)
    if one_info is None:
        # No Info frame, no exact length: the stretched stream decodes as long as one pass.
        if info_fields(db_, fb) is not None or len(da) != len(db):
            fail(cid, "without LAME's Info frame: decoded lengths %d one pass, %d cut" % (len(da), len(db)))
    elif abs(len(da) - resampled) > 1 or len(db) != len(da):
        fail(cid, "decoded lengths: one pass %d, cut %d, source %d (%.1f at %d Hz)" % (len(da), len(db), n, resampled,
                                                                                       out_rate))
    # A second decoder: the bytes a stretch's last frame kept for frames that were coded anew
    # by the next stretch's encoder are read as ancillary data, without a complaint.
    p = subprocess.run(["mpg123", "-s", many], capture_output=True)
    complaints = [l for l in p.stderr.decode("latin-1").splitlines()
                  if re.search(r"warn|error|illegal|invalid|bad|too big|skip", l, re.I)]
    if p.returncode != 0 or complaints or (one_info and len(p.stdout) // (2 * db.shape[1]) != len(db)):
        fail(cid, "mpg123: exit %d, %d samples (ffmpeg %d), %s" % (p.returncode, len(p.stdout) // (2 * db.shape[1]),
                                                                   len(db), complaints[:3]))
    short = n < 2 * S
    if short:
        if open(one, "rb").read() != open(many, "rb").read():
            fail(cid, "shorter than a stretch, yet not the one-pass stream")
    else:
        music = fb[1:] if one_info else fb
        if one_info:
            check_info(cid, db_, fb, len(da), one_info)
        spf = 1152 if music[0][1]["mpeg1"] else 576
        per = S // spf  # frames in a stretch
        starts = [k * per for k in range(1, samples // S + 1) if samples - k * S >= LOOKAHEAD * spf]
        borrowing = [k for k in starts if main_data_begin(db_, music[k][0], music[k][1]) != 0]
        if borrowing:
            fail(cid, "the first kept frames %s borrow from the frames before them" % borrowing)
    # Resampled: both against the source resampled here (the same reference for both).
    ref = x if out_rate == rate else et.resample(x, rate, out_rate)[:len(da)]
    snr_a, lag_a = mc.snr_db(ref, da)
    snr_b, lag_b = mc.snr_db(ref, db)
    if lag_b != lag_a or (one_info and lag_a != 0):
        fail(cid, "decodes start late: one pass by %d, cut by %d samples" % (lag_a, lag_b))
    if abs(snr_a - snr_b) > 0.05:
        fail(cid, "SNR %.3f dB, one pass %.3f dB" % (snr_b, snr_a))
    extra = ""
    if kind == "tone" and not short:
        joins = [k * S for k in range(1, n // S + 1)]
        frame = 1152
        r = ref if ref.shape[1] == db.shape[1] else ref.mean(axis=1, keepdims=True)
        s_near, s_else, e_near, e_else = steps_and_errors(db, r, joins, frame)
        if s_near > 1.02 * s_else:
            fail(cid, "a click at a join: step %.4f there, %.4f elsewhere" % (s_near, s_else))
        if e_near > 1.25 * e_else:
            fail(cid, "error at a join: RMS %.2e there, at most %.2e elsewhere" % (e_near, e_else))
        extra = "  step at joins %.4f (elsewhere %.4f), error RMS %.1e (%.1e)" % (s_near, s_else, e_near, e_else)
    print("  %-8s %6d frames  SNR %7.3f / %7.3f dB  decoded %d%s" % (cid, len(fb), snr_a, snr_b, len(db), extra))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bladeenc", required=True)
    ap.add_argument("--codec", required=True)
    ap.add_argument("--runner", required=True)
    ap.add_argument("--work", required=True)
    opts = ap.parse_args()
    opts.native = False
    work = et.fresh_work(opts)
    runner = et.Runner(opts)

    lines = {1: {}, MANY: {}}
    plan = {}
    for case in CASES:
        cid, prog, rate, ch, kind, n, switches, tagged = case
        x = signal(kind, rate, ch, n)
        image = mc.wav_bytes(x, rate, chunks_after=[(b"LIST", mc.info_list(TAGS))] if tagged else ())
        x = np.round(np.clip(x, -1, 1) * 32767) / 32768  # what the file holds
        outs = {}
        for w in lines:
            d = os.path.join(work, cid, "w%d" % w)
            os.makedirs(d)
            src = os.path.join(d, "source.wav")
            open(src, "wb").write(image)
            if prog == "high":
                outs[w] = os.path.join(d, "source.mp3")
                lines[w][cid] = runner.high_line(switches, src)
            else:
                outs[w] = os.path.join(d, "out.mp3")
                lines[w][cid] = runner.low_line(src, outs[w], switches)
        plan[cid] = (case, x, outs)

    # Disk full while the workers run: 60 s do not fit in 64 kB.
    full = None
    d = os.path.join(work, "full")
    if et.small_disk(os.path.join(d, "mnt")):
        full = os.path.join(d, "mnt")
        src = os.path.join(d, "source.wav")
        open(src, "wb").write(mc.wav_bytes(signal("music", 44100, 2, 3 * S), 44100))
        lines[MANY]["full"] = runner.low_line(src, os.path.join(full, "out.mp3"), "-M1 -B160")

    results = {}
    for w in lines:
        os.environ["VEXA_CODEC_WORKERS"] = str(w)
        try:
            results[w] = runner.run(lines[w], os.path.join(work, "run%d" % w))
        finally:
            del os.environ["VEXA_CODEC_WORKERS"]

    print("Layer III, one worker against %d, %d cases:" % (MANY, len(CASES)))
    for case in CASES:
        _, x, outs = plan[case[0]]
        check(case, outs, x, results)

    if full:
        code, text = results[MANY]["full"]
        msg = [l for l in text.splitlines() if l.startswith("Codec: ")]
        want = "Codec: %s: cannot write the output file (disk full)" % runner.path(os.path.join(full, "out.mp3"))
        if code != 1 or msg != [want]:
            fail("full", "exit %d, messages %r, expected %r" % (code, msg, want))
        if os.listdir(full):
            fail("full", "files left behind: %s" % os.listdir(full))
        print("  full     exit %d  %s" % (code, msg[0] if msg else ""))
    print("%d failure(s)" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
