#!/usr/bin/env bash
# Records, for each library build-libs.sh links into the encoders, its licence files and
# which Debian source package (name and version) it came from: into <prefix>/licenses/,
# one folder per source package, and <prefix>/licenses/VERSIONS.txt. Run by build-libs.sh
# whenever it puts a deps folder together. A library not built (yet) is left out.
# Usage: library-licences.sh <deps prefix> <sources folder: <package>-<version>/ each>
set -euo pipefail
prefix=${1:?usage: library-licences.sh <deps prefix> <sources folder>}
src_root=${2:?usage: library-licences.sh <deps prefix> <sources folder>}

# source package | library it gives | licence files in the unpacked source (debian/copyright too)
table=(
  "lame    | libmp3lame.a | COPYING LICENSE"
  "twolame | libtwolame.a | COPYING"
  "taglib  | libtag.a     | COPYING.LGPL COPYING.MPL"
  "libsoxr | libsoxr.a    | LICENCE COPYING.LGPL"
  "mpg123  | libmpg123.a  | COPYING"
)

out=$prefix/licenses
rm -rf "$out"
mkdir -p "$out"
{
  echo "Libraries linked statically into the programs, each built from a Debian source"
  echo "package (on Debian, apt-get source <package>=<version> fetches the same source)."
  echo
  printf '%-12s %-10s %-16s %s\n' library package version "upstream version"
} >"$out/VERSIONS.txt"
for row in "${table[@]}"; do
  IFS='|' read -r pkg lib files <<<"$row"
  pkg=$(echo $pkg) lib=$(echo $lib)
  [ -f "$prefix/lib/$lib" ] || continue
  # The source build-libs.sh built from (its licence files and debian/).
  src=$(ls -d "$src_root/$pkg"-*/ 2>/dev/null | head -1 || true)
  if [ -z "$src" ]; then
    echo "library-licences: $lib is built but no source of $pkg is in $src_root" >&2
    exit 1
  fi
  source=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Source)
  version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
  mkdir -p "$out/$source"
  for f in $files debian/copyright; do
    cp "$src/$f" "$out/$source/$(echo "$f" | tr / -).txt"
  done
  upstream=${version#*:}
  printf '%-12s %-10s %-16s %s\n' "${lib%.a}" "$source" "$version" "${upstream%-*}" >>"$out/VERSIONS.txt"
done
