#!/usr/bin/env bash
# Builds and runs the browser timings under Wine: a folder of 10,000 wave files listed in
# the file list beside a bare FindFirstFile loop, and Add/Remove at 1,000 and 10,000; then
# the same with names in Cyrillic, Greek and Japanese (UTF-8 code page, character rules).
set -euo pipefail
. "$(dirname "$0")/../../scripts/env.sh"
trap vexa_cleanup EXIT
cmake --build "$VEXA_WIN_BUILD" --target browser_bench -j2 >/dev/null
vexa_display
vexa_prefix
vexa_wineserver
# The folders live inside the prefix's drive C.
base=$WINEPREFIX/drive_c/vexa-bench-browser
rm -rf "$base"
mkdir -p "$base/n10000" "$base/n1000" "$base/u10000" "$base/u1000"
(cd "$base/n10000" && seq -f 'take%05g.wav' 1 10000 | xargs touch)
(cd "$base/n1000" && seq -f 'take%05g.wav' 1 1000 | xargs touch)
(cd "$base/u10000" && seq -f 'Выхода нет Ελλάδα 日本の歌 %05g.wav' 1 10000 | tr '\n' '\0' | xargs -0 touch)
(cd "$base/u1000" && seq -f 'Выхода нет Ελλάδα 日本の歌 %05g.wav' 1 1000 | tr '\n' '\0' | xargs -0 touch)
echo "ASCII names:"
"$VEXA_WINE" "$VEXA_WIN_BUILD/bench/browser/browser_bench.exe" 'C:\vexa-bench-browser\n10000' 'C:\vexa-bench-browser\n1000'
echo "Names in Cyrillic, Greek and Japanese:"
"$VEXA_WINE" "$VEXA_WIN_BUILD/bench/browser/browser_bench.exe" 'C:\vexa-bench-browser\u10000' 'C:\vexa-bench-browser\u1000'
rm -rf "$base"
