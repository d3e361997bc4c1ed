#!/usr/bin/env bash
# Unpacks a Debian source package afresh from its .dsc in <src_root> and applies <patch>;
# prints the source directory. A copy unpacked and patched before is thrown away first, so a
# changed patch is never laid over an older one. Exit 3 when no .dsc is there (fetch it first).
#   patched-source.sh <src_root> <package> <patch>
set -euo pipefail
src_root=${1:?usage: patched-source.sh <src_root> <package> <patch>}
pkg=${2:?}
patch_file=${3:?}
dsc=$(ls "$src_root/${pkg}_"*.dsc 2>/dev/null | head -1 || true)
[ -n "$dsc" ] || exit 3
rm -rf "$src_root/$pkg"-*/
(cd "$src_root" && dpkg-source --no-check -x "$(basename "$dsc")" >&2)
dir=$(ls -d "$src_root/$pkg"-*/ | head -1)
patch -d "$dir" -p1 --forward --quiet <"$patch_file" >&2
echo "${dir%/}"
