#!/usr/bin/env bash
# Builds the program and its encoders and starts it under Wine. Without a display it runs on a
# private virtual display and saves a screenshot of the main window.
set -euo pipefail
. "$(dirname "$0")/env.sh"
vexa_deps
trap vexa_cleanup EXIT
vexa_display
vexa_sound
# Only what running needs is built here (the test command builds the rest); a new prefix is
# made meanwhile.
vexa_prefix &
VEXA_PIDS+=($!)
bash "$VEXA_ROOT/scripts/build.sh" --run
wait "${VEXA_PIDS[-1]}" || true
bash "$VEXA_ROOT/scripts/install-into-prefix.sh"
cd "$(vexa_windir)/.."   # the program starts in C:\ like a fresh shortcut would
if [ -z "${VEXA_OWN_DISPLAY:-}" ]; then
  vexa_managed yes
  exec "$VEXA_WINE" "$VEXA_WIN_BUILD/src/vexa.exe"
fi
vexa_managed no
"$VEXA_WINE" "$VEXA_WIN_BUILD/src/vexa.exe" &
prog=$!
shot=$VEXA_BUILD/screenshots/main-window.png
mkdir -p "$(dirname "$shot")"
for i in $(seq 1 100); do
  if xdotool search --name "Korvanth's Vexa Encoder" >/dev/null 2>&1; then break; fi
  sleep 0.2
done
sleep 1
import -window root "$shot" 2>/dev/null || xwd -root -silent | convert xwd:- "$shot"
echo "No display: the program runs on the virtual display $DISPLAY."
echo "Screenshot of the main window: $shot"
if [ -t 0 ]; then
  echo "Press Enter to close the program."
  read -r _ || true
fi
kill $prog 2>/dev/null || true
wait $prog 2>/dev/null || true
