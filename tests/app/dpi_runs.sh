#!/usr/bin/env bash
# The windows at 120, 144 and 192 DPI, as a person who scaled the display sees them:
# LogPixels set, then Wine's server started again. At each DPI the main window's layout
# tests, the caption-fit test and the dialogs' DPI tests run, and the main window's picture
# is taken (at 96 DPI too, to set beside them).
# All of it on a copy of the test prefix, with a Wine server and a display of its own: the
# shared prefix stays at 96 DPI whatever happens, and the server that the other tests share
# is never restarted under them.
# Usage: dpi_runs.sh WIN_TREE [--docs]   (run by ctest inside the test environment; --docs
# also copies the pictures into docs/)
set -uo pipefail
tree=$(realpath "$1")
docs=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/env.sh"
: "${VEXA_WINE:?the Wine loader}"
shared=$WINEPREFIX
[ -f "$shared/system.reg" ] || { echo "FAIL - no test prefix at $shared"; exit 1; }
caption="Korvanth's Vexa Encoder v1.0 Beta 3 (Build 20)"
exe=$tree/src/vexa.exe
auto=$tree/tests/tools/vexa-auto.exe
shots=$VEXA_BUILD/screenshots
mkdir -p "$shots"
failures=0
ok() { echo "ok - $*"; }
fail() { echo "FAIL - $*"; failures=$((failures+1)); }

work=$(mktemp -d)
copy=$work/prefix
xvfb=
prog=
finish() {
  [ -n "$prog" ] && kill "$prog" 2>/dev/null
  WINEPREFIX=$copy wineserver -k 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

cp -a "$shared" "$copy" || { echo "FAIL - cannot copy the prefix"; exit 1; }
rm -f "$copy/.vexa-runs"
export WINEPREFIX=$copy
# A screen large enough for the main window at 192 DPI (about 1420 x 1080).
n=150
while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n+1)); done
Xvfb :$n -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:$n
for i in $(seq 1 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done

# Wine programs get no descriptor of ours: a Wine service they start may outlive them.
wine_run() { # out-file program args...
  local out=$1; shift
  "$VEXA_WINE" "$@" </dev/null >"$out" 2>&1
}
auto() {
  wine_run "$work/auto.out" "$auto" "$@"
  local rc=$?
  tr -d '\r' <"$work/auto.out"
  return $rc
}
# The prefix's DPI, read by Wine when its server starts.
set_dpi() {
  wine_run "$work/reg.out" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f ||
    fail "LogPixels $1 not set"
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  wineserver -p 2>/dev/null
  wine_run "$work/start.out" cmd.exe /c exit
}

# A folder of waves for the picture, so the lists show something.
music=$copy/drive_c/Music
mkdir -p "$music"
sox -n -r 44100 -c 2 -b 16 "$music/Birdsong.wav" synth 1 sine 2000 gain -6 2>/dev/null
sox -n -r 44100 -c 2 -b 16 "$music/Piano take 2.wav" synth 1 pluck C4 gain -6 2>/dev/null

shoot() { # dpi
  local dpi=$1 rect x y w h
  (cd "$music" && exec "$VEXA_WINE" "$exe" </dev/null >/dev/null 2>&1) &
  prog=$!
  if rect=$(auto wait "$caption" 30000 : screen-rect); then
    read -r x y w h <<<"$rect"
    # Taken once the window has painted: two pictures a second apart that agree.
    local pic=$shots/main-window-${dpi}dpi.png i taken=
    for i in $(seq 1 20); do
      sleep 1
      import -window root -crop "${w}x${h}+${x}+${y}" +repage -strip "$work/now.png" 2>/dev/null || continue
      if [ -f "$work/before.png" ] && [ "$(compare -metric AE "$work/before.png" "$work/now.png" null: 2>&1)" = 0 ]; then
        taken=1
        break
      fi
      mv -f "$work/now.png" "$work/before.png"
    done
    rm -f "$work/before.png"
    if [ -n "$taken" ] && mv -f "$work/now.png" "$pic"; then
      ok "picture at $dpi DPI: $shots/main-window-${dpi}dpi.png (${w} x ${h})"
    else
      fail "no picture at $dpi DPI"
    fi
    auto wait "$caption" : close : gone 10000 >/dev/null || fail "the program did not close at $dpi DPI"
  else
    fail "no main window at $dpi DPI"
  fi
  wait "$prog" 2>/dev/null
  prog=
}

for dpi in 96 120 144 192; do
  set_dpi "$dpi"
  if [ "$dpi" != 96 ]; then
    for t in app/main_window_tests app/caption_fit_tests app/dpi_layout_tests; do
      if VEXA_EXPECT_DPI=$dpi wine_run "$work/test.out" "$tree/tests/$t.exe"; then
        ok "$(basename "$t") at $dpi DPI"
      else
        tr -d '\r' <"$work/test.out" | grep -E '^\[  FAILED|Failure|Expected|Which is|actual|needs' | head -40
        fail "$(basename "$t") at $dpi DPI"
      fi
    done
  fi
  shoot "$dpi"
done
wineserver -k 2>/dev/null

# The shared prefix never left 96 DPI (no LogPixels, or 0x60).
if grep -A40 '^\[Control Panel\\\\Desktop\]' "$shared/user.reg" | grep -q '"LogPixels"=dword:000000[^6]'; then
  fail "the shared prefix's DPI was changed"
else
  ok "the shared prefix is still at 96 DPI"
fi

if [ -n "$docs" ] && [ $failures -eq 0 ]; then
  root=$(cd "$here/../.." && pwd)
  for dpi in 120 144 192; do cp -f "$shots/main-window-${dpi}dpi.png" "$root/docs/"; done
  # The README's pair: 96 and 144 DPI side by side, tops aligned.
  convert "$shots/main-window-96dpi.png" -size 16x1 xc:white "$shots/main-window-144dpi.png" -background white \
    -gravity north +append +repage "$root/docs/main-window-96-and-144-dpi.png" &&
    ok "docs/main-window-96-and-144-dpi.png"
fi
[ $failures -eq 0 ] && { echo "all DPI runs passed"; exit 0; }
echo "$failures DPI check(s) failed"; exit 1
