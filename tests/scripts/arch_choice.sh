#!/usr/bin/env bash
# The choice of the tested Windows build: made only once Wine is installed, from whether
# 32-bit Wine really starts, and kept by the scripts that a set-up script runs.
# Stand-in loaders play the machine: missing (before the dependencies are installed),
# working, or refused by the kernel the way a machine without 32-bit support refuses it.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/checks.sh"

loader() { # path works|refused
  mkdir -p "$(dirname "$1")"
  if [ "$2" = works ]; then
    printf '#!/bin/sh\necho wine-8.0\n' >"$1"
  else
    printf '#!/bin/sh\necho "%s: cannot execute binary file: Exec format error" >&2\nexit 126\n' "$1" >"$1"
  fi
  chmod +x "$1"
}
export -f loader

# Runs a shell with none of the caller's Wine choice in it; prints what it decided.
fresh_shell() { # script
  env -u VEXA_ARCH -u VEXA_WINE -u WINEPREFIX -u VEXA_WINEPREFIX -u WINEARCH -u WINELOADER \
    VEXA_BUILD="$scratch/build" VEXA_WINE32="$scratch/wine/wine" VEXA_WINE64="$scratch/wine/wine64" \
    bash -c ". '$root/scripts/env.sh'; $1"
}
show='echo "${VEXA_ARCH:-none}|${VEXA_WINE:-}|${WINELOADER:-}|${WINEPREFIX##*/}|${VEXA_WIN_BUILD##*/}"'

# 1. A fresh machine: sourcing before the install decides nothing, so no early guess
#    (without Wine every machine looks like one that cannot run 32-bit code) is exported.
check "no choice before Wine is installed" "none|||" "$(fresh_shell "$show" | cut -d'|' -f1-4)"
check "the entry points still choose once Wine is in" "i686" \
  "$(fresh_shell "loader '$scratch/wine/wine' works; loader '$scratch/wine/wine64' works; vexa_arch; echo \$VEXA_ARCH")"

# 2. The machines, as a table: 32-bit loader state, VEXA_ARCH asked for, expected result.
rm -rf "$scratch/wine"
while IFS=';' read -r what state asked expected tested; do
  loader "$scratch/wine/wine" "$state"
  loader "$scratch/wine/wine64" works
  got=$(fresh_shell "${asked:+VEXA_ARCH=$asked; }vexa_arch; $show; vexa_tested_build")
  check "$what: choice" "$expected" "$(head -1 <<<"$got")"
  check "$what: summary" "$tested" "$(sed -n 2p <<<"$got")"
done <<EOF2
runs 32-bit code;works;;i686|$scratch/wine/wine||wineprefix-i686|win-i686;the 32-bit program
refuses 32-bit code;refused;;x86_64|$scratch/wine/wine64|$scratch/wine/wine64|wineprefix-x86_64|win-x86_64;the 64-bit build of the same sources: this machine does not run 32-bit code
64-bit asked for where 32-bit runs;works;x86_64;x86_64|$scratch/wine/wine64|$scratch/wine/wine64|wineprefix-x86_64|win-x86_64;the 64-bit build of the same sources: VEXA_ARCH=x86_64 was asked for
EOF2

# 3. The loader of each tree follows the tree, whatever was chosen for the tests.
check "loaders of the trees" "$scratch/wine/wine|$scratch/wine/wine64" \
  "$(fresh_shell 'VEXA_ARCH=x86_64; vexa_arch; echo "$(vexa_loader i686)|$(vexa_loader x86_64)"')"

# 4. A script started by a set-up one keeps its choice (the choice is exported).
loader "$scratch/wine/wine" works
check "a child script keeps the choice" "x86_64" \
  "$(fresh_shell "VEXA_ARCH=x86_64; vexa_arch; bash -c '. \"$root/scripts/env.sh\"; echo \$VEXA_ARCH'")"

finish_checks
