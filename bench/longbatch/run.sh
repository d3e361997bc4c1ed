#!/usr/bin/env bash
# Long batch benchmark: COUNT (default 1000) tiny waves encoded in Low quality by the real
# program with the quick stand-in encoder (tests/encoding's fake encoder as MP3.DAT), and
# the same number of files through a bare program that makes the same calls per file (a
# dialog created and destroyed, the encoder started in a console of its own). Every 50
# files the sampler reads private bytes, working set, GDI and USER objects and kernel
# handles of the process, and prints the curve and the growth after the first 20 files.
# BASELINE=<path of another vexa.exe>: that program runs the same batch too.
# BARE=0: without the bare program.
# Usage: bash bench/longbatch/run.sh [COUNT]
set -euo pipefail
. "$(dirname "$0")/../../scripts/env.sh"
count=${1:-1000}
vexa_deps
cmake --build "$VEXA_WIN_BUILD" --target vexa vexa_fake_encoder longbatch_sampler bare_batch -j2 >/dev/null
trap vexa_cleanup EXIT
VEXA_XVFB=1 vexa_display
vexa_prefix
vexa_wineserver
vexa_managed no
windir=$(vexa_windir)

work=$(mktemp -d "$VEXA_BUILD/bench-longbatch.XXXXXX")
saved=$work/saved
mkdir -p "$saved" "$work/waves" "$work/out"
for f in KORVEX.INI MP3.DAT; do [ -f "$windir/$f" ] && cp "$windir/$f" "$saved/$f"; done
finish() {
  for f in KORVEX.INI MP3.DAT; do
    if [ -f "$saved/$f" ]; then cp "$saved/$f" "$windir/$f"; else rm -f "$windir/$f"; fi
  done
  rm -f "$windir/Codec.EXE"
  rm -rf "$work"
  vexa_cleanup
}
trap finish EXIT

# The program's defaults (no options file): Low quality, Layer III, Stereo, keep the waves.
rm -f "$windir/KORVEX.INI"
fake=$VEXA_WIN_BUILD/tests/encoding/vexa_fake_encoder.exe
cp -f "$fake" "$windir/MP3.DAT"
sox -n -r 8000 -b 16 -c 1 "$work/w.wav" synth 0.05 sine 440
for i in $(seq -f '%04g' 1 "$count"); do cp "$work/w.wav" "$work/waves/w$i.wav"; done
win() { echo "Z:$(echo "$1" | tr / '\\')"; }
sampler=$VEXA_WIN_BUILD/bench/longbatch/longbatch_sampler.exe

echo "Long batch under Wine ($(vexa_tested_build)), $count files, stand-in encoder:"
run() { # title, sampler arguments after the mode's folders
  rm -f "$work/out"/*
  echo "== $1"
  "$VEXA_WINE" "$sampler" "${@:2}" | tr -d '\r'
}
run "the program" program "$(win "$work/waves")" "$count" "$(win "$work/out")"
if [ -n "${BASELINE:-}" ]; then
  mkdir -p "$work/baseline"
  cp "$BASELINE" "$work/baseline/vexa.exe"
  run "baseline program ($BASELINE)" program "$(win "$work/waves")" "$count" "$(win "$work/out")" \
    "$(win "$work/baseline/vexa.exe")"
fi
if [ "${BARE:-1}" != 0 ]; then
  cp -f "$fake" "$work/encoder.exe"
  run "bare program, the same calls" bare "$(win "$work/waves")" "$count" "$(win "$work/out")" \
    "$(win "$VEXA_WIN_BUILD/bench/longbatch/bare_batch.exe")" "$(win "$work/encoder.exe")"
fi
