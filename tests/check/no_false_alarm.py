#!/usr/bin/env python3
"""No false alarm: every output of our two encoders passes the check "Delete wave" asks
before a wave goes, in every layer, channel mode and bitrate the program offers, and for
sources at 8 to 96 kHz, mono and stereo, 8- to 32-bit and float, silent, 5 samples long and
20 minutes long. Encoded under Wine in one runcases process, checked in one check_tool
process (the Windows build, with its libmpg123). Faults encoded by the same codec must fail:
other sound, noise, silence, a silent half; silence for a 6 kHz tone at -6 dBFS, for pink
noise at -64 dBFS and for music at -50 dBFS peak; 0.2 s of silence mid-file, the last 0.15 s
silent, a 0.1 s dropout, the music high-passed. The scores of both sides are printed per
kind, the margin of the sound measure. A wave of five samples is too short to judge: kept,
and named so.

Usage: no_false_alarm.py --bladeenc B --codec C --runner R --check T --work DIR [--long-minutes N]"""
import argparse
import os
import shutil
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "encoders"))
import mpegcheck as mc  # noqa: E402

BITRATES = [48, 56, 64, 80, 94, 112, 128, 160, 192, 224, 256, 320]  # the program's Bits items
LAYERS = {"L3": ("", 3, "mp3"), "L2": (" -L2", 2, "mp2"), "L1": (" -L1", 1, "mpg")}
SECONDS = 3


def pink(n, rms, seed=5):
    """Two channels of noise falling 3 dB an octave, at an RMS of `rms`."""
    w = np.random.default_rng(seed).standard_normal((n, 2))
    spectrum = np.fft.rfft(w, axis=0)
    f = np.maximum(np.fft.rfftfreq(n, 1 / 44100), 20)
    x = np.fft.irfft(spectrum / np.sqrt(f)[:, None], n, axis=0)
    return x * (rms / np.sqrt(np.mean(x ** 2)))


def silenced(x, at, seconds):
    y = x.copy()
    y[int(at * 44100):int((at + seconds) * 44100)] = 0
    return y


def highpass(x, rate, hz):
    spectrum = np.fft.rfft(x, axis=0)
    spectrum[np.fft.rfftfreq(len(x), 1 / rate) < hz] = 0
    return np.fft.irfft(spectrum, len(x), axis=0)


def two_channel(br):
    """The Low two-channel switch: half the rate (" 94 KBit/S" gives 47)."""
    return br // 2


def main():
    ap = argparse.ArgumentParser()
    for a in ("--bladeenc", "--codec", "--runner", "--check", "--work"):
        ap.add_argument(a, required=True)
    ap.add_argument("--long-minutes", type=float, default=20)
    o = ap.parse_args()
    work = o.work
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    wine = os.environ.get("VEXA_WINE", "wine")
    W = mc.to_wine_path

    sources = {}  # name -> (path, channels)

    def source(name, rate, ch, fmt="pcm16", seconds=SECONDS, samples=None, **extra):
        x = samples if samples is not None else mc.music_like(rate, ch, seconds)
        path = os.path.join(work, name + ".wav")
        open(path, "wb").write(mc.wav_bytes(x, rate, fmt, **extra))
        sources[name] = path
        return x

    music = source("s44", 44100, 2)
    for name, rate, ch, fmt, extra in [
            ("m8", 8000, 1, "pcm16", {}), ("s11", 11025, 2, "pcm16", {}), ("m16f64", 16000, 1, "float64", {}),
            ("s22u8", 22050, 2, "pcm8", {}), ("s24i32", 24000, 2, "pcm32", {}), ("s32f", 32000, 2, "float32", {}),
            ("s48x24", 48000, 2, "pcm24", {"extensible": True}), ("m44", 44100, 1, "pcm16", {}),
            ("s88", 88200, 2, "pcm24", {}), ("m96", 96000, 1, "pcm16", {}), ("s96f", 96000, 2, "float32", {})]:
        source(name, rate, ch, fmt, **extra)
    source("silent", 44100, 2, samples=np.zeros((SECONDS * 44100, 2)))
    source("five", 44100, 2, samples=music[1000:1005])
    # Quiet and narrow sources, encoded as they are, must pass like any other.
    n = len(music)
    t = np.arange(n) / 44100
    special = {
        "tone6k": np.stack([0.5 * np.sin(2 * np.pi * 6000 * t)] * 2, axis=1),
        "pink64": pink(n, 10 ** (-64 / 20)),
        "quiet50": music * (10 ** (-50 / 20) / np.abs(music).max()),
        "short": music[:int(0.15 * 44100)],
    }
    for name, x in special.items():
        source(name, 44100, 2, samples=x)
    if o.long_minutes > 0:
        print("Making a %g-minute wave ..." % o.long_minutes, flush=True)
        source("long", 44100, 2, seconds=o.long_minutes * 60)

    cases = {}  # id -> (command line, output, wave, layer)

    def high(cid, src, switches):
        wave = os.path.join(work, cid + ".wav")
        os.link(sources[src], wave)
        cases[cid] = ('%s %s "%s"' % (W(o.bladeenc), switches, W(wave)), wave[:-3] + "mp3", sources[src], 3)

    def low(cid, src, layer, switches):
        sw, num, ext = LAYERS[layer]
        out = os.path.join(work, cid + "." + ext)
        cases[cid] = ('%s "%s" "%s" %s%s' % (W(o.codec), W(sources[src]), W(out), switches, sw), out,
                      sources[src], num)

    # Every bitrate of every layer; every mode at the lowest and highest.
    for br in BITRATES:
        high("h%d" % br, "s44", "-QUIT -%d -PRIO=HIGHEST" % br)
        for layer in LAYERS:
            low("%s_s%d" % (layer, br), "s44", layer, "-M0 -B%d" % two_channel(br))
    for br in (48, 320):
        high("h%dmono" % br, "s44", "-QUIT -%d -MONO -PRIO=HIGHEST" % br)
        for layer in LAYERS:
            low("%s_j%d" % (layer, br), "s44", layer, "-M1 -B%d -N%d" % (two_channel(br), 4 if br == 48 else 16))
            low("%s_d%d" % (layer, br), "s44", layer, "-M2 -B%d" % two_channel(br))
            low("%s_m%d" % (layer, br), "s44", layer, "-M3 -B%d" % br)
    # Every source in every layer.
    for src in sources:
        if src in ("s44", "long"):
            continue
        high("h_" + src, src, "-QUIT -128 -PRIO=HIGHEST")
        low("L3_" + src, src, "L3", "-M1 -B64 -N8")
        low("L2_" + src, src, "L2", "-M0 -B64")
        low("L1_" + src, src, "L1", "-M3 -B96")
    if "long" in sources:
        low("L3_long", "long", "L3", "-M1 -B64 -N12")

    # Faults from the same codec: what the output holds, and the wave it stands for.
    rng = np.random.default_rng(3)
    faults = {
        "other": (np.stack([0.3 * np.sin(2 * np.pi * 620 * t) * (0.6 + 0.4 * np.sin(2 * np.pi * 0.9 * t)),
                            0.3 * np.sin(2 * np.pi * 1250 * t)], axis=1), "s44"),
        "noise": (rng.uniform(-0.7, 0.7, (n, 2)), "s44"),
        "silence": (np.zeros((n, 2)), "s44"),
        "halfsilent": (np.concatenate([music[:n // 2], np.zeros((n - n // 2, 2))]), "s44"),
        "tone6k": (np.zeros((n, 2)), "tone6k"),
        "pink64": (np.zeros((n, 2)), "pink64"),
        "quiet50": (np.zeros((n, 2)), "quiet50"),
        "short": (np.zeros_like(special["short"]), "short"),
        "mid02": (silenced(music, 1.4, 0.2), "s44"),
        "tail015": (silenced(music, SECONDS - 0.15, 0.15), "s44"),
        "drop01": (silenced(music, 2.0, 0.1), "s44"),
        "highpass": (highpass(music, 44100, 500), "s44"),
    }
    bad = {}
    for name, (x, wave) in faults.items():
        source("fault_" + name, 44100, 2, samples=x)
        out = os.path.join(work, "bad_" + name + ".mp3")
        cases["bad_" + name] = ('%s "%s" "%s" -M1 -B64' % (W(o.codec), W(sources["fault_" + name]), W(out)), out,
                                sources[wave], 3)
        bad["bad_" + name] = True
    # Too short to judge: kept, and named so.
    unjudged = {cid for cid in cases if cid.endswith("_five")}

    # Encode: one Wine start for the whole table.
    with open(os.path.join(work, "cases.txt"), "w", newline="\r\n") as f:
        for cid, (line, _, _, _) in cases.items():
            f.write("%s\t%s\n" % (cid, line))
    os.makedirs(os.path.join(work, "console"))
    subprocess.run([wine, o.runner, W(os.path.join(work, "cases.txt")), W(os.path.join(work, "results.txt")),
                    W(os.path.join(work, "console"))], check=True)
    failures = 0
    for row in open(os.path.join(work, "results.txt")):
        cid, code = row.rstrip("\r\n").split("\t")[:2]
        if code != "0":
            print("FAIL %s: the encoder ended with %s" % (cid, code))
            failures += 1

    # Check: one Wine start for the whole table.
    with open(os.path.join(work, "checks.txt"), "w", newline="\r\n") as f:
        for cid, (_, out, wave, layer) in cases.items():
            f.write("%s\t%s\t%s\t%d\n" % (cid, W(out), W(wave), layer))
    p = subprocess.run([wine, o.check, "--list", W(os.path.join(work, "checks.txt"))], capture_output=True, text=True)
    seen = {}
    for row in p.stdout.splitlines():
        cid, verdict, worst, reason = (row.rstrip("\r").split("\t") + [""])[:4]
        seen[cid] = (verdict, float(worst), reason)
    good_worst, bad_best = [], []
    for cid in cases:
        if cid not in seen:
            print("FAIL %s: not checked" % cid)
            failures += 1
            continue
        verdict, worst, reason = seen[cid]
        if cid in unjudged:
            right = verdict == "fail" and reason == "could not be judged: too short"
        else:
            right = verdict == ("fail" if cid in bad else "pass")
        if not right:
            failures += 1
        print("%s %-16s %s  worst window %6.2f dB  %s" % ("ok  " if right else "FAIL", cid, verdict, worst, reason))
        if cid not in unjudged:
            (bad_best if cid in bad else good_worst).append((worst, cid))
    good_worst.sort()
    bad_best.sort()
    if good_worst and bad_best:
        print("# sound measure: worst correct output %.2f dB (%s), best faulty one %.2f dB (%s)"
              % (good_worst[-1] + bad_best[0]))
        for worst, cid in bad_best:
            print("#   faulty %-16s %6.2f dB" % (cid, worst))
    print("%d of %d cases as expected" % (len(cases) - failures, len(cases)))
    if failures == 0:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
