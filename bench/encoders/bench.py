#!/usr/bin/env python3
"""Speed (x real time) and SNR of our encoders under Wine against the native lame and
twolame programs, side by side on the same 60 s stereo music-like WAV."""
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "encoders"))
import mpegcheck as mc  # noqa: E402

SECONDS = 60
RATE = 44100

# (label, ours: ("high"|"low", switches, ext), native command or None)
ROWS = [
    ("High 128", ("high", "-QUIT -128 -PRIO=HIGHEST", "mp3"), ["lame", "--quiet", "-b", "128", "-h"]),
    ("High 320", ("high", "-QUIT -320 -PRIO=HIGHEST", "mp3"), ["lame", "--quiet", "-b", "320", "-h"]),
    ("Low Layer III 128", ("low", "-M1 -B64", "mp3"), ["lame", "--quiet", "-b", "128", "-q", "7"]),
    ("Low Layer III 256", ("low", "-M1 -B128", "mp3"), ["lame", "--quiet", "-b", "256", "-q", "7"]),
    ("Low Layer II 128", ("low", "-M1 -B64 -L2", "mp2"), ["twolame", "--quiet", "-m", "j", "-b", "128"]),
    ("Low Layer II 256", ("low", "-M1 -B128 -L2", "mp2"), ["twolame", "--quiet", "-m", "j", "-b", "256"]),
    ("Low Layer I 128", ("low", "-M0 -B64 -L1", "mpg"), None),
    ("Low Layer I 256", ("low", "-M0 -B128 -L1", "mpg"), None),
    ("Low Layer I 320", ("low", "-M0 -B160 -L1", "mpg"), ["twolame", "--quiet", "-m", "j", "-b", "192"]),
]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bladeenc", required=True)
    ap.add_argument("--codec", required=True)
    ap.add_argument("--runner", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--repeat", type=int, default=2)
    o = ap.parse_args()
    os.makedirs(o.work, exist_ok=True)
    src = os.path.join(o.work, "music.wav")
    print("Making %d s of stereo music-like sound ..." % SECONDS, flush=True)
    x = mc.music_like(RATE, 2, SECONDS)
    open(src, "wb").write(mc.wav_bytes(x, RATE))
    _, ref = mc.decode(src)

    # Ours: every run of every row in one Wine process of the runner.
    lines = {}
    for i, (label, (prog, switches, ext), _) in enumerate(ROWS):
        for r in range(o.repeat):
            cid = "r%d_%d" % (i, r)
            if prog == "high":
                # The High encoder writes beside its source: one copy per row.
                s = os.path.join(o.work, "high%d.wav" % i)
                if not os.path.exists(s):
                    os.link(src, s)
                lines[cid] = '%s %s "%s" >> C:\\hmm.txt' % (mc.to_wine_path(o.bladeenc), switches, mc.to_wine_path(s))
            else:
                out = os.path.join(o.work, "low%d.%s" % (i, ext))
                lines[cid] = '%s "%s" "%s" %s' % (mc.to_wine_path(o.codec), mc.to_wine_path(src),
                                                 mc.to_wine_path(out), switches)
    cases = os.path.join(o.work, "cases.txt")
    with open(cases, "w", newline="\r\n") as f:
        for cid, line in lines.items():
            f.write("%s\t%s\n" % (cid, line))
    res = os.path.join(o.work, "results.txt")
    cons = os.path.join(o.work, "console")
    os.makedirs(cons, exist_ok=True)
    print("Running ours under Wine ...", flush=True)
    subprocess.run([os.environ.get("VEXA_WINE", "wine"), o.runner, mc.to_wine_path(cases), mc.to_wine_path(res),
                    mc.to_wine_path(cons)], check=True)
    ms = {}
    for row in open(res):
        cid, code, t = row.rstrip("\r\n").split("\t")
        if int(code) != 0:
            sys.exit("%s failed with exit code %s" % (cid, code))
        ms[cid] = int(t)

    print("Running the native programs ...", flush=True)
    table = []
    for i, (label, (prog, switches, ext), native) in enumerate(ROWS):
        ours_out = os.path.join(o.work, "high%d.mp3" % i) if prog == "high" else os.path.join(o.work, "low%d.%s" % (i, ext))
        ours_t = min(ms["r%d_%d" % (i, r)] for r in range(o.repeat)) / 1000.0
        ours_snr = mc.snr_db(ref, mc.decode(ours_out)[1])[0]
        row = [label, SECONDS / ours_t, ours_snr, None, None, ""]
        if native:
            out = os.path.join(o.work, "native%d.%s" % (i, ext))
            best = None
            for _ in range(o.repeat):
                t0 = time.perf_counter()
                subprocess.run(native + [src, out], check=True)
                t = time.perf_counter() - t0
                best = t if best is None else min(best, t)
            row[3] = SECONDS / best
            row[4] = mc.snr_db(ref, mc.decode(out)[1])[0]
            row[5] = " ".join(native[2:] if native[1] == "--quiet" else native[1:])
            row[5] = native[0] + " " + row[5]
        table.append(row)

    print()
    print("| setting | ours: speed | ours: SNR | native program | native: speed | native: SNR | speed ratio | SNR difference |")
    print("|---|---|---|---|---|---|---|---|")
    for label, sp, snr, nsp, nsnr, cmd in table:
        if nsp is None:
            print("| %s | %.0fx | %.2f dB | — | — | — | — | — |" % (label, sp, snr))
        else:
            print("| %s | %.0fx | %.2f dB | `%s` | %.0fx | %.2f dB | %.2f | %+.2f dB |" %
                  (label, sp, snr, cmd, nsp, nsnr, sp / nsp, snr - nsnr))
    print()
    print("Speed: seconds of audio per second of wall time, best of %d; ours include the Wine process start." % o.repeat)


if __name__ == "__main__":
    main()
