#!/usr/bin/env bash
# Starts the real program under Wine, finds its main window from outside, checks what a
# person would see, keeps a screenshot, and closes it both ways (close box, "E&xit"),
# each time expecting exit code 0. Also reads the program's version resource and icon.
# Usage: blackbox_startup.sh VEXA_EXE VEXA_AUTO_EXE   (run by ctest with the Wine environment)
set -uo pipefail
exe=$(realpath "$1")
auto=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
: "${VEXA_BUILD:=$(cd "$here/../.." && pwd)/build}"
: "${VEXA_WINE:?the Wine loader}"
caption="Korvanth's Vexa Encoder v1.0 Beta 3 (Build 20)"
failures=0
check() { # what expected actual
  if [ "$2" == "$3" ]; then echo "ok - $1"; else echo "FAIL - $1: expected [$2], got [$3]"; failures=$((failures+1)); fi
}
# A Unix path as Wine sees it through its Z: drive.
winpath() { local p; p=$(realpath "$1"); echo "Z:${p//\//\\}"; }
# Wine programs get no descriptor of ours: a Wine service they start (the desktop process)
# may outlive them and would keep the test runner waiting on our output.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
run_auto() {
  "$VEXA_WINE" "$auto" "$@" </dev/null >"$scratch/out" 2>&1
  tr -d '\r' <"$scratch/out"
}

# The program starts in C:\ like a fresh shortcut would.
cd "$WINEPREFIX/drive_c"

start_program() {
  "$VEXA_WINE" "$exe" </dev/null >/dev/null 2>&1 &
  prog=$!
}
# The program's exit code, or 124 when it has not ended within 30 s (then it is killed).
wait_exit() {
  local i
  for i in $(seq 1 300); do
    kill -0 "$prog" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$prog" 2>/dev/null; then kill "$prog"; wait "$prog"; return 124; fi
  wait "$prog"
}

# 1. Start, look, screenshot, close by the close box.
start_program
out=$(run_auto wait "$caption" 30000 : caption : rect : child-at 405 397 : items)
check "main window found with its caption" "$caption" "$(sed -n 1p <<<"$out")"
read -r x y wdt hgt <<<"$(sed -n 2p <<<"$out")"
bits=$(sed -n '3,$p' <<<"$out" | paste -sd '|')
check "bitrate list read from outside" " 48 KBit/S| 56 KBit/S| 64 KBit/S| 80 KBit/S| 94 KBit/S|112 KBit/S|128 KBit/S|160 KBit/S|192 KBit/S|224 KBit/S|256 KBit/S|320 KBit/S" "$bits"
sleep 0.5
mkdir -p "$VEXA_BUILD/screenshots"
shot=$VEXA_BUILD/screenshots/main-window.png
if [ -n "${wdt:-}" ] && import -window root -crop "${wdt}x${hgt}+${x}+${y}" +repage "$shot" 2>/dev/null; then
  echo "ok - screenshot kept in $shot"
else
  echo "FAIL - no screenshot"; failures=$((failures+1))
fi
# Start-up loads neither the shell nor the multimedia library: each comes at its first use
# (a drop, a link, the Recycle Bin; a preview), which the drop, About box, encoding and
# preview tests make. Nor the shell's path functions (shlwapi), which the decoder of the
# output check would only need to open a file by name, which it never does.
modules=$(run_auto wait "$caption" 5000 : modules)
check "the main window shown; libraries loaded at its start (kernel32 among them)" yes \
  "$(grep -qx kernel32.dll <<<"$modules" && echo yes)"
check "neither shell32, winmm nor shlwapi loaded at start-up" "" \
  "$(grep -xi -e shell32.dll -e winmm.dll -e shlwapi.dll <<<"$modules" | paste -sd ' ')"
run_auto wait "$caption" 5000 : close-box : gone 10000 >/dev/null
wait_exit
check "closed by the close box: exit code" 0 $?

# 2. Start again and leave by "E&xit", through the menu's access letters (Alt+F, X).
start_program
run_auto wait "$caption" 30000 : menu-keys f x : gone 10000 >/dev/null
wait_exit
check "left by E&xit: exit code" 0 $?

# 3. Identity: version resource and icon, of this build and of the shipped 32-bit one.
for program in "$exe" "$VEXA_BUILD/win-i686/src/vexa.exe"; do
  [ -f "$program" ] || continue
  name=$(basename "$(dirname "$(dirname "$program")")")
  ver=$(run_auto version "$(winpath "$program")" | paste -sd '|')
  check "$name version resource" "FileVersionNumber=1.0.3.20|ProductVersionNumber=1.0.3.20|Translation=0409 1252|CompanyName=Korvanth|FileDescription=Vexa Encoder|FileVersion=1.0.3.20|InternalName=|LegalCopyright=Copyright (C) Korvanth|LegalTrademarks=Vexa is a name of Korvanth|OriginalFilename=vexa.exe|ProductName=Korvanth's Vexa encoder|ProductVersion=1.0.0.0|Comments=" "$ver"
  icon=$(run_auto icon "$(winpath "$program")" MAINICON | sort | paste -sd '|')
  check "$name icon MAINICON" "icon 16x16 4-bit|icon 16x16 8-bit|icon 32x32 4-bit|icon 32x32 8-bit|icon 48x48 4-bit|icon 48x48 8-bit" "$icon"
done

if [ $failures -eq 0 ]; then echo "all black-box checks passed"; exit 0; fi
echo "$failures black-box check(s) failed"; exit 1
