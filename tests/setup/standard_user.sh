#!/usr/bin/env bash
# A standard user under Wine: an unprivileged Unix user of the test's own, with a Wine
# prefix of its own, installs with the setup program (silently) while the prefix is all
# theirs. With the Windows folder writable (as an administrator has it) the program keeps
# its files in C:\windows. Then C:\windows, Program Files and C:\ itself become root's and
# not writable by the user (their profile stays theirs), and the same person:
#   starts the program with no message box; runs a first batch with the settings as they
#   come, which says before any job that C:\ cannot be written (the wave and the entry
#   stay, the program runs on); chooses a folder and saves with no error; starts again and
#   finds the settings; encodes a Low Layer III and a High batch (decoded here).
# The scenario itself is encoding_program_tests' StandardUser.*; this script makes the user,
# checks where every file went, and removes the user and its files whatever happens.
# Needs root (to make the user): elsewhere exit 77, not run.
# Usage: standard_user.sh <windows build dir>
set -euo pipefail
build=$(realpath "${1:?usage: standard_user.sh <windows build dir>}")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/env.sh"
[ "$(id -u)" = 0 ] || { echo "not run: making a user of the test's own needs root"; exit 77; }
: "${DISPLAY:?a display: the Xvfb of the test environment}"
: "${VEXA_WINE:?the Wine loader (the test environment)}"

user=vexa-std-$$
work=$(mktemp -d /tmp/vexa-standard-user.XXXXXX)
chmod 755 "$work"
prefix=$work/prefix
failures=0
check() { # what expected actual
  if [ "$2" == "$3" ]; then echo "ok - $1"; else echo "FAIL - $1: expected [$2], got [$3]"; failures=$((failures+1)); fi
}
as_user() {
  runuser -u "$user" -- env -i HOME="$work/home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin \
    DISPLAY="$DISPLAY" WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH="${WINEARCH:-}" \
    ${WINELOADER:+WINELOADER="$WINELOADER"} WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" "$@"
}
cleanup() {
  if id "$user" >/dev/null 2>&1; then
    as_user wineserver -k >/dev/null 2>&1 || true
    local i p
    for i in $(seq 1 50); do pgrep -u "$user" >/dev/null || break; sleep 0.1; done
    # Whatever of the user's still runs was started here: ended by its id.
    for p in $(pgrep -u "$user" || true); do kill -9 "$p" 2>/dev/null || true; done
    userdel "$user" >/dev/null 2>&1 || userdel -f "$user" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
useradd --no-create-home --home-dir "$work/home" --shell /bin/sh "$user"
mkdir -p "$work/home" "$work/waves"
for tone in 440 880; do sox -n -r 44100 -b 16 -c 2 "$work/waves/tone$tone.wav" synth 1.0 sine $tone gain -6; done
chown -R "$user:" "$work/home" "$work/waves"
mkdir -m 700 "$prefix" && chown "$user:" "$prefix"

# The setup program of the tested build (the 64-bit stand-in where 32-bit code cannot run).
dist_arch=i686
[ "${VEXA_ARCH:-}" = i686 ] || dist_arch=x86_64
setup=$(VEXA_DIST_ARCH=$dist_arch bash "$VEXA_ROOT/scripts/dist.sh" 2>"$work/dist.log" | sed -n 1p) ||
  { tail -20 "$work/dist.log"; echo "FAIL - scripts/dist.sh"; exit 1; }
echo "setup program: $setup ($(vexa_tested_build))"
cp "$setup" "$work/setup.exe" && chmod 644 "$work/setup.exe"

wine() { as_user "$VEXA_WINE" "$@" </dev/null >>"$work/wine.log" 2>&1; }
wine wineboot -i || true
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f || true
wine "Z:${work//\//\\}\\setup.exe" /S && rc=0 || rc=$?
as_user wineserver -w || true
check "silent install as the user: exit code" 0 "$rc"
c=$prefix/drive_c
win=$c/windows
profile=$c/users/$user/AppData
own_ini="$profile/Roaming/Vexa Encoder/KORVEX.INI"
own_codec="$profile/Local/Vexa Encoder/Codec.EXE"
waves="Z:${work//\//\\}\\waves"
out="$waves\\out\\"

run_scenario() { # writable|refused
  as_user env VEXA_INSTALLED_PROGRAM='C:\Program Files\Vexa Encoder\vexa.exe' VEXA_REAL_DIR="$waves" \
    VEXA_WINDOWS_FOLDER="$1" "$VEXA_WINE" "$build/tests/encoding/encoding_program_tests.exe" \
    --gtest_filter='StandardUser.*' </dev/null >"$work/$1.log" 2>&1 || true
  tr -d '\r' <"$work/$1.log" | grep -E '^\[ *(OK|FAILED|SKIPPED) *\]|Failure|Expected|Which is|actual|Value of' || true
  check "$1: the scenario passed" 2 "$(grep -c '^\[       OK \] StandardUser\.' "$work/$1.log" || true)"
  as_user wineserver -w || true
}
decodes() { # file...: each decodes to its tone
  python3 "$here/../encoding/decoded.py" "$@" || failures=$((failures+1))
}
saved_lines=$(printf '%s\r\n' "$out" KEEPFILE NONE LAYER3 Mono 4 6)
leftovers() { find "$@" -maxdepth 1 \( -iname 'Codec.EXE' -o -name '~vexa-*' -o -name '*.new' \) 2>/dev/null | wc -l; }

# 1. The Windows folder writable, as for an administrator: the files of old in C:\windows.
run_scenario writable
check "writable: KORVEX.INI in C:\\windows as saved" "$saved_lines" "$(cat "$win/KORVEX.INI" 2>/dev/null)"
check "writable: no options file of the person's own" no "$([ -e "$own_ini" ] && echo yes || echo no)"
check "writable: no codec copy, no temporary left" 0 "$(leftovers "$win" "$c" "$work/waves/out" "$profile/Local/Vexa Encoder")"
decodes "$c/tone440.mp3" "$work/waves/out/low/tone440.mp3" "$work/waves/out/low/tone880.mp3" \
  "$work/waves/out/high/tone440.mp3" "$work/waves/out/high/tone880.mp3"
# As a fresh install again, for the person without rights.
rm -rf "$win/KORVEX.INI" "$c/tone440.mp3" "$work/waves/out"

# 2. Without rights to C:\windows, Program Files and C:\ itself.
chown root:root "$c" "$win"
chmod 755 "$c" "$win"
find "$win" -maxdepth 1 -type f -exec chown root:root {} + -exec chmod 644 {} +
for pf in "$c/Program Files"*; do chown -R root:root "$pf"; chmod -R go-w "$pf"; done
check "the user cannot write C:\\windows" refused \
  "$(as_user sh -c "touch '$win/probe'" 2>/dev/null && echo written || echo refused)"
check "the user cannot write C:\\" refused "$(as_user sh -c "touch '$c/probe'" 2>/dev/null && echo written || echo refused)"
run_scenario refused
check "refused: the person's own KORVEX.INI as saved" "$saved_lines" "$(cat "$own_ini" 2>/dev/null)"
check "refused: no KORVEX.INI in C:\\windows" no "$([ -e "$win/KORVEX.INI" ] && echo yes || echo no)"
check "refused: the wave of the refused batch kept" yes "$([ -f "$work/waves/tone440.wav" ] && echo yes || echo no)"
check "refused: no codec copy, no temporary left" 0 \
  "$(leftovers "$win" "$work/waves" "$work/waves/out" "$(dirname "$own_codec")" "$(dirname "$own_ini")")"
decodes "$work/waves/out/low/tone440.mp3" "$work/waves/out/low/tone880.mp3" \
  "$work/waves/out/high/tone440.mp3" "$work/waves/out/high/tone880.mp3"

if [ $failures -eq 0 ]; then echo "all checks of the standard user passed"; exit 0; fi
tail -20 "$work/wine.log" 2>/dev/null || true
echo "$failures check(s) of the standard user failed"; exit 1
