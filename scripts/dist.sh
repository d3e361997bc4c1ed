#!/usr/bin/env bash
# Makes what Windows users get, from the 32-bit product, into build/dist:
#   VexaEncoder-<version>-setup.exe     the setup program (NSIS, dist/vexa.nsi)
#   VexaEncoder-<version>-portable.zip  the same files in one folder, with the read-me
# <version> is MAJOR.MINOR-betaBETA of src/app/version.h, which the version resource uses.
# Prints the two paths. With VEXA_SIGN_CERT and VEXA_SIGN_KEY (PEM files; see scripts/sign.sh)
# vexa.exe, both encoders, the uninstaller and the setup program are signed; without them
# nothing is. VEXA_DIST_ARCH=x86_64 makes both from the x86_64 build instead, into
# build/dist-x86_64: a stand-in for testing on machines that do not run 32-bit code.
set -euo pipefail
. "$(dirname "$0")/env.sh"
vexa_deps
arch=${VEXA_DIST_ARCH:-i686}
triple=$arch-w64-mingw32
build=$VEXA_BUILD/win-$arch
nsis_target=()
[ "$arch" = i686 ] || nsis_target=(-DTARGET=amd64-unicode)
vexa_win_tree "$triple" "$build" vexa Bladeenc codec >&2

ver() { sed -n "s/^#define VEXA_VERSION_$1 \([0-9][0-9]*\)\$/\1/p" "$VEXA_ROOT/src/app/version.h"; }
version="$(ver MAJOR).$(ver MINOR)-beta$(ver BETA)"
version4="$(ver MAJOR).$(ver MINOR).$(ver BETA).$(ver BUILD)"
case $version4 in *..*|.*|*.) echo "dist: no version in src/app/version.h" >&2; exit 1 ;; esac

out=$VEXA_BUILD/dist
[ "$arch" = i686 ] || out=$VEXA_BUILD/dist-$arch
name=VexaEncoder-$version
stage=$out/$name
crlf() { sed 's/\r*$/\r/' "$@"; }
rm -rf "$stage"
mkdir -p "$stage/licenses/VexaEncoder" "$stage/licenses/toolchain"

# The programs without their symbol tables (a third of their size), dated like the commit
# so the same source makes the same files.
strip() { SOURCE_DATE_EPOCH=$(git -C "$VEXA_ROOT" log -1 --format=%ct 2>/dev/null || echo 0) "$triple-strip" "$@"; }
strip -o "$stage/vexa.exe" "$build/src/vexa.exe"
strip -o "$stage/Bladeenc.exe" "$build/encoders/Bladeenc.exe"
strip -o "$stage/MP3.DAT" "$build/encoders/codec.exe"
signing=()
if [ -n "${VEXA_SIGN_CERT:-}" ] || [ -n "${VEXA_SIGN_KEY:-}" ]; then
  bash "$VEXA_ROOT/scripts/sign.sh" "$stage/vexa.exe" "$stage/Bladeenc.exe" "$stage/MP3.DAT"
  signing=(-DSIGN="$VEXA_ROOT/scripts/sign.sh")
fi
sed "s/@VERSION@/$version/g" "$VEXA_ROOT/dist/README.txt" | crlf >"$stage/README.txt"
crlf "$VEXA_ROOT/CHANGELOG.md" >"$stage/CHANGELOG.txt"

# Licences: the libraries' (recorded by build-libs.sh), ours, our LAME patch, and the
# compiler's runtime that is linked into every program.
lic=$stage/licenses
deps_lic=$VEXA_BUILD/deps/$triple/licenses
[ -f "$deps_lic/VERSIONS.txt" ] || { echo "dist: no $deps_lic/VERSIONS.txt (scripts/build-libs.sh)" >&2; exit 1; }
cp -r "$deps_lic/." "$lic/"
crlf "$VEXA_ROOT/dist/licenses-README.txt" >"$lic/README.txt"
crlf "$VEXA_ROOT/LICENSE" >"$lic/VexaEncoder/LICENSE.txt"
cp "$VEXA_ROOT/scripts/patches/lame-stretch.patch" "$VEXA_ROOT/scripts/patches/mpg123-lazy-shlwapi.patch" "$lic/"
{
  echo
  echo "Compiler runtime linked into every program (Debian source package, version):"
  for f in libstdc++.a libgcc.a libmingw32.a libmsvcrt.a; do
    dpkg -S "$(readlink -f "$($triple-g++ -print-file-name=$f)")" | cut -d: -f1
  done | sort -u | while read -r pkg; do
    src=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$pkg")
    cp "/usr/share/doc/$pkg/copyright" "$lic/toolchain/${src% *}-copyright.txt"
    echo "$src"
  done | sort -u
  echo
  commit=$(git -C "$VEXA_ROOT" rev-parse HEAD 2>/dev/null || echo unknown)
  changed=$(git -C "$VEXA_ROOT" status --porcelain --untracked-files=no 2>/dev/null | head -1)
  echo "Vexa Encoder $version ($version4), source commit $commit${changed:+ with local changes}"
} >>"$lic/VERSIONS.txt"
for f in "$lic"/VERSIONS.txt "$lic"/*/*.txt; do
  grep -q $'\r$' "$f" || { crlf "$f" >"$f.crlf" && mv "$f.crlf" "$f"; }
done

hash() { sha256sum "$1" | cut -d' ' -f1; }
setup=$out/$name-setup.exe
makensis -V2 -INPUTCHARSET UTF8 "${nsis_target[@]}" "${signing[@]}" \
  -DVERSION="$version" -DVERSION4="$version4" -DSTAGE="$stage" -DOUTFILE="$setup" \
  -DICON="$VEXA_ROOT/src/app/vexa.ico" \
  -DHASH_BLADEENC="$(hash "$stage/Bladeenc.exe")" -DHASH_MP3DAT="$(hash "$stage/MP3.DAT")" \
  "$VEXA_ROOT/dist/vexa.nsi" >&2

zipfile=$out/$name-portable.zip
rm -f "$zipfile"
(cd "$out" && zip -q -r -X "$zipfile" "$name")
echo "$setup"
echo "$zipfile"
