#!/usr/bin/env python3
"""Layer III on every core: Bladeenc (High, 128 kbit/s stereo) against the native
`lame -h -b 128 -m s`, and the quick codec's Layer III (Low, 128 kbit/s stereo) against
`lame -q 7 -b 128 -m s`, on a 10-minute stereo music-like WAV. Ours run with one worker and
with every core, in the SSE2 build and, when given, in an x87 build of the same sources.
Within a round the rows alternate, so that all see the same load on a shared machine; each
figure is the median of the rounds. SNR against the source and the decoded length (ffmpeg,
which honours the Info frame) for every output."""
import argparse
import os
import statistics
import subprocess
import sys
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "encoders"))
import mpegcheck as mc  # noqa: E402

SECONDS = 600
RATE = 44100


def decode_f32(path, raw):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", path, "-f", "f32le", "-acodec", "pcm_f32le", raw], check=True)
    return np.fromfile(raw, dtype="<f4").reshape(-1, 2)


def snr(ref, dec):
    """SNR over the whole source, the decode taken as it starts (gapless: no delay)."""
    n = min(len(ref), len(dec))
    sig = noise = 0.0
    for a in range(0, len(ref), 1 << 20):
        r = ref[a:a + (1 << 20)].astype(np.float64)
        d = np.zeros_like(r)
        if a < n:
            d[:min(len(r), n - a)] = dec[a:min(a + (1 << 20), n)]
        sig += np.sum(r ** 2)
        noise += np.sum((r - d) ** 2)
    return 10 * np.log10(sig / max(noise, 1e-20))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bladeenc", required=True)
    ap.add_argument("--codec", required=True)
    ap.add_argument("--x87", help="the build tree of the x87 encoders, if built")
    ap.add_argument("--runner", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--repeat", type=int, default=3)
    o = ap.parse_args()
    src = mc.music_wave(o.work, "music600.wav", RATE, SECONDS)
    ref = decode_f32(src, os.path.join(o.work, "source.f32"))
    cores = len(os.sched_getaffinity(0))  # the cores this run may use (taskset)

    builds = [("SSE2", o.bladeenc, o.codec)]
    if o.x87:
        builds.append(("x87", os.path.join(o.x87, "encoders", "Bladeenc.exe"), os.path.join(o.x87, "encoders", "codec.exe")))

    def run_ours(line, workers):
        code, secs, _ = mc.run_case(o.runner, o.work, line, workers)
        if code != 0:
            sys.exit("failed with exit code %s: %s" % (code, line))
        return secs

    # Every row: label, setting, run(out) -> seconds. Bladeenc writes beside its source, so each
    # of its rows codes a link to the source in a folder of its own.
    rows = []
    for setting, high in (("High 128", True), ("Low III 128", False)):
        native = ["lame", "--quiet", "-b", "128", "-m", "s"] + (["-h"] if high else ["-q", "7"])
        rows.append((setting, "native lame", native, None))
        for build, blade, codec in builds:
            for workers in (1, cores):
                label = "ours %s, %d worker%s" % (build, workers, "" if workers == 1 else "s")
                rows.append((setting, label, (blade if high else codec), workers))

    def run(i, row):
        setting, label, prog, workers = row
        d = os.path.join(o.work, "row%d" % i)
        os.makedirs(d, exist_ok=True)
        if workers is None:
            out = os.path.join(d, "out.mp3")
            t0 = time.perf_counter()
            subprocess.run(prog + [src, out], check=True)
            return out, time.perf_counter() - t0
        if setting.startswith("High"):
            link = os.path.join(d, "source.wav")
            if not os.path.exists(link):
                os.symlink(src, link)
            return os.path.join(d, "source.mp3"), run_ours('%s -128 "%s"' % (mc.to_wine_path(prog), mc.to_wine_path(link)), workers)
        out = os.path.join(d, "out.mp3")
        return out, run_ours('%s "%s" "%s" -M0 -B64' % (mc.to_wine_path(prog), mc.to_wine_path(src), mc.to_wine_path(out)),
                             workers)

    print("Running, %d rounds, %d cores ..." % (o.repeat, cores), flush=True)
    times = {i: [] for i in range(len(rows))}
    outs = {}
    for r in range(o.repeat):
        order = list(range(len(rows)))
        if r % 2:
            order.reverse()  # alternate: no row always runs after the same one
        for i in order:
            outs[i], t = run(i, rows[i])
            times[i].append(t)
        print("  round %d (load %.1f): %s" % (r + 1, os.getloadavg()[0], ", ".join("%.1f" % times[i][-1] for i in range(len(rows)))),
              flush=True)

    print()
    print("| setting | encoder | wall (median) | speed | SNR | decoded samples | vs native lame |")
    print("|---|---|---|---|---|---|---|")
    native_t = {}
    raw = os.path.join(o.work, "decoded.f32")
    for i, (setting, label, _, workers) in enumerate(rows):
        t = statistics.median(times[i])
        if workers is None:
            native_t[setting] = t
        dec = decode_f32(outs[i], raw)
        print("| %s | %s | %.1f s | %.0fx | %.2f dB | %d (source %d) | %.2fx |" % (
            setting, label, t, SECONDS / t, snr(ref, dec), len(dec), len(ref), native_t[setting] / t), flush=True)
    os.remove(raw)
    print()
    print("Speed: seconds of audio per second of wall time, median of %d rounds; ours include the start of a "
          "Wine process. Rows alternate within a round." % o.repeat)


if __name__ == "__main__":
    main()
