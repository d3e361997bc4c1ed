#!/usr/bin/env bash
# The machine-wide cache of built libraries: the same sources, patches and flags are taken
# from it and nothing is built; a changed patch, flag or source version is built anew; a build
# that failed or was cut short is never taken. Stand-ins replace the real builds: a builder
# that counts its runs, and apt answering with source packages of our own making.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
real_root=$(cd "$here/../.." && pwd)
. "$here/checks.sh"

# --- The cache itself, with a stand-in builder. -------------------------------------------
. "$real_root/scripts/lib-cache.sh"
dir=$scratch/entries
runs=$scratch/runs
builder() { # [fail] folder
  echo x >>"$runs"
  if [ "$1" = fail ]; then echo half >"$2/lib.a"; return 1; fi
  echo "$desc" >"$1/lib.a"
}
count() { [ -f "$runs" ] && wc -l <"$runs" | tr -d ' ' || echo 0; }
desc=$'source lame_3.100-6.dsc 1111\npatch aaaa\nflags -O3'
first=$(libcache_ensure "$dir" lame "$desc" builder)
check "an empty cache builds" "1 $desc" "$(count) $(cat "$first/lib.a" 2>/dev/null)"
again=$(libcache_ensure "$dir" lame "$desc" builder)
check "the same description is taken from the cache, unbuilt" "1 $first" "$(count) $again"
for changed in $'source lame_3.100-6.dsc 1111\npatch bbbb\nflags -O3' \
               $'source lame_3.100-6.dsc 1111\npatch aaaa\nflags -O2' \
               $'source lame_3.100-7.dsc 2222\npatch aaaa\nflags -O3'; do
  before=$(count)
  desc=$changed
  other=$(libcache_ensure "$dir" lame "$desc" builder)
  check "changed (${changed//$'\n'/; }): built anew, another entry" "$((before + 1)) yes" \
    "$(count) $([ "$other" != "$first" ] && [ "$(cat "$other/lib.a")" = "$desc" ] && echo yes)"
done

desc=$'source twolame_0.4.0-2.dsc 3333\npatch\nflags'
libcache_ensure "$dir" twolame "$desc" builder fail >/dev/null 2>&1
check "a failed build fails" 1 $?
check "a failed build leaves nothing in the cache" "" "$(ls "$dir" | grep twolame)"
# An interrupted build (no completion mark) in the entry's own place is not taken.
half=$dir/$(libcache_name twolame "$desc")
mkdir -p "$half" && echo half >"$half/lib.a"
before=$(count)
got=$(libcache_ensure "$dir" twolame "$desc" builder)
check "a half-built entry is built again" "$((before + 1)) $desc" "$(count) $(cat "$got/lib.a" 2>/dev/null)"

# What interrupted builds left under temporary names: an old one is cleared away, a recent one
# (another clone may be building it) is left alone; neither is ever taken.
desc=$'source libsoxr_0.1.3-4.dsc 5555\npatch\nflags'
name=$(libcache_name libsoxr "$desc")
mkdir -p "$dir/$name.partial.old" "$dir/$name.partial.new"
touch -d '2 days ago' "$dir/$name.partial.old"
got=$(libcache_ensure "$dir" libsoxr "$desc" builder)
check "left-overs of interrupted builds: the old one cleared, the recent one kept" \
  "$name.partial.new $desc" "$(ls "$dir" | grep "$name.partial" | tr '\n' ' ')$(cat "$got/lib.a")"

# Two clones building the same entry at once: both get the one complete entry.
desc=$'source taglib_1.13-2.dsc 4444\npatch\nflags'
slow() { sleep 0.3; builder "$@"; }
libcache_ensure "$dir" taglib "$desc" slow >"$scratch/a" &
libcache_ensure "$dir" taglib "$desc" slow >"$scratch/b"
wait
check "two builds at once: one entry, no copy left over" "1 $(cat "$scratch/a")" \
  "$(ls "$dir" | grep -c taglib) $(cat "$scratch/b")"

# --- build-libs.sh's names for the entries: a copy of the scripts, apt answering with
# source packages of our own, and the cache seeded with the entries it names. --------------
root=$scratch/root
mkdir -p "$root" && cp -R "$real_root/scripts" "$real_root/cmake" "$root/"
mkdir -p "$scratch/bin" "$scratch/cache/sources"
export VEXA_CACHE=$scratch/cache VEXA_BUILD=$scratch/build FAKE_APT=$scratch/apt-answers
mkdir -p "$FAKE_APT"
source_package() { # package version -> the .dsc in the cache, as apt's answer names it
  local name=$1_$2.dsc
  printf 'Format: 3.0 (native)\nSource: %s\nVersion: %s\n' "$1" "$2" >"$VEXA_CACHE/sources/$name"
  echo "'http://mirror.invalid/$name' $name 60 SHA256:$(sha256sum <"$VEXA_CACHE/sources/$name" | cut -c1-64)" \
    >"$FAKE_APT/$1"
}
for p in lame:3.100-6 twolame:0.4.0-2 taglib:1.13-2 libsoxr:0.1.3-4 mpg123:1.31.2-1; do source_package "${p%%:*}" "${p#*:}"; done
cat >"$scratch/bin/apt-get" <<'EOF'
#!/bin/sh
# apt with a fixed set of source packages: update does nothing, --print-uris names them.
for a; do case $a in update) exit 0 ;; --print-uris) shift_done=1 ;; esac; done
[ -n "${shift_done:-}" ] || exit 1
for a; do [ -f "$FAKE_APT/$a" ] && cat "$FAKE_APT/$a"; done
exit 0
EOF
chmod +x "$scratch/bin/apt-get"
export PATH=$scratch/bin:$PATH
triples=(i686-w64-mingw32 x86_64-w64-mingw32)
keys() { bash "$root/scripts/build-libs.sh" --keys "${triples[@]}" 2>/dev/null; }
seed() { # an entry for each name build-libs.sh gives now
  local triple pkg name e
  while read -r triple pkg name; do
    e=$VEXA_CACHE/libs/$triple/$name
    mkdir -p "$e/lib" "$e/source/$pkg-1/debian"
    echo "$name" >"$e/lib/$name.a"
    touch "$e/.complete"
  done < <(keys)
}
# A run of build-libs.sh: which libraries it set out to build (the stand-ins cannot be built,
# so any such run fails), or "none".
built() {
  bash "$root/scripts/build-libs.sh" "${triples[@]}" >/dev/null 2>"$scratch/log"
  local got
  got=$(sed -n 's/^build-libs: building \([^ ]*\) for \([^ ]*\)$/\1:\2/p' "$scratch/log" | sort | tr '\n' ' ')
  echo "${got:-none}"
}
base=$(keys)
check "build-libs names an entry for each library of each target" 10 "$(echo "$base" | grep -c .)"
check "names are stable" "$base" "$(keys)"
seed
check "all in the cache: nothing built" none "$(built)"
check "each target's libraries put together from its entries" \
  "$(awk '$1 == "x86_64-w64-mingw32" { print $3 ".a" }' <<<"$base" | sort | tr '\n' ' ')" \
  "$(ls "$VEXA_BUILD/deps/x86_64-w64-mingw32/lib" | sort | tr '\n' ' ')"

lame_patch=$root/scripts/patches/lame-stretch.patch
cp "$lame_patch" "$scratch/patch.orig"
echo "# one more line" >>"$lame_patch"
check "a changed LAME patch: LAME alone is built, for each target" \
  "lame:i686-w64-mingw32 lame:x86_64-w64-mingw32 " "$(built)"
check "nothing is put in the cache by a build that failed" 10 "$(find "$VEXA_CACHE/libs" -mindepth 2 -maxdepth 2 | wc -l)"
cp "$scratch/patch.orig" "$lame_patch"
check "the patch as it was: taken from the cache again" none "$(built)"

echo "# changed" >>"$root/scripts/patches/mpg123-lazy-shlwapi.patch"
check "a changed mpg123 patch: mpg123 alone" "mpg123:i686-w64-mingw32 mpg123:x86_64-w64-mingw32 " "$(built)"
seed

sed -i 's/-O3 -fomit-frame-pointer/-O2 -fomit-frame-pointer/' "$root/scripts/build-libs.sh"
check "a changed LAME flag: LAME alone" "lame:i686-w64-mingw32 lame:x86_64-w64-mingw32 " "$(built)"
seed
sed -i 's/--disable-sndfile/--disable-sndfile --enable-debug/' "$root/scripts/build-libs.sh"
check "a changed TwoLAME configure option: TwoLAME alone" \
  "twolame:i686-w64-mingw32 twolame:x86_64-w64-mingw32 " "$(built)"
seed
sed -i 's/"-msse2 -mfpmath=sse"/"-msse2 -mfpmath=sse -mtune=generic"/' "$root/scripts/build-libs.sh"
check "changed 32-bit flags: every 32-bit library, no 64-bit one" \
  "lame:i686-w64-mingw32 libsoxr:i686-w64-mingw32 mpg123:i686-w64-mingw32 taglib:i686-w64-mingw32 twolame:i686-w64-mingw32 " \
  "$(built)"
seed
echo "# another line" >>"$root/cmake/mingw-common.cmake"
check "a changed toolchain file: every library" 10 "$(built | wc -w)"
seed

source_package twolame 0.4.0-3
check "another TwoLAME source version: TwoLAME alone" \
  "twolame:i686-w64-mingw32 twolame:x86_64-w64-mingw32 " "$(built)"
seed
check "every change seeded: nothing built" none "$(built)"
finish_checks
