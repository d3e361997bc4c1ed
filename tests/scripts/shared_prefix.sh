#!/usr/bin/env bash
# Runs that share the Wine prefix (the test command, a benchmark, the program) may overlap.
# 1. With stand-ins for Wine: a run that ends while another still runs leaves the Wine
#    server up; the last one to end stops it.
# 2. Under the real Wine of the test run: another run's end leaves this run's Wine
#    programs running (stopping the server would end them at once, with no output).
# Usage: shared_prefix.sh [VEXA_AUTO_EXE]   (part 2 only with it, in the test environment)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/checks.sh"

# 1. Stand-ins: a loader that does nothing and a wineserver that notes what it was asked.
mkdir -p "$scratch/bin" "$scratch/prefix"
printf '#!/bin/sh\necho "$*" >>"%s/server.log"\n' "$scratch" >"$scratch/bin/wineserver"
printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/wine"
chmod +x "$scratch/bin/"*
run() { # commands [$0 for them]: in a shell of its own that has set the environment up
  env PATH="$scratch/bin:$PATH" VEXA_ARCH=i686 VEXA_WINE32="$scratch/bin/wine" VEXA_WINEPREFIX="$scratch/prefix" \
    bash -c ". '$root/scripts/env.sh'; $1" "${2:-run}"
}
touch "$scratch/server.log"
stops() { awk '/^-k/ { n++ } END { print n + 0 }' "$scratch/server.log"; }
run 'vexa_wineserver; trap vexa_cleanup EXIT; touch "$0.up"; while [ ! -e "$0.end" ]; do sleep 0.05; done' "$scratch/a" &
first=$!
for i in $(seq 1 100); do [ -e "$scratch/a.up" ] && break; sleep 0.05; done
run 'vexa_wineserver; vexa_cleanup'
check "a run that ends while another runs leaves the server up" 0 "$(stops)"
touch "$scratch/a.end"
wait $first
check "the last run to end stops the server" 1 "$(stops)"
run 'vexa_wineserver; vexa_cleanup'
check "a run alone stops it at its end" 2 "$(stops)"

# 2. The real thing, inside the test run (which holds the prefix itself).
if [ -n "${1:-}" ]; then
  : "${VEXA_WINE:?the Wine loader}"
  "$VEXA_WINE" "$1" sleep 30000 </dev/null >/dev/null 2>&1 &
  sleeper=$!
  sleep 2
  check "a Wine program runs" 0 "$(kill -0 $sleeper 2>/dev/null; echo $?)"
  bash -c ". '$root/scripts/env.sh'; vexa_wineserver; vexa_cleanup" </dev/null >/dev/null 2>&1
  sleep 1
  check "another run's end leaves it running" 0 "$(kill -0 $sleeper 2>/dev/null; echo $?)"
  kill $sleeper 2>/dev/null; wait $sleeper 2>/dev/null
fi
finish_checks
