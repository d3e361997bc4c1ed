#!/usr/bin/env bash
# The main window with names in several scripts, for the README: the program is started
# inside a folder named in Cyrillic that holds waves named in accented Latin, Greek,
# Cyrillic, Japanese and with an emoji (and two subfolders); every wave is added to the
# batch list and the output folder is set to a Japanese name. Saves docs/names-in-any-script.png.
# Usage: screenshot-names.sh [output.png]   (builds the programs first)
set -euo pipefail
. "$(dirname "$0")/env.sh"
shot=$(realpath -m "${1:-$VEXA_ROOT/docs/names-in-any-script.png}")
VEXA_SKIP_NATIVE=1 bash "$VEXA_ROOT/scripts/build.sh" >/dev/null
trap vexa_cleanup EXIT
vexa_test_env

work=$(mktemp -d "$VEXA_BUILD/names-shot.XXXXXX")
trap 'rm -rf "$work"; vexa_cleanup' EXIT
folder="$work/Музыка/Сплин"
mkdir -p "$folder/Ελληνικά" "$folder/日本語"
for n in "Café del Mar.wav" "Ελλάδα.wav" "Выхода нет.wav" "日本の歌.wav" "🎵 Ноты.wav" "Ñandú.wav"; do
  sox -n -r 44100 -b 16 -c 2 "$folder/$n" synth 1 sine 440 gain -6
done

title="Korvanth's Vexa Encoder v1.0 Beta 3 (Build 20)"
auto() { "$VEXA_WINE" "$VEXA_WIN_BUILD/tests/tools/vexa-auto.exe" "$@" >"$work/auto.out" 2>&1; }
(cd "$folder" && exec "$VEXA_WINE" "$VEXA_WIN_BUILD/src/vexa.exe") &
prog=$!
# The file list at 200,48 of the client area, the output folder's label at 16,480.
auto wait "$title" 30000 : child-at 230 55 : select all : top : child VexaFlatButton "Add to list" : click \
  : top : child-at 30 485 : set-text 'D:\音楽\出力\' : top : child-at 230 55 : key 36
sleep 1
mkdir -p "$(dirname "$shot")"
import -window "$(xdotool search --onlyvisible --name "Korvanth.s Vexa Encoder" | head -n 1)" "$shot"
auto wait "$title" : close || true
wait "$prog" || true
echo "Screenshot: $shot"
