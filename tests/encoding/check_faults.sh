#!/usr/bin/env bash
# "Delete wave" through the real program with a stand-in Bladeenc.exe and MP3.DAT that
# write prepared files (VEXA_FAKE_FROM): a table of faults, each of which must keep its
# wave byte for byte, its output and its batch entry, and be named with why in the end
# message; and correct outputs of another encoder (Debian's lame and twolame: with an Info
# frame, without, Layer II without), whose waves go to the bin (a trash of the test's own);
# and correct outputs whose wave or output the test changes while their check runs, or whose
# wave lies on a drive without a Recycle Bin.
# Usage: check_faults.sh <windows build dir>
set -euo pipefail
build=$(realpath "${1:?usage: check_faults.sh <windows build dir>}")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/env.sh"
py=${VEXA_PYTHON3:-/usr/bin/python3}
work=$(mktemp -d "$VEXA_BUILD/check-faults.XXXXXX")
saved=$work/saved
windir=$(vexa_windir)
mkdir -p "$saved"
for f in Bladeenc.exe MP3.DAT; do [ -f "$windir/$f" ] && cp -f "$windir/$f" "$saved/$f"; done
restore() {
  for f in Bladeenc.exe MP3.DAT; do rm -f "$windir/$f"; [ -f "$saved/$f" ] && cp -f "$saved/$f" "$windir/$f"; done
  rm -rf "$work"
}
trap restore EXIT
for f in Bladeenc.exe MP3.DAT; do cp -f "$build/tests/encoding/vexa_fake_encoder.exe" "$windir/$f"; done

# The waves, copies to compare with, and what the stand-in writes for each.
"$py" - "$here/../encoders" "$work" <<'PY'
import os, shutil, subprocess, sys
import numpy as np
sys.path.insert(0, sys.argv[1])
import mpegcheck as mc
work = sys.argv[2]
rate, seconds = 44100, 6
n = rate * seconds

def tones(freqs, wobble):
    t = np.arange(n) / rate
    env = 0.5 + 0.4 * np.sin(2 * np.pi * wobble * t)
    return np.stack([0.25 * env * sum(np.sin(2 * np.pi * f * t) for f in freqs[:2]),
                     0.25 * (1 - env) * sum(np.sin(2 * np.pi * f * t) for f in freqs[1:])], axis=1)

music = mc.music_like(rate, 2, seconds)[:n]
other = tones([620, 1250, 2600], 0.9)
noise = np.random.default_rng(7).uniform(-0.7, 0.7, (n, 2))
silence = np.zeros((n, 2))
t = np.arange(n) / rate
tone6k = np.stack([0.5 * np.sin(2 * np.pi * 6000 * t)] * 2, axis=1)
w = np.fft.irfft(np.fft.rfft(np.random.default_rng(5).standard_normal((n, 2)), axis=0) /
                 np.sqrt(np.maximum(np.fft.rfftfreq(n, 1 / rate), 20))[:, None], n, axis=0)
pink64 = w * (10 ** (-64 / 20) / np.sqrt(np.mean(w ** 2)))
quiet50 = music * (10 ** (-50 / 20) / np.abs(music).max())

def silenced(x, at, length):
    y = x.copy()
    y[int(at * rate):int((at + length) * rate)] = 0
    return y

def highpass(x, hz):
    spectrum = np.fft.rfft(x, axis=0)
    spectrum[np.fft.rfftfreq(len(x), 1 / rate) < hz] = 0
    return np.fft.irfft(spectrum, len(x), axis=0)

def wav(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "wb").write(mc.wav_bytes(samples, rate))

def encode(samples, args, tool="lame"):
    wav(f"{work}/tmp/in.wav", samples)
    out = f"{work}/tmp/out"
    subprocess.run([tool, "--quiet", *args, f"{work}/tmp/in.wav", out], check=True)
    return open(out, "rb").read()

def cut_frames(data, keep):
    """The first `keep` of the frames, whole (an Info frame still claims them all)."""
    at, ends = 0, []
    while at + 4 <= len(data):
        at += mc.parse_header(data[at:at + 4])["length"]
        ends.append(at)
    return data[:ends[int(len(ends) * keep) - 1]]

lame_info = encode(music, ["-b", "128"])
lame_bare = encode(music, ["-b", "128", "-t"])
zeroed = bytearray(lame_info)
zeroed[len(zeroed) // 2:len(zeroed) // 2 + 3000] = bytes(3000)
five = music[1000:1005]
high = {  # the output's name -> what the stand-in writes there, and the wave (music unless named)
    "cut_info.mp3": cut_frames(lame_info, 2 / 3),
    "cut_bare.mp3": cut_frames(lame_bare, 2 / 3),
    "other.mp3": encode(other, ["-b", "128"]),
    "silence.mp3": encode(silence, ["-b", "128"]),
    "noise.mp3": encode(noise, ["-b", "128"]),
    "zeroed.mp3": bytes(zeroed),
    "layer2.mp3": encode(music, ["-b", "192"], "twolame"),
    "empty.mp3": b"",
    "few.mp3": b"\xff\xfb\x90",
    "itself.mp3": mc.wav_bytes(music, rate),
    "tone6k.mp3": (encode(silence, ["-b", "128"]), tone6k),
    "pink64.mp3": (encode(silence, ["-b", "128"]), pink64),
    "quiet50.mp3": (encode(silence, ["-b", "128"]), quiet50),
    "mid02.mp3": encode(silenced(music, 3.0, 0.2), ["-b", "128"]),
    "tail015.mp3": encode(silenced(music, seconds - 0.15, 0.15), ["-b", "128"]),
    "drop01.mp3": encode(silenced(music, 4.0, 0.1), ["-b", "128"]),
    "highpass.mp3": encode(highpass(music, 500), ["-b", "128"]),
    "five.mp3": (encode(five, ["-b", "128"]), five),
    "good_info.mp3": lame_info,
    "good_bare.mp3": lame_bare,
    "good_tone6k.mp3": (encode(tone6k, ["-b", "128"]), tone6k),
    "good_quiet50.mp3": (encode(quiet50, ["-b", "128"]), quiet50),
}
low = {
    "good_l2.mp2": encode(music, ["-b", "192"], "twolame"),
    "layer3.mp2": lame_info,
}
# Correct outputs all; the test changes files while their checks run.
changed = {name: lame_info for name in ("a.mp3", "held_b.mp3", "c.mp3", "held_d.mp3")}
# One wave the test puts on a drive without a Recycle Bin, one that stays on a drive with one.
nobin = {name: lame_info for name in ("stick.mp3", "disk.mp3")}
for batch, files in (("high", high), ("low", low), ("changed", changed), ("nobin", nobin)):
    for name, data in files.items():
        data, wave = data if isinstance(data, tuple) else (data, music)
        os.makedirs(f"{work}/{batch}/from", exist_ok=True)
        open(f"{work}/{batch}/from/{name}", "wb").write(data)
        wav(f"{work}/{batch}/src/{name[:-4]}.wav", wave)
    shutil.copytree(f"{work}/{batch}/src", f"{work}/{batch}/orig")
    os.makedirs(f"{work}/{batch}/out")
shutil.rmtree(f"{work}/tmp")
PY

# The program's HOME as a desktop user's: the trash is the test's own.
mkdir -p "$work/home/.local/share"
failures=0
# A drive letter of the kind a USB stick has, with no Recycle Bin, for the question.
if ! HOME=$work/home XDG_DATA_HOME= VEXA_CHECK_DIR="Z:$(echo "$work" | tr / '\\')" VEXA_WITH_REMOVABLE=1 \
    bash "$here/../files/with-drives.sh" "$build/tests/encoding/encoding_program_tests.exe" \
    --gtest_filter='CheckedDelete.*'; then
  failures=$((failures+1))
fi
# The waves that went, in the trash byte for byte.
for w in high/good_info high/good_bare high/good_tone6k high/good_quiet50 low/good_l2; do
  name=$(basename "$w").wav
  if cmp -s "$work/$(dirname "$w")/orig/$name" "$work/home/.local/share/Trash/files/$name"; then
    echo "ok - $name is in the trash byte for byte"
  else
    echo "FAIL - $name is not in the trash byte for byte"; failures=$((failures+1))
  fi
done
if [ $failures -eq 0 ]; then echo "all checks of Delete wave passed"; exit 0; fi
echo "$failures check(s) of Delete wave failed"; exit 1
