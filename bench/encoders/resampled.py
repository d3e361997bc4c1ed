#!/usr/bin/env python3
"""The resampled case: a 96 kHz stereo source to Layer II at 256 kbit/s (48 kHz). Ours (the
quick codec under Wine, resampling inside) against sox resampling piped into the native
twolame, on the same file: speed, and SNR against the source brought to 48 kHz by sox's
very-high-quality resampler, after alignment."""
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "encoders"))
import mpegcheck as mc  # noqa: E402

SECONDS = 60
RATE = 96000


def run_ours(o, src, out):
    """Wall time of one codec process, started by the runner as the program starts it."""
    cases = os.path.join(o.work, "resampled-case.txt")
    with open(cases, "w", newline="\r\n") as f:
        f.write('rs\t%s "%s" "%s" -M0 -B128 -L2\n' % (mc.to_wine_path(o.codec), mc.to_wine_path(src),
                                                       mc.to_wine_path(out)))
    res = os.path.join(o.work, "resampled-result.txt")
    cons = os.path.join(o.work, "console")
    os.makedirs(cons, exist_ok=True)
    subprocess.run([os.environ.get("VEXA_WINE", "wine"), o.runner, mc.to_wine_path(cases), mc.to_wine_path(res),
                    mc.to_wine_path(cons)], check=True)
    _, code, ms = open(res).read().split("\t")[:3]
    if int(code) != 0:
        sys.exit("the codec failed with exit code %s" % code)
    return int(ms) / 1000.0


def run_pair(src, out):
    """sox resampling (its default high quality) piped into twolame, timed as one."""
    t0 = time.perf_counter()
    # twolame takes only raw samples from a pipe.
    subprocess.run("sox '%s' -t raw -e signed -b 16 - rate 48000 | "
                   "twolame --quiet -r -s 48000 -N 2 -m s -b 256 - '%s'" % (src, out),
                   shell=True, check=True)
    return time.perf_counter() - t0


def resampled_rows(o):
    src = os.path.join(o.work, "music96.wav")
    print("Making %d s of 96 kHz stereo music-like sound ..." % SECONDS, flush=True)
    x = mc.music_like(RATE, 2, SECONDS)
    open(src, "wb").write(mc.wav_bytes(x, RATE))
    raw = subprocess.run(["sox", src, "-t", "f32", "-", "rate", "-v", "48000"], capture_output=True,
                         check=True).stdout
    ref = mc.np.frombuffer(raw, dtype="<f4").reshape(-1, 2).astype(mc.np.float64)
    ours_out = os.path.join(o.work, "resampled-ours.mp2")
    pair_out = os.path.join(o.work, "resampled-pair.mp2")
    best = {}
    # Alternating, so both see the same machine load.
    for _ in range(o.repeat):
        for key, fn, out in (("ours", lambda: run_ours(o, src, ours_out), ours_out),
                             ("pair", lambda: run_pair(src, pair_out), pair_out)):
            t = fn()
            best[key] = min(t, best.get(key, t))
    snr = {k: mc.snr_db(ref, mc.decode(out)[1])[0] for k, out in (("ours", ours_out), ("pair", pair_out))}
    return [("96 kHz -> Layer II 256 (48 kHz)", SECONDS / best["ours"], snr["ours"],
             "sox rate 48000 | twolame -r -m s -b 256", SECONDS / best["pair"], snr["pair"])]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bladeenc")
    ap.add_argument("--codec", required=True)
    ap.add_argument("--runner", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--repeat", type=int, default=3)
    o = ap.parse_args()
    os.makedirs(o.work, exist_ok=True)
    rows = resampled_rows(o)
    print()
    print("| case | ours: speed | ours: SNR | native pair | pair: speed | pair: SNR | speed ratio | SNR difference |")
    print("|---|---|---|---|---|---|---|---|")
    for label, sp, snr, cmd, nsp, nsnr in rows:
        print("| %s | %.0fx | %.2f dB | `%s` | %.0fx | %.2f dB | %.2f | %+.2f dB |" %
              (label, sp, snr, cmd, nsp, nsnr, sp / nsp, snr - nsnr))
    print()
    print("Speed: seconds of audio per second of wall time, best of %d rounds; ours include the start of a "
          "Wine process. SNR against the source resampled by sox -v." % o.repeat)


if __name__ == "__main__":
    main()
