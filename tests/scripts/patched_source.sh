#!/usr/bin/env bash
# A library's patched source is unpacked afresh for every patch: a changed patch replaces the
# old one instead of being laid over it (or skipped because the old one is in), and nothing of
# the earlier copy is left. A small Debian source package stands in for LAME's.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/checks.sh"

pkg=$scratch/src/toy-1.0
mkdir -p "$pkg/debian/source"
echo "int answer(void) { return 1; }" >"$pkg/toy.c"
echo "3.0 (native)" >"$pkg/debian/source/format"
printf 'Source: toy\nMaintainer: T <t@example.org>\n\nPackage: toy\nArchitecture: any\nDescription: toy\n' \
  >"$pkg/debian/control"
printf 'toy (1.0) unstable; urgency=low\n\n  * toy\n\n -- T <t@example.org>  Mon, 01 Jan 2024 00:00:00 +0000\n' \
  >"$pkg/debian/changelog"
(cd "$scratch/src" && dpkg-source -b toy-1.0 >/dev/null 2>&1)
rm -rf "$pkg"

patch_to() { # value -> a patch of toy.c from 1 to value
  printf -- '--- a/toy.c\n+++ b/toy.c\n@@ -1 +1 @@\n-int answer(void) { return 1; }\n+int answer(void) { return %s; }\n' "$1" \
    >"$scratch/p$1.patch"
  echo "$scratch/p$1.patch"
}

dsc=$scratch/src/toy_1.0.dsc
dir=$(bash "$root/scripts/patched-source.sh" "$dsc" "$scratch/build" "$(patch_to 2)" 2>"$scratch/err")
check "the first patch is applied" "int answer(void) { return 2; }" "$(cat "$dir/toy.c" 2>/dev/null)"
touch "$dir/built-by-the-old-patch.o"
dir=$(bash "$root/scripts/patched-source.sh" "$dsc" "$scratch/build" "$(patch_to 3)" 2>"$scratch/err")
check "a changed patch is applied to a fresh source" "int answer(void) { return 3; }" "$(cat "$dir/toy.c" 2>/dev/null)"
check "nothing of the old copy is left" "" "$(ls "$dir" | grep built-by || true)"
check "no complaint" "" "$(grep -i -e reject -e fail "$scratch/err" || true)"

dir=$(bash "$root/scripts/patched-source.sh" "$dsc" "$scratch/build" 2>"$scratch/err")
check "no patch: the source as packaged" "int answer(void) { return 1; }" "$(cat "$dir/toy.c" 2>/dev/null)"
bash "$root/scripts/patched-source.sh" "$scratch/none/toy_1.0.dsc" "$scratch/build" "$scratch/p2.patch" >/dev/null 2>&1
check "no source package: exit 3 (fetch it first)" 3 $?
finish_checks
