#!/usr/bin/env bash
# Takes the README's pictures from the real program with the real encoders, driven from
# outside as a person would: a batch listed, the output folder chooser, the status dialog
# (with the High encoder's console) during an encode, the message of a batch in which one
# file could not be encoded, and the About box.
# Run inside the Wine environment that scripts/test.sh sets up (display, prefix with the
# encoders installed). Pictures go to build/screenshots; with --docs also to docs/.
# Exit code 0 when every step was seen, 1 otherwise.
set -uo pipefail
. "$(dirname "$0")/env.sh"
: "${DISPLAY:?a display}"
exe=$VEXA_WIN_BUILD/src/vexa.exe
auto=$VEXA_WIN_BUILD/tests/tools/vexa-auto.exe
shots=$VEXA_BUILD/screenshots
mkdir -p "$shots"
caption="Korvanth's Vexa Encoder v1.0 Beta 3 (Build 20)"
status_title="Compressing -= Please Wait =-"

# A folder of waves as a person might have one; "Old tape.wav" is damaged (no audio data),
# so the encoder refuses it and the batch ends with the failure message.
music=$(vexa_windir)/../Music
rm -rf "$music"
mkdir -p "$music"
# The program starts with its default settings; the prefix's own options come back after.
ini=$(vexa_windir)/KORVEX.INI
[ -f "$ini" ] && mv -f "$ini" "$music/.KORVEX.INI.saved"
work=$(mktemp -d)
prog=
finish() {
  [ -n "$prog" ] && kill "$prog" 2>/dev/null
  if [ -f "$music/.KORVEX.INI.saved" ]; then mv -f "$music/.KORVEX.INI.saved" "$ini"; else rm -f "$ini"; fi
  rm -rf "$music" "$work"
}
trap finish EXIT
sox -n -r 44100 -c 2 -b 16 "$music/Birdsong.wav" synth 4 sine 2000-3000 sine 2500-1800 gain -6
sox -n -r 44100 -c 2 -b 16 "$music/Piano take 2.wav" synth 3 pluck C4 pluck E4 gain -6
# Ten minutes of sound: about five seconds of work for the High encoder on one worker (the
# program is started with one below: on two a fast machine finished five minutes before the
# picture), long enough to be seen encoding.
sox -n -r 44100 -c 2 -b 16 "$music/Album side A.wav" synth 600 pinknoise gain -12
printf 'RIFF\x04\x00\x00\x00WAVE' >"$music/Old tape.wav"

failures=0
step() { echo "screenshots: $*"; }
missed() { echo "screenshots: FAILED - $*"; failures=$((failures+1)); }
# Wine programs get no descriptor of ours (a file, not a pipe): a Wine service that one of
# them starts outlives it and would hold a pipe open for good.
auto() {
  "$VEXA_WINE" "$auto" "$@" </dev/null >"$work/auto.out" 2>&1
  local rc=$?
  tr -d '\r' <"$work/auto.out"
  return $rc
}
# Saves the screen area covering the given windows (left top width height per line).
shoot() { # name rects
  local name=$1 l=100000 t=100000 r=0 b=0 x y w h
  while read -r x y w h; do
    [ -n "$h" ] || continue
    [[ "$x $y $w $h" =~ ^-?[0-9]+\ -?[0-9]+\ [0-9]+\ [0-9]+$ ]] || { missed "$name: $x $y $w $h"; return; }
    ((x < l)) && l=$x; ((y < t)) && t=$y
    ((x + w > r)) && r=$((x + w)); ((y + h > b)) && b=$((y + h))
  done <<<"$2"
  if ((r <= l)); then missed "$name: no window to take"; return; fi
  ((l < 0)) && l=0; ((t < 0)) && t=0
  sleep 0.5   # let the windows paint
  if import -window root -crop "$((r - l))x$((b - t))+$l+$t" +repage -strip "$shots/$name.png" 2>/dev/null; then
    step "$name.png"
  else
    missed "$name: import failed"
  fi
}
main_rect() { auto wait "$caption" 5000 : screen-rect; }

# The program starts in the folder of waves, as from a shortcut whose working folder it is.
(cd "$music" && VEXA_CODEC_WORKERS=1 exec "$VEXA_WINE" "$exe" </dev/null >/dev/null 2>&1) &
prog=$!
auto wait "$caption" 30000 >/dev/null || missed "the main window did not come up"

# Pick every wave in the file list (the list in "File Source : "), add them to the batch,
# choose High quality at 128 kbit/s.
auto wait "$caption" : child-at 300 100 : select all : top : child VexaFlatButton "Add to list" : click \
  : top : child Button "High (slow)" : click : top : child-at 405 397 : select 6 >/dev/null ||
  missed "could not build the batch"
batch=$(auto wait "$caption" : child-at 600 100 : items | paste -sd '|')
[ "$batch" = "Album side A.wav|Birdsong.wav|Old tape.wav|Piano take 2.wav" ] || missed "batch list: [$batch]"

# Choose an output folder: the chooser opens in the current folder; OK takes it.
auto wait "$caption" : child VexaFlatButton Choose : click >/dev/null
if auto wait "Choose Directory" 10000 >/dev/null; then
  shoot output-folder-chooser "$(auto wait "Choose Directory" : screen-rect)"
  auto wait "Choose Directory" : child VexaFlatButton OK : click : gone 10000 >/dev/null || missed "chooser did not close"
else
  missed "no chooser"
fi
shoot main-window "$(main_rect)"

# Encode: the status dialog over the main window, and the encoder's own console. The long
# wave comes first in the batch, so the first dialog stays up for a while.
auto wait "$caption" : child VexaFlatButton "Encode the wave file(s)" : click >/dev/null
if ! status=$(auto wait "$status_title" 60000 : screen-rect); then
  missed "no status dialog"
elif ! console=$(auto wait 'C:\windows\Bladeenc.exe' 5000 : screen-rect); then
  missed "no encoder console"
else
  sleep 1   # the console shows some progress
  shoot encoding "$(main_rect; echo "$status"; echo "$console")"
fi

# The batch ends: the damaged wave is named, the others are done and leave the list.
if auto wait Error 120000 >/dev/null; then
  shoot batch-with-a-failure "$(main_rect; auto wait Error : screen-rect)"
  auto wait Error : child Button OK : click : gone 10000 >/dev/null
else
  missed "no failure message"
fi
left=$(auto wait "$caption" : child-at 600 100 : items | paste -sd '|')
[ "$left" = "Old tape.wav" ] || missed "after the batch the list holds [$left]"
for f in "Album side A" Birdsong "Piano take 2"; do
  [ -s "$music/$f.mp3" ] || missed "no $f.mp3"
done

# The About box.
auto wait "$caption" : child VexaFlatButton "Who made this" : click >/dev/null
if auto wait "About the Korvanth's Vexa Encoder" 10000 >/dev/null; then
  shoot about-box "$(auto wait "About the Korvanth's Vexa Encoder" : screen-rect)"
  auto wait "About the Korvanth's Vexa Encoder" : close : gone 10000 >/dev/null
else
  missed "no About box"
fi

auto wait "$caption" : close : gone 10000 >/dev/null || missed "the program did not close"
wait "$prog"
prog=

if [ "${1:-}" = --docs ]; then
  cp -f "$shots"/{main-window,output-folder-chooser,encoding,batch-with-a-failure,about-box}.png "$VEXA_ROOT/docs/"
fi
[ $failures -eq 0 ] && { step "all pictures taken in $shots"; exit 0; }
echo "screenshots: $failures step(s) failed"; exit 1
