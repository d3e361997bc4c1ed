#!/usr/bin/env bash
# A KORVEX.INI written by an earlier version keeps line 1 (the output folder) in the
# system's ANSI code page. The real program is started on a Western, a Cyrillic and a
# Japanese system (Wine takes the system locale from LC_ALL) with such a file, and the
# folder it shows must be the one that was meant.
# Usage: old_codepage.sh VEXA_EXE VEXA_AUTO_EXE   (run by ctest with the Wine environment)
set -uo pipefail
exe=$(realpath "$1")
auto=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/checks.sh"
: "${VEXA_WINE:?the Wine loader}"
title="Korvanth's Vexa Encoder v1.0 Beta 3 (Build 20)"
ini="$WINEPREFIX/drive_c/windows/KORVEX.INI"
[ -e "$ini" ] && cp -p "$ini" "$scratch/kept"
trap 'if [ -e "$scratch/kept" ]; then cp -p "$scratch/kept" "$ini"; else rm -f "$ini"; fi; rm -rf "$scratch"' EXIT
# Sets `code` to the program's exit code, or 124 when it has not ended within 30 s (then it is killed).
wait_exit() {
  local i
  for i in $(seq 1 300); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then kill "$1"; wait "$1"; code=124; return; fi
  wait "$1"; code=$?
}
cd "$WINEPREFIX/drive_c"

# locale | line 1 as the old version wrote it (iconv's name of the code page) | what must show
cases=(
  "en_US.UTF-8|CP1252|C:\\Música €\\"
  "ru_RU.UTF-8|CP1251|C:\\Музыка\\"
  "ja_JP.UTF-8|SHIFT_JIS|C:\\音楽\\"
)
for c in "${cases[@]}"; do
  IFS='|' read -r locale codepage folder <<<"$c"
  { printf '%s' "$folder" | iconv -f UTF-8 -t "$codepage"; printf '\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nStereo\r\n4\r\n6\r\n'; } >"$ini"
  LC_ALL=$locale LANG=$locale "$VEXA_WINE" "$exe" </dev/null >/dev/null 2>&1 &
  prog=$!
  # Savedir lies at 16,480 of the client area, inside "Save Vexa in : ".
  "$VEXA_WINE" "$auto" wait "$title" 30000 : child-at 30 486 : caption : top : close </dev/null >"$scratch/out" 2>&1
  check "$locale: the old file's folder shows as it was meant" "$folder" "$(tr -d '\r' <"$scratch/out" | head -n 1)"
  wait_exit "$prog"
  check "$locale: exit code" 0 "$code"
done
finish_checks
