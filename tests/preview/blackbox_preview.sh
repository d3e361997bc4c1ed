#!/usr/bin/env bash
# The real program under Wine, from outside: started in a folder of waves, the first file
# clicked and Play pressed with mouse messages; the sound must reach the sound server.
# Then the program is closed by its close box while the preview plays: it must end with
# exit code 0 and the sound must stop.
# Usage: blackbox_preview.sh VEXA_EXE PREVIEW_DRIVE_EXE   (run by ctest with the Wine environment,
# PULSE_SERVER pointing at the test run's own sound server)
set -uo pipefail
exe=$(realpath "$1")
drive_exe=$(realpath "$2")
: "${VEXA_WINE:?the Wine loader}"
failures=0
check() { # what expected actual
  if [ "$2" == "$3" ]; then echo "ok - $1"; else echo "FAIL - $1: expected [$2], got [$3]"; failures=$((failures+1)); fi
}
drive() { "$VEXA_WINE" "$drive_exe" "$@" 2>&1 | tr -d '\r'; }
streams() { pactl list short sink-inputs 2>/dev/null | wc -l; }
# Waits up to 5 s for the number of sound streams to satisfy the test; prints it.
streams_until() { # test-expression on $n
  local i n
  for i in $(seq 1 50); do n=$(streams); if eval "$1"; then break; fi; sleep 0.1; done
  echo "$n"
}

[ -n "${PULSE_SERVER:-}" ] || { echo "FAIL - no sound server for the test (PULSE_SERVER)"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vexa-preview-bb.XXXXXX")
trap 'rm -rf "$work"' EXIT
sox -n -r 22050 -c 1 -b 16 "$work/long.wav" synth 30 sine 440 vol 0.2

cd "$work"
"$VEXA_WINE" "$exe" &
prog=$!
drive wait 30 >/dev/null
check "main window up" 0 $?
check "no sound before Play" 0 "$(streams_until '[ $n -eq 0 ]')"

# Files lies at 200,48 of the client area (in "File Source : "); Play at 208,400.
drive click 230 55 >/dev/null
drive click 220 408 >/dev/null
n=$(streams_until '[ $n -gt 0 ]')
check "Play sends sound to the sound server" 1 "$([ "$n" -gt 0 ] && echo 1 || echo 0)"

drive close >/dev/null
code=124
for i in $(seq 1 300); do kill -0 "$prog" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$prog" 2>/dev/null; then kill "$prog"; wait "$prog"; else wait "$prog"; code=$?; fi
check "closed while previewing: exit code" 0 "$code"
check "the sound stopped" 0 "$(streams_until '[ $n -eq 0 ]')"

if [ $failures -eq 0 ]; then echo "all preview black-box checks passed"; exit 0; fi
echo "$failures preview black-box check(s) failed"; exit 1
