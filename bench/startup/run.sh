#!/usr/bin/env bash
# Time from process start to the main window's first paint, and peak working set, of the
# program and of a bare one-window program (the floor), measured side by side under Wine.
# Usage: bash bench/startup/run.sh [RUNS]
set -euo pipefail
. "$(dirname "$0")/../../scripts/env.sh"
runs=${1:-9}
vexa_deps
VEXA_SKIP_NATIVE=1 bash "$VEXA_ROOT/scripts/build.sh" >/dev/null
cmake --build "$VEXA_WIN_BUILD" --target bare_window startup_probe vexa -j2 >/dev/null
trap vexa_cleanup EXIT
VEXA_XVFB=1 vexa_display
vexa_prefix
vexa_wineserver
cd "$(vexa_windir)/.."
z() { local p; p=$(realpath "$1"); echo "Z:${p//\//\\}"; }
echo "Start-up under Wine ($VEXA_ARCH build), median of $runs runs each, alternating:"
"$VEXA_WINE" "$VEXA_WIN_BUILD/bench/startup/startup_probe.exe" "$runs" \
  "bare=$(z "$VEXA_WIN_BUILD/bench/startup/bare_window.exe")" \
  "vexa=$(z "$VEXA_WIN_BUILD/src/vexa.exe")" | tr -d '\r'
