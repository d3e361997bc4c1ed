#!/usr/bin/env bash
# The setup program and the portable zip as a Windows user meets them.
# 1. scripts/dist.sh makes both (so every test run builds them); the zip holds the files, the
#    read-me and the licences of every library.
#    With a throwaway certificate it makes, the signed build: the setup program, vexa.exe and
#    both encoders carry a signature that osslsigncode verifies (the uninstaller once installed).
# 2. In a fresh 32-bit Wine prefix of its own, with Wine's menu builder off, a person's own
#    Bladeenc.exe waits in C:\windows. A setup that finds the person's own MP3.DAT in use
#    stops and changes nothing. Then the setup runs silently (/S): every file is where it
#    belongs, byte for byte, the person's own is kept aside, and the shortcut and the uninstall
#    entry (wine reg query) are there.
# 3. The program, started from its installed path, encodes two tones in High and in Low
#    (encoding_program_tests); the outputs are decoded on the Linux side.
# 4. A second silent install over the first (as an earlier version left it) replaces it in place;
#    a third into another folder, uninstalled, still puts the person's own file back.
# 5. The silent uninstall: drive C: holds what it held before the install, plus KORVEX.INI and
#    the outputs; the person's own Bladeenc.exe is back byte for byte; the entry is gone.
# Steps 2 to 5 need 32-bit code: elsewhere the test says they were not run for the 32-bit
# setup, and runs them with a 64-bit stand-in made from the x86_64 build (VEXA_DIST_ARCH).
# Usage: setup_test.sh <windows build dir>
set -euo pipefail
build=$(realpath "${1:?usage: setup_test.sh <windows build dir>}")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/env.sh"
work=$VEXA_BUILD/setup-test
rm -rf "$work"
mkdir -p "$work"
failures=0
check() { # what expected actual
  if [ "$2" == "$3" ]; then echo "ok - $1"; else echo "FAIL - $1: expected [$2], got [$3]"; failures=$((failures+1)); fi
}
same() { # what file1 file2: byte for byte
  if cmp -s "$2" "$3"; then echo "ok - $1"; else echo "FAIL - $1: $2 and $3 differ or are missing"; failures=$((failures+1)); fi
}
files_under() { (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort); }

# 1. Both made; the zip's contents.
if ! bash "$VEXA_ROOT/scripts/dist.sh" >"$work/dist.out" 2>"$work/dist.log"; then
  tail -30 "$work/dist.log"; echo "FAIL - scripts/dist.sh"; exit 1
fi
setup=$(sed -n 1p "$work/dist.out")
zip=$(sed -n 2p "$work/dist.out")
version=$(basename "$setup" -setup.exe); version=${version#VexaEncoder-}
check "setup program's name" "VexaEncoder-1.0-beta3-setup.exe" "$(basename "$setup")"
check "portable zip's name" "VexaEncoder-1.0-beta3-portable.zip" "$(basename "$zip")"
echo "setup program: $(stat -c %s "$setup") bytes; zip: $(stat -c %s "$zip") bytes"
unzip -q "$zip" -d "$work/zip"
stage=$work/zip/VexaEncoder-$version
shipped=$(files_under "$stage")
for f in vexa.exe Bladeenc.exe MP3.DAT README.txt CHANGELOG.txt licenses/README.txt licenses/VERSIONS.txt \
    licenses/VexaEncoder/LICENSE.txt licenses/lame-stretch.patch licenses/mpg123-lazy-shlwapi.patch; do
  check "zip holds $f" yes "$(echo "$shipped" | grep -qxF "$f" && echo yes || echo no)"
done
# The programs as built, stripped: compared with their timestamps set alike.
for pair in src/vexa.exe:vexa.exe encoders/Bladeenc.exe:Bladeenc.exe encoders/codec.exe:MP3.DAT; do
  SOURCE_DATE_EPOCH=1 i686-w64-mingw32-strip -o "$work/built.exe" "$VEXA_SHIP_BUILD/${pair%%:*}"
  SOURCE_DATE_EPOCH=1 i686-w64-mingw32-strip -o "$work/shipped.exe" "$stage/${pair##*:}"
  same "zip's ${pair##*:} is the 32-bit ${pair%%:*}" "$work/built.exe" "$work/shipped.exe"
done
grep -q 'Bladeenc.exe and MP3.DAT in the Windows folder' "$stage/README.txt" &&
  check "read-me says where the encoders go" yes yes || check "read-me says where the encoders go" yes no
grep -q 'CHANGELOG.txt' "$stage/README.txt" &&
  check "read-me points at the changes" yes yes || check "read-me points at the changes" yes no
grep -q "^## ${version%-beta*} beta ${version#*-beta} " "$stage/CHANGELOG.txt" &&
  check "the changes name this version" yes yes || check "the changes name this version" yes no
# Every library built for the product: its licence folder and its source package's version.
deps=$VEXA_BUILD/deps/i686-w64-mingw32
for row in "libmp3lame lame" "libtwolame twolame" "libtag taglib" "libsoxr libsoxr" "libmpg123 mpg123"; do
  set -- $row
  [ -f "$deps/lib/$1.a" ] || continue
  src=$(ls -d "$deps/.sources/$2"-*/ | head -1)
  want=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
  check "$1: source package and version listed" "$1 $2 $want" \
    "$(tr -d '\r' <"$stage/licenses/VERSIONS.txt" | awk -v l="$1" '$1 == l { print $1, $2, $3 }')"
  check "$1: licence and copyright files" yes \
    "$(grep -qil 'General Public License' "$stage/licenses/$2"/*.txt && [ -s "$stage/licenses/$2/debian-copyright.txt" ] && echo yes || echo no)"
done

dist_arch=i686
if [ "${VEXA_ARCH:-}" != i686 ]; then
  echo "not run: the 32-bit setup program, installed and uninstalled ($(vexa_tested_build));"
  echo "run instead with the 64-bit stand-in setup program, made from the x86_64 build"
  dist_arch=x86_64
fi
# The signed build of the tested architecture, which the rest installs.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/sign.key" -out "$work/sign.pem" -days 2 \
  -subj "/CN=Vexa Encoder throwaway test signer" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
if ! VEXA_SIGN_CERT=$work/sign.pem VEXA_SIGN_KEY=$work/sign.key VEXA_DIST_ARCH=$dist_arch \
    bash "$VEXA_ROOT/scripts/dist.sh" >"$work/dist.out" 2>"$work/dist.log"; then
  tail -30 "$work/dist.log"; echo "FAIL - signed scripts/dist.sh ($dist_arch)"; exit 1
fi
setup=$(sed -n 1p "$work/dist.out")
unzip -q "$(sed -n 2p "$work/dist.out")" -d "$work/zip-signed"
stage=$work/zip-signed/VexaEncoder-$version
signed() { osslsigncode verify -CAfile "$work/sign.pem" -in "$1" >/dev/null 2>&1 && echo yes || echo no; }
for f in "$setup" "$stage/vexa.exe" "$stage/Bladeenc.exe" "$stage/MP3.DAT"; do
  check "signed: $(basename "$f")" yes "$(signed "$f")"
done
check "an unsigned file fails the same verification" no "$(signed "$VEXA_SHIP_BUILD/src/vexa.exe")"

# 2. A fresh prefix of its own (of the tested architecture, as env.sh chose it).
export WINEPREFIX=$work/prefix
case ",${WINEDLLOVERRIDES//;/,}," in *,winemenubuilder.exe=d,*) ;; *) echo "FAIL - menu builder not off"; exit 1 ;; esac
stop_prefix() { wineserver -k 2>/dev/null || true; }
trap stop_prefix EXIT
# Wine's own services live on with its server: none of them gets this test's output.
wine() { "$VEXA_WINE" "$@" </dev/null >>"$work/wine.log" 2>&1; }
wine wineboot -i || true
wineserver -w
vexa_managed no >/dev/null 2>&1
c=$WINEPREFIX/drive_c
pf="$c/Program Files/Vexa Encoder"
own=$work/own-Bladeenc.exe
head -c 20000 /dev/urandom >"$own"
cp "$own" "$c/windows/Bladeenc.exe"
mkdir -p "$c/waves"
for tone in 440 880; do sox -n -r 44100 -b 16 -c 2 "$c/waves/tone$tone.wav" synth 1.0 sine $tone gain -6; done
# Drive C: as the setup finds it (Wine's temporary files aside).
snapshot() { (cd "$c" && find . -type f ! -ipath './users/*/temp/*' ! -ipath './windows/temp/*' -printf '%P\0' |
  xargs -0 sha1sum | LC_ALL=C sort); }
snapshot >"$work/before"
menus() { find "$HOME/.local/share/applications" -iname '*vexa*' 2>/dev/null | wc -l || true; }
menus_before=$(menus)

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VexaEncoder'
reg_value() { # name: the value's data as reg query prints it
  "$VEXA_WINE" reg query "$key" /v "$1" </dev/null 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p" || true
}
installed_right() { # round
  local r=$1 f
  # Everything of the zip but the two encoders, the uninstaller, and the person's own kept aside.
  check "$r: install folder's files" "$( (echo "$shipped" | grep -vxE 'Bladeenc.exe|MP3.DAT'; \
    echo uninstall.exe; echo kept/Bladeenc.exe) | LC_ALL=C sort)" "$(files_under "$pf")"
  for f in $(echo "$shipped" | grep -vxE 'Bladeenc.exe|MP3.DAT'); do
    cmp -s "$stage/$f" "$pf/$f" || check "$r: $f as shipped" same differs
  done
  same "$r: C:\\windows\\Bladeenc.exe is ours" "$stage/Bladeenc.exe" "$c/windows/Bladeenc.exe"
  same "$r: C:\\windows\\MP3.DAT is ours" "$stage/MP3.DAT" "$c/windows/MP3.DAT"
  same "$r: the person's own Bladeenc.exe kept aside" "$own" "$pf/kept/Bladeenc.exe"
  local lnk="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vexa Encoder.lnk"
  check "$r: Start-menu shortcut to the program" yes \
    "$([ -f "$lnk" ] && grep -qa 'Vexa Encoder\\vexa.exe' "$lnk" && echo yes || echo no)"
  check "$r: entry's DisplayName" "Vexa Encoder" "$(reg_value DisplayName)"
  check "$r: entry's Publisher" "Korvanth" "$(reg_value Publisher)"
  check "$r: entry's DisplayVersion" "$version" "$(reg_value DisplayVersion)"
  check "$r: entry's DisplayIcon" 'C:\Program Files\Vexa Encoder\vexa.exe,0' "$(reg_value DisplayIcon)"
  check "$r: entry's UninstallString" '"C:\Program Files\Vexa Encoder\uninstall.exe"' "$(reg_value UninstallString)"
  check "$r: entry's QuietUninstallString" '"C:\Program Files\Vexa Encoder\uninstall.exe" /S' \
    "$(reg_value QuietUninstallString)"
  # The size in KiB of what the setup put down, within a tenth.
  local size kib
  size=$(reg_value EstimatedSize); size=$((size))
  kib=$(find "$pf/vexa.exe" "$pf/README.txt" "$pf/CHANGELOG.txt" "$pf/licenses" "$c/windows/Bladeenc.exe" "$c/windows/MP3.DAT" \
    -type f -printf '%s\n' | awk '{ s += $1 } END { print int((s + 1023) / 1024) }')
  check "$r: entry's EstimatedSize ($size KiB) near $kib KiB" yes \
    "$([ $((size * 10)) -ge $((kib * 9)) ] && [ $((size * 10)) -le $((kib * 11)) ] && echo yes || echo no)"
  check "$r: nothing in the desktop's menus" "$menus_before" "$(menus)"
}

# A setup that cannot keep the person's own MP3.DAT aside (another program has it open) stops
# before it changes anything, Bladeenc.exe included.
own_dat=$work/own-MP3.DAT
head -c 5000 /dev/urandom >"$own_dat"
cp "$own_dat" "$c/windows/MP3.DAT"
snapshot >"$work/before-abort"
"$VEXA_WINE" "$build/tests/tools/vexa-auto.exe" hold 'C:\windows\MP3.DAT' 'C:\release-hold' </dev/null >"$work/hold.out" 2>&1 &
holder=$!
for i in $(seq 1 200); do grep -q held "$work/hold.out" 2>/dev/null && break; sleep 0.05; done
wine "$setup" /S && rc=0 || rc=$?
touch "$c/release-hold"; wait "$holder" || true; rm -f "$c/release-hold"
wineserver -w
check "setup with the person's MP3.DAT in use: it stops" yes "$([ "$rc" -ne 0 ] && echo yes || echo no)"
check "the stopped setup changed nothing on drive C:" "" "$(LC_ALL=C comm -3 "$work/before-abort" <(snapshot) | cut -c43-)"
check "the stopped setup left no uninstall entry" 1 "$("$VEXA_WINE" reg query "$key" </dev/null >/dev/null 2>&1; echo $?)"
rm -f "$c/windows/MP3.DAT"

wine "$setup" /S && rc=0 || rc=$?
check "silent install: exit code" 0 $rc
wineserver -w
installed_right "install"
check "installed uninstaller signed" yes "$(signed "$pf/uninstall.exe")"

# 3. The program from its installed path, High and Low.
if ! VEXA_INSTALLED_PROGRAM='C:\Program Files\Vexa Encoder\vexa.exe' VEXA_REAL_DIR='C:\waves' \
    "$VEXA_WINE" "$build/tests/encoding/encoding_program_tests.exe" --gtest_filter=Program.InstalledEncodesHighAndLow \
    </dev/null >"$work/program.log" 2>&1; then
  failures=$((failures+1))
fi
tr -d '\r' <"$work/program.log" | grep -E '^\[ *(OK|FAILED|SKIPPED) *\]|Failure|Expected|Which is|actual' || true
grep -q '\[       OK \] Program.InstalledEncodesHighAndLow' "$work/program.log" ||
  check "installed program's batches ran" yes no
python3 "$here/../encoding/decoded.py" "$c"/waves/installed-{high,low}/tone{440,880}.mp3 || failures=$((failures+1))
ini=$work/KORVEX.INI
cp "$c/windows/KORVEX.INI" "$ini" 2>/dev/null || check "the program wrote KORVEX.INI" yes no

# 4. Over the first install, as an earlier version of ours left it: its own Bladeenc.exe in
#    C:\windows, recorded in the uninstall entry. That one is replaced, not kept aside.
printf 'earlier' >>"$c/windows/Bladeenc.exe"
"$VEXA_WINE" reg add "$key" /v "Hash Bladeenc.exe" /d "$(sha256sum "$c/windows/Bladeenc.exe" | cut -d' ' -f1)" /f \
  </dev/null >/dev/null 2>&1
wine "$setup" /S && rc=0 || rc=$?
check "second install: exit code" 0 $rc
wineserver -w
installed_right "second install"
same "second install: KORVEX.INI untouched" "$ini" "$c/windows/KORVEX.INI"

# A third install into another folder, then its uninstall: the person's Bladeenc.exe, kept in
# the first install's folder, goes back from there.
wine "$setup" /S '/D=C:\VexaElsewhere' && rc=0 || rc=$?
check "install into another folder: exit code" 0 $rc
wineserver -w
check "the kept folder recorded" 'C:\Program Files\Vexa Encoder\kept' "$(reg_value KeptFolder)"
wine 'C:\VexaElsewhere\uninstall.exe' /S && rc=0 || rc=$?
wineserver -w
same "uninstalled from the other folder: the person's own Bladeenc.exe is back" "$own" "$c/windows/Bladeenc.exe"
check "the other folder removed" no "$([ -e "$c/VexaElsewhere" ] && echo yes || echo no)"

# 5. The silent uninstall (it starts again from a copy of itself: wait for the prefix's processes).
wine "C:\\Program Files\\Vexa Encoder\\uninstall.exe" /S && rc=0 || rc=$?
check "silent uninstall: exit code" 0 $rc
wineserver -w
snapshot >"$work/after"
outputs=$(cd "$c" && find waves -type f -name '*.mp3' | LC_ALL=C sort)
# A file changed shows as added and removed; the person's Bladeenc.exe, back, as neither.
check "after the uninstall drive C: holds what it held before, and KORVEX.INI and the outputs" \
  "$( (echo windows/KORVEX.INI; echo "$outputs") | LC_ALL=C sort)" \
  "$(LC_ALL=C comm -13 "$work/before" "$work/after" | cut -c43- | LC_ALL=C sort)"
check "after the uninstall nothing that was there before is gone or changed" "" \
  "$(LC_ALL=C comm -23 "$work/before" "$work/after" | cut -c43-)"
same "the person's own Bladeenc.exe is back" "$own" "$c/windows/Bladeenc.exe"
check "MP3.DAT removed" no "$([ -e "$c/windows/MP3.DAT" ] && echo yes || echo no)"
check "install folder removed" no "$([ -e "$pf" ] && echo yes || echo no)"
check "uninstall entry removed" 1 "$("$VEXA_WINE" reg query "$key" </dev/null >/dev/null 2>&1; echo $?)"

if [ $failures -eq 0 ]; then
  echo "all checks of the setup program passed"
  stop_prefix
  rm -rf "$work/prefix"
  exit 0
fi
echo "$failures check(s) of the setup program failed (prefix and logs in $work)"; exit 1
