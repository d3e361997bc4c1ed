#!/usr/bin/env bash
# Names in any script through the real program and the real encoders.
# 1. Started inside a folder named in Cyrillic: the program comes up, its file list shows
#    the waves (accented Latin, Greek, Cyrillic, Japanese, an emoji) by their own names,
#    and the Japanese one plays when clicked and previewed.
# 2. encoding_program_tests opens that folder in the directory list, adds every wave and
#    encodes the batch into a folder with a non-Latin name, in High and Low quality, with
#    Keep and with Delete.
# 3. On the Linux side: every output exists under its exact name and decodes to its
#    source's tone; kept sources are there, deleted ones are gone, nothing is left behind.
# Usage: unicode_batch.sh <windows build dir>   (PULSE_SERVER: the test run's sound server)
set -euo pipefail
build=$(realpath "${1:?usage: unicode_batch.sh <windows build dir>}")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/env.sh"
. "$here/real_encoders.sh"
work=$(mktemp -d "$VEXA_BUILD/unicode-batch.XXXXXX")
trap 'restore_encoders "$work/saved"; rm -rf "$work"' EXIT
use_real_encoders "$build" "$work/saved"

folder="Сплин"
output="Вывод 出力"
# name:tone in Hz, in the file list's order. The fifth name is longer than the ANSI find
# functions return (259 bytes): a Linux name holds at most 255 bytes, so it gets there the
# way Wine lengthens a name, by bytes that are not UTF-8 (an old Latin-1 "é"), each of
# which Windows sees as U+FFFD: 60 Japanese characters and 30 of those, 274 bytes in all.
long_name="$(printf '長い名前の歌%.0s' $(seq 10))$(printf '\xe9%.0s' $(seq 30)).wav"
waves=("Café.wav:330" "Ελλάδα.wav:440" "Выхода нет.wav:550" "日本の歌.wav:660" "$long_name:880" "🎵 Ноты.wav:770")
make_waves() { # dir seconds
  mkdir -p "$1"
  local w
  for w in "${waves[@]}"; do sox -n -r 44100 -b 16 -c 2 "$1/${w%%:*}" synth "$2" sine "${w##*:}" gain -6; done
}
failures=0
check() { # what expected actual
  if [ "$2" == "$3" ]; then echo "ok - $1"; else echo "FAIL - $1: expected [$2], got [$3]"; failures=$((failures+1)); fi
}

# 1. Start-up inside the folder, the file list, and a preview.
# Through a file, not a pipe: Wine's own processes started meanwhile would hold a pipe open.
auto() {
  "$VEXA_WINE" "$build/tests/tools/vexa-auto.exe" "$@" >"$work/auto.out" 2>&1 || true
  tr -d '\r' <"$work/auto.out"
}
pointer() { "$VEXA_WINE" "$build/tests/preview/preview_drive.exe" "$@" >/dev/null 2>&1 || true; }
title="Korvanth's Vexa Encoder v1.0 Beta 3 (Build 20)"
make_waves "$work/preview/$folder" 20
(cd "$work/preview/$folder" && exec "$VEXA_WINE" "$build/src/vexa.exe") &
prog=$!
auto wait "$title" 30000 >/dev/null
check "started inside $folder: still running" 0 "$(kill -0 $prog 2>/dev/null; echo $?)"
expected=$(printf '%s\n' "${waves[@]%%:*}" | python3 -c \
  'import sys; sys.stdout.write(sys.stdin.buffer.read().decode("utf-8", "replace"))')
# The file list lies at 200,48 of the client area, 13 pixels a line; Play at 208,400.
check "file list shows the names" "$expected" "$(auto wait "$title" : child-at 230 55 : items)"
check "directory list's open line" "$folder" "$(auto wait "$title" : child-at 30 60 : items | tail -n 1)"
# The long name as Windows shows it.
long_shown=$(python3 -c 'import os,sys; print(os.fsencode(sys.argv[1]).decode("utf-8", "replace"))' "$long_name")
if [ -n "${PULSE_SERVER:-}" ]; then
  pointer click 230 107
  check "clicked name" "$long_shown" "$(auto wait "$title" : child-at 230 55 : selected)"
  pointer click 220 408
  n=0
  for i in $(seq 1 50); do n=$(pactl list short sink-inputs 2>/dev/null | wc -l); [ "$n" -gt 0 ] && break; sleep 0.1; done
  check "preview of the long Japanese name reaches the sound server" 1 "$([ "$n" -gt 0 ] && echo 1 || echo 0)"
else
  echo "FAIL - no sound server for the preview (PULSE_SERVER)"; failures=$((failures+1))
fi
auto wait "$title" : close >/dev/null
code=124
for i in $(seq 1 300); do kill -0 "$prog" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$prog" 2>/dev/null; then kill "$prog"; wait "$prog" || true; else wait "$prog" && code=0 || code=$?; fi
check "exit code after the preview" 0 "$code"

# 2. The batches, driven by the test program.
cases=(high-keep high-delete low-keep low-delete)
for c in "${cases[@]}"; do
  make_waves "$work/$c/$folder" 1
  mkdir -p "$work/$c/$output"
done
if ! VEXA_UNICODE_DIR="Z:$(echo "$work" | tr / '\\')" "$VEXA_WINE" "$build/tests/encoding/encoding_program_tests.exe" \
    --gtest_filter=Unicode.BrowseAddAndEncodeNamesInAnyScript; then
  failures=$((failures+1))
fi

# 3. The outputs, by their exact names.
python3 - "$here" "$work" "$folder" "$output" "${waves[@]}" <<'PY' || failures=$((failures+1))
import os, sys
sys.path.insert(0, sys.argv[1])
import decoded
work, folder, output, waves = sys.argv[2], sys.argv[3], sys.argv[4], [w.rsplit(":", 1) for w in sys.argv[5:]]
cases = {"high-keep": ("mp3", 3, True), "high-delete": ("mp3", 3, False),
         "low-keep": ("mp2", 2, True), "low-delete": ("mpg", 1, False)}
failed = 0
def fail(msg):
    global failed
    failed += 1
    print("FAIL", msg)
def output_name(name, ext):
    """The output's Linux name: named after the name Windows shows (bytes that are not UTF-8
    as U+FFFD); Linux keeps at most 255 bytes of it, and Wine stores a longer name cut there."""
    shown = os.fsencode(name).decode("utf-8", "replace")[:-3] + ext
    return shown.encode()[:255].decode("utf-8", "ignore")
for case, (ext, layer, kept) in cases.items():
    src, out = f"{work}/{case}/{folder}", f"{work}/{case}/{output}"
    want = sorted(output_name(n, ext) for n, _ in waves)
    if sorted(os.listdir(out)) != want:
        fail(f"{case}: {output} holds {sorted(os.listdir(out))}, want {want}")
    left = sorted(os.listdir(src))
    want_left = sorted(n for n, _ in waves) if kept else []
    if left != want_left:
        fail(f"{case}: {folder} holds {[ascii(n) for n in left]}, want {[ascii(n) for n in want_left]}")
    for name, tone in waves:
        path = f"{out}/{output_name(name, ext)}"
        if not os.path.exists(path):
            continue
        stream = decoded.probe(path)
        if stream.get("codec_name") != f"mp{layer}":
            fail(f"{path}: ffprobe says {stream}"); continue
        try:
            got = decoded.decoded_tone(path)
        except ValueError as e:
            fail(f"{path}: {e}"); continue
        # Each output holds its own source's tone.
        if abs(got - int(tone)) > 2:
            fail(f"{path}: decoded tone at {got:.1f} Hz, want {tone}"); continue
        print(f"ok {case}/{output}/{output_name(name, ext)}: layer {layer}, tone {got:.1f} Hz")
sys.exit(1 if failed else 0)
PY

if [ $failures -eq 0 ]; then echo "all checks of names in any script passed"; exit 0; fi
echo "$failures check(s) of names in any script failed"; exit 1
