#!/usr/bin/env bash
# "Delete wave" against "Keep the file": the same batch through the real program with the
# real encoders, the two rows alternating within each round (reversed every other round).
# Sets: one 10-minute wave, and 20 three-minute waves (stereo music-like, 44.1 kHz, 16-bit);
# settings: High 128, Low Layer III 128 (Stereo), Low Layer II 128. Aims: Delete / Keep
# <= 1.05 for High, <= 1.20 for the two Low ones. Medians of ROUNDS (default 2) rounds.
# Deleted waves go to a trash of the benchmark's own (its HOME), emptied after each run.
# SETS="ten twenty" and QUALITIES="high low3 low2" choose the rows.
# Where the machine lets us make a cgroup (cgroup v1 cpuacct, as root), each run's processor
# time is counted too: the program's, its encoders' and Wine's own. On a machine whose cores
# the encoders keep busy the time ratio tends to the processor-time ratio, which other work
# on a shared machine moves far less.
set -euo pipefail
. "$(dirname "$0")/../../scripts/env.sh"
. "$(dirname "$0")/../work.sh"
rounds=${ROUNDS:-2}
sets=${SETS:-ten twenty}
qualities=${QUALITIES:-high low3 low2}
cpu_cg=/sys/fs/cgroup/cpuacct/vexa-bench-$$
if [ -w /sys/fs/cgroup/cpuacct/cgroup.procs ] && mkdir "$cpu_cg" 2>/dev/null; then
  echo $$ >"$cpu_cg/cgroup.procs"   # Xvfb, the wineserver and every run start inside it
else
  cpu_cg=
fi
cpu_cg_remove() {
  [ -n "$cpu_cg" ] || return 0
  echo $$ >/sys/fs/cgroup/cpuacct/cgroup.procs
  for _ in $(seq 200); do rmdir "$cpu_cg" 2>/dev/null && return 0; sleep 0.1; done  # Wine's last exits
  echo "bench: $cpu_cg left behind; its tasks: $(tr "\n" " " <"$cpu_cg/tasks")" >&2
}
cpu_ns() { if [ -n "$cpu_cg" ]; then cat "$cpu_cg/cpuacct.usage"; else echo 0; fi; }
trap 'vexa_cleanup; cpu_cg_remove' EXIT
vexa_display
vexa_prefix
vexa_wineserver
cmake --build "$VEXA_WIN_BUILD" --target vexa codec Bladeenc bench_check_driver -j2 >/dev/null
bash "$VEXA_ROOT/scripts/install-into-prefix.sh"
windir=$(vexa_windir)

vexa_bench_work check
trap 'vexa_bench_finish; cpu_cg_remove' EXIT
export HOME=$work/home
unset XDG_DATA_HOME
mkdir -p "$HOME/.local/share"

win() { echo "Z:$(echo "$1" | tr / '\\')"; }
music() { # file seconds pitch-offset
  sox -R -c 4 -r 44100 -n -e floating-point -b 32 -t raw - synth "$2" sine $((220 + $3)) sine $((330 + $3)) \
      sine $((554 + $3)) pinknoise remix 1,2,4 2,3,4 tremolo 1.5 40 vol 0.5 |
    sox -R -t raw -r 44100 -c 2 -e floating-point -b 32 - -b 16 "$1"
}
echo "Making the waves ..."
mkdir -p "$work/ten/master" "$work/twenty/master"
music "$work/ten/master/w01.wav" 600 0
for i in $(seq -w 1 20); do music "$work/twenty/master/w$i.wav" 180 $((10#$i * 7)); done
count_of() { [ "$1" = ten ] && echo 1 || echo 20; }

# Seconds of one batch, and its processor seconds after a blank (0 without a cgroup); the
# waves are hard links to the masters, made again for each run.
run() { # set quality keep|delete
  local set=$1 n t c0
  n=$(count_of "$set")
  rm -rf "$work/$set/waves" "$work/$set/out" "$HOME/.local/share/Trash"
  mkdir -p "$work/$set/waves" "$work/$set/out"
  ln "$work/$set/master"/*.wav "$work/$set/waves/"
  c0=$(cpu_ns)
  t=$("$VEXA_WINE" "$VEXA_WIN_BUILD/bench/check/bench_check_driver.exe" "$(win "$work/$set/waves")" "$n" \
      "$(win "$work/$set/out")" "$2" "$3" | tr -d '\r')
  [ "$(ls "$work/$set/out" | wc -l)" = "$n" ] || { echo "$set $2 $3: outputs missing" >&2; exit 1; }
  if [ "$3" = delete ]; then
    [ "$(ls "$work/$set/waves" | wc -l)" = 0 ] || { echo "$set $2 delete: waves left" >&2; exit 1; }
  fi
  echo "$t $(awk -v a="$c0" -v b="$(cpu_ns)" 'BEGIN { print (b - a) / 1e9 }')"
}
median() { echo "$@" | tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A times ratios cpus cpu_ratios
for r in $(seq 1 "$rounds"); do
  for set in $sets; do
    for q in $qualities; do
      order="keep delete"; [ $((r % 2)) = 0 ] && order="delete keep"
      for k in $order; do
        out=$(run "$set" "$q" "$k")
        read -r t c <<<"$out"
        times[$set.$q.$k]="${times[$set.$q.$k]:-} $t"
        cpus[$set.$q.$k]="${cpus[$set.$q.$k]:-} $c"
        eval "last_$k=$t; cpu_$k=$c"
      done
      ratios[$set.$q]="${ratios[$set.$q]:-} $(awk -v d="$last_delete" -v k="$last_keep" 'BEGIN { print d / k }')"
      [ -n "$cpu_cg" ] && cpu_ratios[$set.$q]="${cpu_ratios[$set.$q]:-} $(awk -v d="$cpu_delete" -v k="$cpu_keep" 'BEGIN { print d / k }')"
      printf 'round %d (load %s): %s %s: keep %.2f s, delete %.2f s' "$r" "$(cut -d' ' -f1 /proc/loadavg)" \
        "$set" "$q" "$last_keep" "$last_delete"
      [ -n "$cpu_cg" ] && printf '; processor time keep %.2f s, delete %.2f s' "$cpu_keep" "$cpu_delete"
      echo
    done
  done
done
echo
cpu_head=; cpu_rule=
[ -n "$cpu_cg" ] && cpu_head=" Processor time Delete / Keep |" && cpu_rule="---|"
echo "| batch | setting | Keep (median) | Delete (median) | Delete / Keep (median of the rounds' ratios) |$cpu_head aim |"
echo "|---|---|---|---|---|$cpu_rule---|"
for set in $sets; do
  for q in $qualities; do
    aim=1.20; [ "$q" = high ] && aim=1.05
    name="one 10-minute wave"; [ "$set" = twenty ] && name="20 three-minute waves"
    label="High 128"; [ "$q" = low3 ] && label="Low Layer III 128"; [ "$q" = low2 ] && label="Low Layer II 128"
    cpu_cell=
    [ -n "$cpu_cg" ] && cpu_cell=$(printf ' %.3f (%.2f / %.2f s) |' "$(median ${cpu_ratios[$set.$q]})" \
      "$(median ${cpus[$set.$q.delete]})" "$(median ${cpus[$set.$q.keep]})")
    printf '| %s | %s | %.2f s | %.2f s | %.3f |%s <= %s |\n' "$name" "$label" "$(median ${times[$set.$q.keep]})" \
      "$(median ${times[$set.$q.delete]})" "$(median ${ratios[$set.$q]})" "$cpu_cell" "$aim"
  done
done
