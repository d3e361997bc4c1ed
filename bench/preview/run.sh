#!/usr/bin/env bash
# Processor time of the program while a preview plays, beside the same program idle.
# The preview timer ticks as fast as the platform allows; this shows what that costs.
# Counts the program's own process and the Wine server of our prefix (which delivers
# every timer tick), in per cent of one core, over the same number of seconds each.
#   bash bench/preview/run.sh [seconds]      (default 8)
set -euo pipefail
. "$(dirname "$0")/../../scripts/env.sh"
secs=${1:-8}
cmake --build "$VEXA_WIN_BUILD" --target vexa preview_drive -j2 >/dev/null
trap vexa_cleanup EXIT
VEXA_XVFB=1 vexa_display
vexa_sound
vexa_prefix
vexa_wineserver

work=$VEXA_BUILD/bench-preview
rm -rf "$work"; mkdir -p "$work"
# One long wave, so the whole measurement falls inside one preview.
sox -n -r 44100 -c 2 -b 16 "$work/long.wav" synth $((secs * 2 + 10)) sine 440 vol 0.2
drive() { "$VEXA_WINE" "$VEXA_WIN_BUILD/bench/preview/preview_drive.exe" "$@"; }

( cd "$work" && exec "$VEXA_WINE" "$VEXA_WIN_BUILD/src/vexa.exe" ) >/dev/null 2>&1 &
app=$!
VEXA_PIDS+=($app)
drive wait 30 || { echo "the program's window never showed" >&2; exit 1; }
sleep 1

# The Wine server of our prefix runs in a folder named after the prefix's device and inode.
key=$(printf 'server-%s-%x' "$(stat -c %D "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
server=""
for p in /proc/[0-9]*; do
  if [ "$(cat "$p/comm" 2>/dev/null)" = wineserver ] && [ "$(basename "$(readlink "$p/cwd" 2>/dev/null)")" = "$key" ]; then
    server=${p#/proc/}
  fi
done
[ -n "$server" ] || { echo "Wine server of the prefix not found" >&2; exit 1; }

ticks() { awk '{split($0, a, ") "); split(a[2], f, " "); print f[12] + f[13]}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
measure() { # label
  local a0 s0 a1 s1 t0 t1
  a0=$(ticks "$app"); s0=$(ticks "$server"); t0=$(date +%s.%N)
  sleep "$secs"
  a1=$(ticks "$app"); s1=$(ticks "$server"); t1=$(date +%s.%N)
  awk -v l="$1" -v a=$((a1 - a0)) -v s=$((s1 - s0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" 'BEGIN {
    d = t1 - t0; pa = 100 * a / hz / d; ps = 100 * s / hz / d;
    printf "%-10s %6.2f s  program %5.1f %%  wineserver %5.1f %%  together %5.1f %% of one core\n", l, d, pa, ps, pa + ps }'
}

measure idle
# First entry of Files, then Play (both in the group "File Source : ").
drive click 230 55 >/dev/null
drive click 220 408 >/dev/null
sleep 0.5
if command -v pactl >/dev/null && [ "$(pactl list short sink-inputs | wc -l)" -eq 0 ]; then
  echo "no sound is playing: the preview did not start" >&2; exit 1
fi
measure previewing
drive close || true
wait "$app" 2>/dev/null || true
