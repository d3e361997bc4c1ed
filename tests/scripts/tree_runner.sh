#!/usr/bin/env bash
# A Windows tree configured with the wrong Wine loader, as a first build made before Wine
# was installed leaves it (the 32-bit tree set up to run under wine64), is put right by
# the configure step that every build runs: each test then runs under its own loader.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/checks.sh"
# The distinct programs that the tree's tests start for their .exe files.
runners() { # tree
  ctest --test-dir "$1" --show-only=json-v1 2>/dev/null | python3 -c '
import json, sys
runs = {t["command"][0] for t in json.load(sys.stdin)["tests"]
        if len(t.get("command", [])) > 1 and t["command"][1].endswith(".exe")}
print(" ".join(sorted(runs)) or "(no .exe tests)")'
}

while read -r triple right wrong; do
  tree=$scratch/win-${triple%%-*}
  cmake -S "$root" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-${triple%%-*}.cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$wrong" >/dev/null 2>&1
  check "$triple tree first configured with the wrong loader" "$wrong" "$(runners "$tree")"
  env -u VEXA_ARCH bash "$root/scripts/configure-win-tree.sh" "$triple" "$tree" >/dev/null 2>&1
  check "$triple tree after the next configure" "$right" "$(runners "$tree")"
done <<EOF2
i686-w64-mingw32 /usr/lib/wine/wine /usr/lib/wine/wine64
x86_64-w64-mingw32 /usr/lib/wine/wine64 /usr/lib/wine/wine
EOF2

finish_checks
