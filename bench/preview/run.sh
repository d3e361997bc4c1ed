#!/usr/bin/env bash
# Processor time of the program while a preview plays, beside the same program idle, and
# paused (timer ticking, no sound).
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
sox -n -r 44100 -c 2 -b 16 "$work/long.wav" synth $((secs * 3 + 10)) sine 440 vol 0.2
cp "$work/long.wav" "$work/other.wav"
drive() { "$VEXA_WINE" "$VEXA_WIN_BUILD/tests/preview/preview_drive.exe" "$@"; }

( cd "$work" && exec "$VEXA_WINE" "$VEXA_WIN_BUILD/src/vexa.exe" ) >/dev/null 2>&1 &
app=$!
VEXA_PIDS+=($app)
drive wait 30 || { echo "the program's window never showed" >&2; exit 1; }
sleep 1

# The Wine server of our prefix runs in a folder named after the prefix's device and inode.
key=$(printf 'server-%s-%x' "$(stat -c %D "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
server=""
for p in /proc/[0-9]*; do
  case "$(cat "$p/comm" 2>/dev/null)" in wineserver*) ;; *) continue ;; esac
  if [ "$(basename "$(readlink "$p/cwd" 2>/dev/null)")" = "$key" ]; then
    server=${p#/proc/}
  fi
done
[ -n "$server" ] || { echo "Wine server of the prefix not found" >&2; exit 1; }

ticks() { awk '{split($0, a, ") "); split(a[2], f, " "); print f[12] + f[13]}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
declare -A total
measure() { # label pid
  local a0 s0 a1 s1 t0 t1 line
  a0=$(ticks "$2"); s0=$(ticks "$server"); t0=$(date +%s.%N)
  sleep "$secs"
  a1=$(ticks "$2"); s1=$(ticks "$server"); t1=$(date +%s.%N)
  line=$(awk -v l="$1" -v a=$((a1 - a0)) -v s=$((s1 - s0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" 'BEGIN {
    d = t1 - t0; pa = 100 * a / hz / d; ps = 100 * s / hz / d;
    printf "%-11s %5.2f s  process %5.1f %%  wineserver %5.1f %%  together %5.1f %% of one core\n", l, d, pa, ps, pa + ps }')
  echo "$line"
  total[$1]=$(echo "$line" | awk '{print $(NF-4)}')
}

measure idle "$app"
# First entry of Files, then Play (both in the group "File Source : ").
drive click 230 55 >/dev/null
drive click 220 408 >/dev/null
sleep 0.5
if command -v pactl >/dev/null && [ "$(pactl list short sink-inputs | wc -l)" -eq 0 ]; then
  echo "no sound is playing: the preview did not start" >&2; exit 1
fi
measure previewing "$app"
# Another entry of Files: the side gives the player up and the sound plays on, while the
# timer keeps ticking to no effect; the difference to previewing is the position queries.
drive click 230 68 >/dev/null
measure detached "$app"
drive close || true
wait "$app" 2>/dev/null || true

# The reference: the same wave played on MCI by a process with no window and no timer.
wave_win="Z:${work//\//\\}\\long.wav"
"$VEXA_WINE" "$VEXA_WIN_BUILD/tests/preview/preview_drive.exe" play "$wave_win" $((secs + 2)) &
ref=$!
sleep 1
measure bare-play "$ref"
wait "$ref" || { echo "the reference could not play the wave" >&2; exit 1; }

awk -v p="${total[previewing]}" -v r="${total[bare-play]}" -v i="${total[idle]}" 'BEGIN {
  printf "preview machinery (previewing - bare playback): %.1f %% of one core; idle program: %.1f %%\n", p - r, i }'
