#!/usr/bin/env bash
# Batch benchmark: 50 short waves encoded in Low quality (Layer III, Stereo, 128 kbit/s)
#   A: through the real program (status dialog, process start, file checks per entry);
#   B: the same 50 encoder command lines run one after another by a plain batch file
#      under Wine's cmd;
#   C: the same batch file, each line started as the program must start an encoder:
#      `start /wait /high` (high priority, a console of its own: CreateProcess flags 0x90).
# Side by side in one run, alternating, ROUNDS times (default 2); the best of each is
# compared. Aim: A/B <= 1.10. Under Wine a new console costs a process of its own
# (about 1 s here), so A/B mostly measures that; A/C is what the program adds itself
# (status dialog, file checks).
# BASELINE=<path of another vexa.exe>: that program runs the same batch in each round too
# (say the program before a change), so both are compared with the same scripts.
set -euo pipefail
. "$(dirname "$0")/../../scripts/env.sh"
. "$(dirname "$0")/../work.sh"
rounds=${ROUNDS:-2}
count=50
trap vexa_cleanup EXIT
vexa_display
vexa_prefix
vexa_wineserver
cmake --build "$VEXA_WIN_BUILD" --target vexa codec Bladeenc bench_batch_driver -j2 >/dev/null
bash "$VEXA_ROOT/scripts/install-into-prefix.sh"
windir=$(vexa_windir)
[ -f "$windir/MP3.DAT" ] || { echo "no MP3.DAT in the prefix"; exit 1; }

vexa_bench_work batch

win() { echo "Z:$(echo "$1" | tr / '\\')"; }
mkdir -p "$work/waves" "$work/out"
for i in $(seq -w 1 $count); do
  sox -n -r 44100 -b 16 -c 2 "$work/waves/w$i.wav" synth 1.0 sine $((200 + 10 * 10#$i)) gain -6
done
wav=$(win "$work/waves")
out=$(win "$work/out")
# The command lines the program builds (WinDir is C:\windows\ in the prefix).
for i in $(seq -w 1 $count); do
  printf 'C:\\windows\\Codec.exe "%s\\w%s.wav" "%s\\w%s.mp3" -M0 -B64\r\n' "$wav" "$i" "$out" "$i"
done > "$work/batch.bat"
sed 's/^C:/start "" \/wait \/high C:/' "$work/batch.bat" > "$work/consoles.bat"

# Seconds a batch file takes under Wine's cmd, its outputs checked.
script_run() {
  rm -f "$work/out"/*
  cp -f "$windir/MP3.DAT" "$windir/Codec.EXE"
  local t0 t1
  t0=$(date +%s.%N)
  "$VEXA_WINE" cmd /c "$(win "$1")" >/dev/null 2>&1
  t1=$(date +%s.%N)
  rm -f "$windir/Codec.EXE"
  [ "$(ls "$work/out" | wc -l)" = $count ] || { echo "script run $1: outputs missing" >&2; exit 1; }
  awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'
}
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a + 0) ? b : a }'; }

# Seconds the program (this tree's, or the one named) takes for the batch, its outputs checked.
program_run() {
  rm -f "$work/out"/*
  local t
  t=$("$VEXA_WINE" "$VEXA_WIN_BUILD/bench/batch/bench_batch_driver.exe" "$wav" $count "$out" "$@" | tr -d '\r')
  [ "$(ls "$work/out" | wc -l)" = $count ] || { echo "program run $*: outputs missing" >&2; exit 1; }
  echo "$t"
}
baseline_exe=""
if [ -n "${BASELINE:-}" ]; then
  baseline_exe=$work/baseline/vexa.exe
  mkdir -p "$work/baseline"
  cp "$BASELINE" "$baseline_exe"
fi

a_best="" b_best="" c_best="" d_best=""
a_all="" c_all="" d_all="" ad_all=""
for r in $(seq 1 "$rounds"); do
  a=$(program_run)
  b=$(script_run "$work/batch.bat")
  c=$(script_run "$work/consoles.bat")
  printf 'round %d: program %.2f s, plain script %.2f s, script with consoles %.2f s' "$r" "$a" "$b" "$c"
  if [ -n "$baseline_exe" ]; then
    d=$(program_run "$(win "$baseline_exe")")
    printf ', baseline program %.2f s' "$d"
    d_best=$(best "$d_best" "$d")
    d_all="$d_all $d"
    ad_all="$ad_all $(awk -v a="$a" -v d="$d" 'BEGIN { print a / d }')"
  fi
  printf '\n'
  a_best=$(best "$a_best" "$a"); b_best=$(best "$b_best" "$b"); c_best=$(best "$c_best" "$c")
  a_all="$a_all $a"; c_all="$c_all $c"
done
# On a shared machine one lucky round can make a best: the medians go beside them.
median() { echo "$@" | tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
awk -v a="$a_best" -v b="$b_best" -v c="$c_best" -v d="$d_best" 'BEGIN {
  printf "best: program %.2f s, plain script %.2f s, script with consoles %.2f s\n", a, b, c
  printf "program / plain script: %.3f (aim <= 1.10)\n", a / b
  printf "program / script with consoles: %.3f\n", a / c
  if (d != "") {
    printf "baseline program / script with consoles: %.3f\n", d / c
    printf "program / baseline program: %.3f\n", a / d
  } }'
d_median=""
if [ -n "$d_all" ]; then d_median=$(median $d_all); fi
awk -v a="$(median $a_all)" -v c="$(median $c_all)" -v d="$d_median" 'BEGIN {
  printf "median: program %.2f s, script with consoles %.2f s", a, c
  if (d != "") printf ", baseline program %.2f s", d
  printf "\nmedian program / script with consoles: %.3f\n", a / c
  if (d != "") printf "median baseline program / script with consoles: %.3f\n", d / c }'
# The two programs side by side within each round: the steadiest comparison when the load
# of the machine changes from round to round.
if [ -n "$ad_all" ]; then
  printf 'median of the rounds'"'"' program / baseline program: %.3f\n' "$(median $ad_all)"
fi
