"""The resampled case of the encoder benchmark: a 96 kHz stereo source to Layer II at
256 kbit/s (48 kHz). Ours (the quick codec under Wine, resampling inside) against sox
resampling piped into the native twolame, on the same file: speed, and SNR against the source
brought to 48 kHz by sox's very-high-quality resampler, after alignment."""
import os
import subprocess
import time

import mpegcheck as mc

SECONDS = 60
RATE = 96000
PAIR = "sox rate 48000 | twolame -r -m s -b 256"


def run_pair(src, out):
    """sox resampling (its default high quality) piped into twolame, timed as one."""
    t0 = time.perf_counter()
    # twolame takes only raw samples from a pipe.
    subprocess.run("sox '%s' -t raw -e signed -b 16 - rate 48000 | "
                   "twolame --quiet -r -s 48000 -N 2 -m s -b 256 - '%s'" % (src, out), shell=True, check=True)
    return time.perf_counter() - t0


def resampled_rows(o, run_ours):
    """Table rows (label, speed, SNR, native speed, native SNR, native command). run_ours(id, line)
    times one command line of ours as the program runs it."""
    src = os.path.join(o.work, "music96.wav")
    print("Making %d s of 96 kHz stereo music-like sound ..." % SECONDS, flush=True)
    open(src, "wb").write(mc.wav_bytes(mc.music_like(RATE, 2, SECONDS), RATE))
    raw = subprocess.run(["sox", src, "-t", "f32", "-", "rate", "-v", "48000"], capture_output=True,
                         check=True).stdout
    ref = mc.np.frombuffer(raw, dtype="<f4").reshape(-1, 2).astype(mc.np.float64)
    ours_out = os.path.join(o.work, "resampled-ours.mp2")
    pair_out = os.path.join(o.work, "resampled-pair.mp2")
    line = '%s "%s" "%s" -M0 -B128 -L2' % (mc.to_wine_path(o.codec), mc.to_wine_path(src), mc.to_wine_path(ours_out))
    best = {}
    # Alternating, so both see the same machine load.
    for _ in range(o.repeat):
        for key, fn in (("ours", lambda: run_ours("resampled", line)), ("pair", lambda: run_pair(src, pair_out))):
            t = fn()
            best[key] = min(t, best.get(key, t))
    snr = {k: mc.snr_db(ref, mc.decode(out)[1])[0] for k, out in (("ours", ours_out), ("pair", pair_out))}
    return [["96 kHz -> Layer II 256 (48 kHz)", SECONDS / best["ours"], snr["ours"],
             SECONDS / best["pair"], snr["pair"], PAIR]]
