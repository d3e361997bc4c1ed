#!/usr/bin/env python3
"""The encoders on every core, this build against another (an earlier commit's), side by
side: Bladeenc (High 128) and the codec's Layer III (Low, -M0 -B64) on a 10-minute stereo
music-like WAV, the codec's Layers II and I at 128 kbit/s on the same WAV; each with its
default workers (every core) and with one. Within a round the rows alternate (reversed every
other round), so that both builds see the same load; each figure is the median of the rounds,
and the ratio of the builds the median of each round's ratio.
The outputs of the two builds are compared byte for byte."""
import argparse
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "encoders"))
import mpegcheck as mc  # noqa: E402

SECONDS = 600
RATE = 44100
# setting, program, switches
SETTINGS = [("High 128", "Bladeenc", "-128"), ("Low III 128", "codec", "-M0 -B64"),
            ("Low II 128", "codec", "-M1 -B64 -L2"), ("Low I 128", "codec", "-M0 -B64 -L1")]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tree", required=True, help="this build's tree")
    ap.add_argument("--other", required=True, help="LABEL=TREE of the build to compare with")
    ap.add_argument("--runner", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--repeat", type=int, default=5)
    ap.add_argument("--only", help="settings to run, comma-separated (e.g. \"High 128,Low III 128\")")
    o = ap.parse_args()
    src = mc.music_wave(o.work, "music600.wav", RATE, SECONDS)
    other_label, other_tree = o.other.split("=", 1)
    builds = [("this", o.tree), (other_label, other_tree)]
    cores = len(os.sched_getaffinity(0))  # the cores this run may use (taskset)

    def run(i, setting, prog, switches, tree, workers):
        d = os.path.join(o.work, "row%d" % i)
        os.makedirs(d, exist_ok=True)
        exe = mc.to_wine_path(os.path.join(tree, "encoders", prog + ".exe"))
        if prog == "Bladeenc":  # writes beside its source: a link to it in a folder of its own
            link = os.path.join(d, "source.wav")
            if not os.path.exists(link):
                os.symlink(src, link)
            out, line = os.path.join(d, "source.mp3"), '%s %s "%s"' % (exe, switches, mc.to_wine_path(link))
        else:
            out = os.path.join(d, "out.mp")
            line = '%s "%s" "%s" %s' % (exe, mc.to_wine_path(src), mc.to_wine_path(out), switches)
        code, secs, peak = mc.run_case(o.runner, o.work, line, workers)
        if code != 0:
            sys.exit("failed with exit code %s: %s" % (code, line))
        return out, secs, peak

    settings = [x for x in SETTINGS if not o.only or x[0] in o.only.split(",")]
    rows = [(s, p, sw, label, tree, w) for s, p, sw in settings for w in (cores, 1) for label, tree in builds]
    print("Running, %d rounds, %d cores ..." % (o.repeat, cores), flush=True)
    times = {i: [] for i in range(len(rows))}
    peaks, outs = {}, {}
    for r in range(o.repeat):
        order = list(range(len(rows)))
        if r % 2:
            order.reverse()
        for i in order:
            s, p, sw, label, tree, w = rows[i]
            out, t, peak = run(i, s, p, sw, tree, w)
            times[i].append(t)
            peaks[i] = max(peak, peaks.get(i, 0))
            outs[i] = open(out, "rb").read()
        print("  round %d (load %.1f): %s" % (r + 1, os.getloadavg()[0], ", ".join("%.1f" % times[i][-1] for i in range(len(rows)))),
              flush=True)
    print()
    print("| setting | workers | build | wall (median) | speed | peak working set | this / %s | same bytes |" % other_label)
    print("|---|---|---|---|---|---|---|---|")
    for i in range(0, len(rows), 2):
        for j in (i, i + 1):
            s, p, sw, label, tree, w = rows[j]
            t = statistics.median(times[j])
            # Paired within each round (the load moves between rounds), then the median.
            ratio = statistics.median(b / a for a, b in zip(times[i], times[i + 1]))
            print("| %s | %d | %s | %.2f s | %.0fx | %.1f MiB | %s | %s |" % (
                s, w, label, t, SECONDS / t, peaks[j], "%.3f" % ratio if j == i else "",
                ("yes" if outs[i] == outs[i + 1] else "no") if j == i else ""), flush=True)
    print()
    print("Speed: seconds of audio per second of wall time, median of %d rounds; each includes the start of a "
          "Wine process. 'this / other' above 1: this build is faster." % o.repeat)


if __name__ == "__main__":
    main()
