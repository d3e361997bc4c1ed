#!/usr/bin/env python3
"""Layers I and II on every core: the quick codec with one worker and with its default
(the machine's cores), against the native twolame at the same setting, side by side on the
same 120 s stereo music-like WAV. Rows alternate within each round so that all three see
the same load; each figure is the best of the rounds. Then the peak working set of the codec
on that wave and on one of over 2.5 GB, which should be the same."""
import argparse
import os
import subprocess
import sys
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "encoders"))
import mpegcheck as mc  # noqa: E402

SECONDS = 120
RATE = 44100

# label, codec switches, extension, native command or None
ROWS = [
    ("Layer I 128", "-M0 -B64 -L1", "mp1", None),
    ("Layer I 256", "-M0 -B128 -L1", "mp1", None),
    ("Layer II 128", "-M1 -B64 -L2", "mp2", ["twolame", "--quiet", "-m", "j", "-b", "128"]),
    ("Layer II 256", "-M1 -B128 -L2", "mp2", ["twolame", "--quiet", "-m", "j", "-b", "256"]),
]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--codec", required=True)
    ap.add_argument("--runner", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--repeat", type=int, default=3)
    o = ap.parse_args()
    src, ref = mc.music_source(o.work, "music120.wav", RATE, SECONDS)

    def run_ours(out, switches, workers, source=src):
        """Wall seconds and peak working set (MiB) of one codec process started as the program starts it."""
        line = '%s "%s" "%s" %s' % (mc.to_wine_path(o.codec), mc.to_wine_path(source), mc.to_wine_path(out), switches)
        code, secs, peak = mc.run_case(o.runner, o.work, line, workers or 0)
        if code != 0:
            sys.exit("the codec failed with exit code %s (%s)" % (code, switches))
        return secs, peak

    def run_native(cmd, out):
        t0 = time.perf_counter()
        subprocess.run(cmd + [src, out], check=True)
        return time.perf_counter() - t0

    cores = len(os.sched_getaffinity(0))  # the cores this run may use (taskset)
    print("Running, %d rounds, %d cores ..." % (o.repeat, cores), flush=True)
    best = {}
    outs = {}
    for r in range(o.repeat):
        for i, (label, switches, ext, native) in enumerate(ROWS):
            runs = [("one", lambda out: run_ours(out, switches, 1)[0]), ("all", lambda out: run_ours(out, switches, None)[0])]
            if native:
                runs.append(("native", lambda out: run_native(native, out)))
            for who, run in runs:
                out = os.path.join(o.work, "%s%d.%s" % (who, i, ext))
                outs[(who, i)] = out
                t = run(out)
                best[(who, i)] = min(t, best.get((who, i), t))
            print("  round %d %s: one %.2f s, all %.2f s%s" % (r + 1, label, best[("one", i)], best[("all", i)],
                                                             ", twolame %.2f s" % best[("native", i)] if native else ""),
                  flush=True)

    def snr(who, i):
        return mc.snr_db(ref, mc.decode(outs[(who, i)])[1])[0]

    print()
    print("| setting | ours, 1 worker | SNR | ours, %d cores | SNR | speed-up | native twolame | SNR | ours (all) / twolame |" % cores)
    print("|---|---|---|---|---|---|---|---|---|")
    for i, (label, switches, ext, native) in enumerate(ROWS):
        one, allc = SECONDS / best[("one", i)], SECONDS / best[("all", i)]
        row = "| %s | %.0fx | %.2f dB | %.0fx | %.2f dB | %.2f |" % (label, one, snr("one", i), allc, snr("all", i),
                                                                  allc / one)
        if native:
            nat = SECONDS / best[("native", i)]
            row += " %.0fx | %.2f dB | %.2f |" % (nat, snr("native", i), allc / nat)
        else:
            row += " — | — | — |"
        print(row)
    print()
    print("Speed: seconds of audio per second of wall time, best of %d rounds; ours include the start of a "
          "Wine process." % o.repeat)

    # Memory does not grow with the file: the 120 s wave against one of over 2.5 GB (a sparse
    # file: silence), Layer II 128, one worker and all cores.
    big = os.path.join(o.work, "long.wav")
    data = 2600000000 // 16 * 16
    head = mc.wav_bytes(np.zeros((0, 2)), 48000, "float64", data_size=data)
    with open(big, "wb") as f:
        f.write(head)
        f.truncate(len(head) + data)
    print()
    print("| source | workers | wall | peak working set |")
    print("|---|---|---|---|")
    for name, source, seconds in (("120 s, 16-bit 44.1 kHz", src, SECONDS),
                                  ("%.1f GB, 64-bit float 48 kHz" % ((len(head) + data) / 1e9), big, data / 16 / 48000)):
        for workers in (1, None):
            wall, peak = run_ours(os.path.join(o.work, "mem.mp2"), "-M1 -B64 -L2", workers, source)
            print("| %s (%.0f s) | %s | %.1f s | %.1f MiB |" % (name, seconds, workers or cores, wall, peak), flush=True)
    os.remove(big)


if __name__ == "__main__":
    main()
