#!/usr/bin/env bash
# Unpacks a Debian source package afresh from its .dsc into <dest> and applies <patch>, if
# given; prints the source directory. A copy unpacked (and patched) there before is thrown
# away first, so a changed patch is never laid over an older one. Exit 3 when the .dsc is
# missing (fetch it first).
#   patched-source.sh <dsc> <dest> [<patch>]
set -euo pipefail
dsc=${1:?usage: patched-source.sh <dsc> <dest> [<patch>]}
dest=${2:?usage: patched-source.sh <dsc> <dest> [<patch>]}
patch_file=${3:-}
[ -f "$dsc" ] || exit 3
dsc=$(cd "$(dirname "$dsc")" && pwd)/$(basename "$dsc")
pkg=$(basename "$dsc"); pkg=${pkg%%_*}
mkdir -p "$dest"
rm -rf "$dest/$pkg"-*/
(cd "$dest" && dpkg-source --no-check -x "$dsc" >&2)
dir=$(ls -d "$dest/$pkg"-*/ | head -1)
if [ -n "$patch_file" ]; then patch -d "$dir" -p1 --forward --quiet <"$patch_file" >&2; fi
echo "${dir%/}"
