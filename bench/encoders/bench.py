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
from resampled import resampled_rows  # noqa: E402

SECONDS = 60
RATE = 44100

# (label, ours: ("high"|"low", switches, ext), native command or None). High codes stereo frames.
ROWS = [
    ("High 128", ("high", "-QUIT -128 -PRIO=HIGHEST", "mp3"), ["lame", "--quiet", "-b", "128", "-h", "-m", "s"]),
    ("High 320", ("high", "-QUIT -320 -PRIO=HIGHEST", "mp3"), ["lame", "--quiet", "-b", "320", "-h", "-m", "s"]),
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
    ap.add_argument("--skip-resampled", action="store_true", help="leave out the 96 kHz case")
    o = ap.parse_args()
    src, ref = mc.music_source(o.work, "music.wav", RATE, SECONDS)

    def ours_line(i, prog, switches, ext):
        if prog == "high":
            # The High encoder writes beside its source: one copy per row.
            s = os.path.join(o.work, "high%d.wav" % i)
            if not os.path.exists(s):
                os.link(src, s)
            return s[:-3] + "mp3", '%s %s "%s" >> C:\\hmm.txt' % (mc.to_wine_path(o.bladeenc), switches,
                                                                   mc.to_wine_path(s))
        out = os.path.join(o.work, "low%d.%s" % (i, ext))
        return out, '%s "%s" "%s" %s' % (mc.to_wine_path(o.codec), mc.to_wine_path(src), mc.to_wine_path(out),
                                         switches)

    def run_ours(cid, line):
        """Wall time of one encoder process, started by the runner as the program starts it."""
        code, secs, _ = mc.run_case(o.runner, o.work, line, cid=cid)
        if code != 0:
            sys.exit("%s failed with exit code %s" % (cid, code))
        return secs

    def run_native(cmd, out):
        t0 = time.perf_counter()
        subprocess.run(cmd + [src, out], check=True)
        return time.perf_counter() - t0

    # Ours and the native program alternate, row by row, so both see the same machine load.
    print("Running, %d rounds ..." % o.repeat, flush=True)
    best = {}
    for r in range(o.repeat):
        for i, (label, (prog, switches, ext), native) in enumerate(ROWS):
            out, line = ours_line(i, prog, switches, ext)
            t = run_ours("r%d" % i, line)
            best[("ours", i)] = min(t, best.get(("ours", i), t))
            if native:
                t = run_native(native, os.path.join(o.work, "native%d.%s" % (i, ext)))
                best[("native", i)] = min(t, best.get(("native", i), t))

    table = []
    for i, (label, (prog, switches, ext), native) in enumerate(ROWS):
        out, _ = ours_line(i, prog, switches, ext)
        row = [label, SECONDS / best[("ours", i)], mc.snr_db(ref, mc.decode(out)[1])[0], None, None, ""]
        if native:
            nout = os.path.join(o.work, "native%d.%s" % (i, ext))
            row[3] = SECONDS / best[("native", i)]
            row[4] = mc.snr_db(ref, mc.decode(nout)[1])[0]
            row[5] = native[0] + " " + " ".join(native[2:])
        table.append(row)
    if not o.skip_resampled:
        table += resampled_rows(o, run_ours)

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
    print("Speed: seconds of audio per second of wall time, best of %d rounds (ours and native alternate); "
          "ours include the start of a Wine process. The 96 kHz row's SNR is against the source brought "
          "to 48 kHz by sox rate -v." % o.repeat)


if __name__ == "__main__":
    main()
