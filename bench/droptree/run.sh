#!/usr/bin/env bash
# Reading a dropped tree of 100,000 files in 5,000 folders (half of them waves) under Wine,
# against a bare FindFirstFileExW walk of the same tree, in alternating rounds.
# Usage: bash bench/droptree/run.sh [rounds]
set -euo pipefail
. "$(dirname "$0")/../../scripts/env.sh"
trap vexa_cleanup EXIT
vexa_deps
cmake --build "$VEXA_WIN_BUILD" --target droptree_bench -j2 >/dev/null
vexa_prefix
vexa_wineserver
base=$WINEPREFIX/drive_c/vexa-bench-droptree
rm -rf "$base"
python3 - "$base" <<'PY'
import os, sys
root = sys.argv[1]
for a in range(50):
    for b in range(100):
        d = os.path.join(root, f"Artist {a:02}", f"Album {b:02}") if b else os.path.join(root, f"Artist {a:02}")
        os.makedirs(d, exist_ok=True)
        for f in range(20):
            open(os.path.join(d, f"Track {f:02}.wav" if f % 2 else f"Notes {f:02}.txt"), "w").close()
PY
echo "tree: $(find "$base" -type d | wc -l) folders (the dropped one included), $(find "$base" -type f | wc -l) files"
"$VEXA_WINE" "$VEXA_WIN_BUILD/bench/droptree/droptree_bench.exe" 'C:\vexa-bench-droptree' "${1:-7}"
rm -rf "$base"
