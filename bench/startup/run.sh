#!/usr/bin/env bash
# Time from process start to the main window's first paint, and peak working set, of the
# program and of a bare one-window program (the floor), measured side by side under Wine;
# then where the program's time goes, step by step (startup_steps, median of the runs).
# A third contender, "windows", is a bare program that makes the main window's windows and
# nothing else (bare_windows, from the tree window_tree writes down as the program starts):
# what those windows alone cost under Wine, the floor for any program that shows them.
# BASELINE=<path of another vexa.exe>: that program is measured beside them (say the
# program before a change).
# Usage: bash bench/startup/run.sh [RUNS]
set -euo pipefail
. "$(dirname "$0")/../../scripts/env.sh"
runs=${1:-9}
baseline_exe=$(realpath "${BASELINE:-/dev/null}")
vexa_deps
VEXA_SKIP_NATIVE=1 bash "$VEXA_ROOT/scripts/build.sh" >/dev/null
cmake --build "$VEXA_WIN_BUILD" --target bare_window bare_windows window_tree startup_probe startup_steps vexa -j2 >/dev/null
trap vexa_cleanup EXIT
VEXA_XVFB=1 vexa_display
vexa_prefix
vexa_wineserver
cd "$(vexa_windir)/.."
z() { local p; p=$(realpath "$1"); echo "Z:${p//\//\\}"; }
"$VEXA_WINE" "$VEXA_WIN_BUILD/bench/startup/window_tree.exe" "$(z "$VEXA_WIN_BUILD/bench/startup/bare_windows.txt")" |
  tr -d '\r'
programs=("bare=$(z "$VEXA_WIN_BUILD/bench/startup/bare_window.exe")" "vexa=$(z "$VEXA_WIN_BUILD/src/vexa.exe")"
  "windows=$(z "$VEXA_WIN_BUILD/bench/startup/bare_windows.exe")")
if [ -n "${BASELINE:-}" ]; then
  baseline=$(mktemp -d "$VEXA_BUILD/bench-startup.XXXXXX")
  trap 'rm -rf "$baseline"; vexa_cleanup' EXIT
  cp "$baseline_exe" "$baseline/vexa.exe"
  programs+=("baseline=$(z "$baseline/vexa.exe")")
fi
echo "Start-up under Wine ($(vexa_tested_build)), median of $runs runs each, alternating:"
"$VEXA_WINE" "$VEXA_WIN_BUILD/bench/startup/startup_probe.exe" "$runs" "${programs[@]}" | tr -d '\r'
echo
echo "Step by step (ms since the process was created; median of $runs runs):"
for i in $(seq 1 "$runs"); do
  "$VEXA_WINE" "$VEXA_WIN_BUILD/bench/startup/startup_steps.exe" | tr -d '\r'
done | awk '
  /^of which/ { fc[++nf] = $4; op[nf] = $9; next }
  NF >= 3 { name = $0; sub(/ +[0-9.]+ ms.*/, "", name); if (!(name in seen)) { seen[name] = 1; order[++n] = name }
            v[name, ++c[name]] = $(NF - 2) }
  function median(name,   k, a, i, j, t) {
    k = c[name]; for (i = 1; i <= k; i++) a[i] = v[name, i]
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return a[int((k + 1) / 2)]
  }
  function med(arr, k,   a, i, j, t) {
    for (i = 1; i <= k; i++) a[i] = arr[i]
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return a[int((k + 1) / 2)]
  }
  END {
    last = 0
    for (i = 1; i <= n; i++) { m = median(order[i]); printf "  %-28s %8.1f  (+%.1f)\n", order[i], m, m - last; last = m }
    printf "  of which FormCreate %.1f ms, its options step %.1f ms\n", med(fc, nf), med(op, nf)
  }'
