#!/usr/bin/env python3
"""The quick codec's Layers I and II coded on several workers against the same sources coded
in one pass (VEXA_CODEC_WORKERS=1): the same frames, header fields and length; decoded, the
two differ by no more than one encode's own coding noise (RMS of the difference of the two
decodes <= RMS of one-pass decode minus source), their SNR against the source within 0.05 dB,
and on a tone the largest sample-to-sample step within two frames of a join is no larger
than elsewhere (5 % margin). Also a failure while workers run (disk full: exit 1, the
one-line message, no output) and, under Wine, a wave of over 2.5 GB."""
import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import encoders_test as et  # noqa: E402
import mpegcheck as mc  # noqa: E402

S = 294912          # samples in a stretch (both layers)
DELAY = 481         # the filterbanks' delay, flushed by Layer I
MANY = 4            # workers for the cut encode

# id, rate, channels, signal, length (samples), switches
CASES = [
    ("l2j128", 44100, 2, "music", 2 * S + 1, "-M1 -B64 -L2"),        # the last stretch holds only the last frame
    ("l2s256", 44100, 2, "music", 3 * S + 700, "-M0 -B128 -L2"),
    ("l2mono22", 22050, 1, "music", 3 * S - 1000, "-M3 -B64 -L2"),
    ("l2short", 44100, 2, "music", S // 2, "-M0 -B128 -L2"),           # shorter than one stretch
    ("l2tone", 44100, 2, "tone", 3 * S + 5000, "-M1 -B128 -L2"),
    ("l1s", 44100, 2, "music", 2 * S, "-M0 -B128 -L1"),               # a multiple of the stretch: only the flush is left
    ("l1n4", 44100, 2, "music", 2 * S + 3000, "-M1 -B96 -N4 -L1"),
    ("l1n8", 44100, 2, "music", 2 * S + 3000, "-M1 -B96 -N8 -L1"),
    ("l1n12", 44100, 2, "music", 2 * S + 3000, "-M1 -B96 -N12 -L1"),
    ("l1n16", 44100, 2, "music", 2 * S + 3000, "-M1 -B96 -N16 -L1"),
    ("l1mono22", 22050, 1, "music", 2 * S - DELAY, "-M3 -B96 -L1"),  # the last frame ends a stretch
    ("l1short", 44100, 2, "music", S // 3, "-M0 -B128 -L1"),
    ("l1tone", 44100, 2, "tone", 3 * S + 5000, "-M0 -B128 -L1"),
]

FAILURES = []


def fail(case, text):
    FAILURES.append("%s: %s" % (case, text))
    print("FAIL %s: %s" % (case, text))


def signal(kind, rate, ch, n):
    if kind == "tone":
        t = np.arange(n) / rate
        x = 0.5 * np.sin(2 * np.pi * 1000 * t)
        return np.stack([x] * ch, axis=1)
    return mc.music_like(rate, ch, n / rate + 0.1)[:n]


def expected_frames(layer, n):
    return -(-(n + DELAY) // 384) if layer == 1 else -(-n // 1152)


def aligned(ref, dec, lag):
    out = np.zeros_like(ref)
    seg = dec[lag:lag + len(ref)]
    out[:len(seg)] = seg
    return out


def largest_steps(dec, joins, frame):
    """Largest sample-to-sample step within two frames of a join, and elsewhere (the first
    and last two frames left out)."""
    step = np.abs(np.diff(dec, axis=0)).max(axis=1)
    near = np.zeros(len(step), bool)
    for j in joins:
        near[max(j - 2 * frame, 0):j + 2 * frame] = True
    body = np.zeros(len(step), bool)
    body[2 * frame:len(step) - 2 * frame] = True
    return step[near & body].max(), step[~near & body].max()


def check(case, one, many, src, console):
    cid, rate, ch, kind, n, switches = case
    layer = 1 if "-L1" in switches else 2
    for label, (code, text), path in (("one worker", console[0], one), ("%d workers" % MANY, console[1], many)):
        if code != 0 or "Done:" not in text:
            return fail(cid, "%s: exit %d: %s" % (label, code, text.strip()))
        if "Workers: %d" % (1 if path == one else MANY) not in text:
            return fail(cid, "%s: the console does not show the workers:\n%s" % (label, text))
    try:
        fa, fb = mc.walk(one), mc.walk(many)
    except mc.StreamError as e:
        return fail(cid, "invalid stream: %s" % e)
    want = expected_frames(layer, n)
    if len(fa) != want or len(fb) != want:
        fail(cid, "frames: one pass %d, cut %d, expected %d" % (len(fa), len(fb), want))
    keys = ("layer", "mpeg1", "rate", "bitrate", "mode", "mode_ext", "pad", "crc")
    ha = [tuple(f[k] for k in keys) for f in fa]
    hb = [tuple(f[k] for k in keys) for f in fb]
    if ha != hb:
        first = next(i for i in range(min(len(ha), len(hb))) if ha[i] != hb[i]) if ha[:len(hb)] != hb[:len(ha)] else min(len(ha), len(hb))
        fail(cid, "header fields differ from frame %d" % first)
    if os.path.getsize(one) != os.path.getsize(many):
        fail(cid, "length %d, one pass %d" % (os.path.getsize(many), os.path.getsize(one)))
    pads = sum(f["pad"] for f in fa)

    _, da = mc.decode(one)
    _, db = mc.decode(many)
    snr_a, lag = mc.snr_db(src, da)
    snr_b, lag_b = mc.snr_db(src, db)
    if lag != lag_b:
        fail(cid, "delay %d, one pass %d" % (lag_b, lag))
    if abs(snr_a - snr_b) > 0.05:
        fail(cid, "SNR %.3f dB, one pass %.3f dB" % (snr_b, snr_a))
    ref = src if src.shape[1] == da.shape[1] else src.mean(axis=1, keepdims=True)
    noise = np.sqrt(np.mean((aligned(ref, da, lag) - ref) ** 2))
    m = min(len(da), len(db))
    diff = np.sqrt(np.mean((da[:m] - db[:m]) ** 2)) if len(da) == len(db) else np.inf
    if not diff <= noise:
        fail(cid, "decodes differ by RMS %.2e, more than the coding noise %.2e" % (diff, noise))
    extra = ""
    if kind == "tone":
        frame = 384 if layer == 1 else 1152
        joins = [k * S + lag for k in range(1, n // S + 1)]
        near, elsewhere = largest_steps(db, joins, frame)
        if near > 1.05 * elsewhere:
            fail(cid, "a click at a join: step %.4f there, %.4f elsewhere" % (near, elsewhere))
        extra = "  step at joins %.4f, elsewhere %.4f" % (near, elsewhere)
    print("  %-9s %6d frames (%d padded)  SNR %6.2f / %6.2f dB  difference RMS %.1e (noise %.1e)%s" %
          (cid, len(fb), pads, snr_a, snr_b, diff, noise, extra))


def run_all(runner, lines, work, workers):
    os.environ["VEXA_CODEC_WORKERS"] = str(workers)
    try:
        return runner.run(lines, os.path.join(work, "w%d" % workers))
    finally:
        del os.environ["VEXA_CODEC_WORKERS"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--codec", required=True)
    ap.add_argument("--runner")
    ap.add_argument("--native", action="store_true")
    ap.add_argument("--work", required=True)
    opts = ap.parse_args()
    work = et.fresh_work(opts)
    runner = et.Runner(opts)
    cases = [c for c in CASES if not opts.native or "-L1" in c[5]]

    lines = {1: {}, MANY: {}}
    plan = {}
    for case in cases:
        cid, rate, ch, kind, n, switches = case
        d = os.path.join(work, cid)
        os.makedirs(d)
        x = signal(kind, rate, ch, n)
        src = os.path.join(d, "source.wav")
        open(src, "wb").write(mc.wav_bytes(x, rate))
        # What the file holds, as the codec reads it.
        x = np.round(np.clip(x, -1, 1) * 32767) / 32768
        outs = {}
        for w in lines:
            outs[w] = os.path.join(d, "w%d.mp%d" % (w, 1 if "-L1" in switches else 2))
            lines[w][cid] = runner.low_line(src, outs[w], switches)
        plan[cid] = (case, x, outs)

    # Disk full while the workers run: 20 s do not fit in 64 kB.
    full = None
    d = os.path.join(work, "full")
    if et.small_disk(os.path.join(d, "mnt")):
        full = os.path.join(d, "mnt")
        src = os.path.join(d, "source.wav")
        open(src, "wb").write(mc.wav_bytes(signal("music", 44100, 2, 3 * S), 44100))
        lines[MANY]["full"] = runner.low_line(src, os.path.join(full, "out.mp1"), "-M0 -B192 -L1")

    # Over 2.5 GB of samples (a sparse file: silence), stereo mixed down to mono.
    big = None
    if not opts.native:
        d = os.path.join(work, "big")
        os.makedirs(d)
        big = os.path.join(d, "long.wav")
        data = 2600000000 // 16 * 16
        head = mc.wav_bytes(np.zeros((0, 2)), 48000, "float64", data_size=data)
        with open(big, "wb") as f:
            f.write(head)
            f.truncate(len(head) + data)
        lines[MANY]["big"] = runner.low_line(big, os.path.join(d, "long.mp2"), "-M3 -B32 -L2")

    results = {w: run_all(runner, lines[w], work, w) for w in lines}

    print("One worker against %d, %d cases:" % (MANY, len(cases)))
    for case in cases:
        cid = case[0]
        _, x, outs = plan[cid]
        check(case, outs[1], outs[MANY], x, (results[1][cid], results[MANY][cid]))

    if full:
        code, text = results[MANY]["full"]
        msg = [l for l in text.splitlines() if l.startswith("Codec: ")]
        want = "Codec: %s: cannot write the output file (disk full)" % runner.path(os.path.join(full, "out.mp1"))
        if code != 1 or msg != [want]:
            fail("full", "exit %d, messages %r, expected %r" % (code, msg, want))
        if os.listdir(full):
            fail("full", "files left behind: %s" % os.listdir(full))
        print("  full      exit %d  %s" % (code, msg[0] if msg else ""))
    if big:
        code, text = results[MANY]["big"]
        out = os.path.join(work, "big", "long.mp2")
        frames = 2600000000 // 16
        if code != 0 or not os.path.exists(out):
            fail("big", "exit %d: %s" % (code, text.strip()[-300:]))
        else:
            walked = mc.walk(out)
            if len(walked) != -(-frames // 1152) or walked[0]["mode"] != "mono":
                fail("big", "%d frames (%s), expected %d" % (len(walked), walked[0]["mode"], -(-frames // 1152)))
            print("  big       %d frames from %.0f s of samples" % (len(walked), frames / 48000))
    print("%d failure(s)" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
