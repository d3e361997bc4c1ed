#!/usr/bin/env bash
# Builds static libmp3lame, libtwolame, TagLib, libsoxr and libmpg123 for the given mingw
# triples from Debian's source packages, and puts each triple's set into
# $VEXA_BUILD/deps/<triple> (include/, lib/, licenses/).
#   build-libs.sh <triple>...          the triples' libraries are built side by side
#   build-libs.sh --keys <triple>...   prints "<triple> <library> <cache entry>", builds nothing
# Every library is kept in the machine-wide cache (scripts/lib-cache.sh), under a name made
# from its source package's .dsc and checksum, its patch, its flags, the compiler and the
# recipe below: another clone, or the test command after the run command, builds none of them
# again, and a library made any other way is never taken. The sources are fetched once, into
# the cache, for every triple.
# LAME gets scripts/patches/lame-stretch.patch (Layer III coded in stretches on every core);
# libmpg123 gets scripts/patches/mpg123-lazy-shlwapi.patch (no shlwapi at the program's start).
# Each library's licence files and source package version go to <prefix>/licenses
# (scripts/library-licences.sh), for the setup program.
# 32-bit code is built with SSE2 floating point (every x86 processor since 2003; Windows 8
# and later require it). VEXA_X87=1 builds the old x87 set into deps/<triple>-x87 instead,
# for the benchmark that compares the two.
# Sources come through a private apt configuration in the cache: the machine's own apt setup
# is read (to derive deb-src lines) but never changed.
set -euo pipefail
keys_only=
if [ "${1:-}" = --keys ]; then keys_only=1; shift; fi
[ $# -gt 0 ] || { echo "usage: build-libs.sh [--keys] <mingw triple>..." >&2; exit 2; }
triples=("$@")
. "$(dirname "$0")/env.sh"
. "$VEXA_ROOT/scripts/lib-cache.sh"
cache=$(libcache_root)
suffix=
[ "${VEXA_X87:-}" = 1 ] && suffix=-x87
# Longest first, so that the last one left running is a short one.
libraries=(taglib lame mpg123 libsoxr twolame)
jobs=$(nproc)

apt_root=$cache/apt
src_cache=$cache/sources
mkdir -p "$apt_root/lists/partial" "$apt_root/cache/archives/partial" "$apt_root/parts" "$src_cache"
# deb-src lines derived from the machine's deb lines (deb822 or one-line format).
derive_sources() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() {
        if (types ~ /deb/ && uris != "" && suites != "") {
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
            printf "deb-src %s%s %s %s\n", (signed != "" ? "[signed-by=" signed "] " : ""), u[i], s[j], comps
        }
        types = uris = suites = comps = signed = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      { key = $1; sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
        if (key == "Types") types = $0; else if (key == "URIs") uris = $0
        else if (key == "Suites") suites = $0; else if (key == "Components") comps = $0
        else if (key == "Signed-By") signed = $0 }
      END { flush() }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[ \t]*deb\([ \t]\)/deb-src\1/p' "$f"
  done
}

APT=(apt-get -q -o "Dir::Etc::SourceList=$apt_root/sources.list" -o "Dir::Etc::SourceParts=$apt_root/parts"
     -o "Dir::State::Lists=$apt_root/lists" -o "Dir::Cache=$apt_root/cache" -o "APT::Sandbox::User=root")

# The source lists, fetched when missing or a day old (a newer source package is then a new
# entry); without a network the lists at hand serve.
update_lists() {
  derive_sources | sort -u >"$apt_root/sources.list.new"
  if [ ! -s "$apt_root/sources.list.new" ]; then
    echo "build-libs: found no apt sources to derive deb-src lines from" >&2
    return 1
  fi
  cmp -s "$apt_root/sources.list.new" "$apt_root/sources.list" || rm -f "$apt_root/lists/.updated"
  mv -f "$apt_root/sources.list.new" "$apt_root/sources.list"
  local mark=$apt_root/lists/.updated
  [ -f "$mark" ] && [ -z "$(find "$mark" -mmin +1440)" ] && return 0
  if "${APT[@]}" update >&2; then
    touch "$mark"
  elif [ -f "$mark" ]; then
    echo "build-libs: could not update the source lists; using those of $(date -r "$mark")" >&2
  else
    return 1
  fi
}

# Each package's .dsc as apt would fetch it: dsc[pkg]=name, dsc_sum[pkg]=its SHA-256.
declare -A dsc dsc_sum
resolve() {
  local uri name size sum pkg
  while read -r uri name size sum; do
    case $name in *.dsc) ;; *) continue ;; esac
    pkg=${name%%_*}
    dsc[$pkg]=$name
    dsc_sum[$pkg]=${sum#SHA256:}
  done < <("${APT[@]}" source --print-uris "${libraries[@]}" 2>/dev/null)
  for pkg in "${libraries[@]}"; do
    [ -n "${dsc[$pkg]:-}" ] || { echo "build-libs: apt knows no source package $pkg" >&2; return 1; }
  done
}

# Whether the .dsc and every file it lists are in the cache and right. apt-get source gives
# up when a file the .dsc lists is missing from the mirror (seen: the upstream signature of
# mpg123's tarball); the .dsc (checked against the signed index) vouches for the rest.
source_ready() { # package
  local d=$src_cache/${dsc[$1]} sum size name
  [ -f "$d" ] && echo "${dsc_sum[$1]}  $d" | sha256sum -c --quiet - >/dev/null 2>&1 || return 1
  while read -r sum size name; do
    case $name in *.asc) continue ;; esac
    echo "$sum  $src_cache/$name" | sha256sum -c --quiet - >/dev/null 2>&1 || return 1
  done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$d")
}

fetch_sources() {
  local pkg missing=()
  for pkg in "${libraries[@]}"; do source_ready "$pkg" || missing+=("$pkg"); done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "build-libs: fetching the sources of ${missing[*]}" >&2
  for pkg in "${missing[@]}"; do
    (cd "$src_cache" && "${APT[@]}" source --download-only "$pkg" >&2) || true
    source_ready "$pkg" || { echo "build-libs: could not fetch ${dsc[$pkg]} and its files" >&2; return 1; }
  done
}

# One fetch at a time on the machine (apt's own locks would make a second one fail).
exec 8>"$cache/.fetch-lock"
flock 8
update_lists
resolve
[ -n "$keys_only" ] || fetch_sources
exec 8>&-

# --- How each library is built into $dest, the cache entry to fill. --------------------------
# $src is the unpacked (and patched) source, $b a build folder of its own, $arch_flags the
# target's floating point flags. Every step is chained: a builder runs where bash ignores
# errexit, and a step that failed unnoticed would put a broken library into the cache.

configure_make() { # name configure-args... ; configures out of tree (CFLAGS: ${opt_flags:--O2})
  local name=$1; shift
  (cd "$b" && CFLAGS="${opt_flags:--O2} $arch_flags" "$src/configure" --host="$triple" --prefix="$dest" \
      --disable-shared --enable-static "$@" >configure.log 2>&1) || { tail -30 "$b/configure.log" >&2; return 1; }
}
make_in() { # dir [targets...]
  make -C "$@" -j"$jobs" >>"$b/make.log" 2>&1 || { tail -30 "$b/make.log" >&2; return 1; }
}
cmake_build() { # cmake-args... ; configures, builds and installs out of tree
  cmake -S "$src" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$VEXA_ROOT/cmake/mingw-${triple%%-*}.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$dest" -DBUILD_SHARED_LIBS=OFF \
      -DCMAKE_C_FLAGS="$arch_flags" -DCMAKE_CXX_FLAGS="$arch_flags ${cxx_extra:-}" "$@" \
      >"$b/configure.log" 2>&1 || { tail -30 "$b/configure.log" >&2; return 1; }
  cmake --build "$b" -j"$jobs" >"$b/make.log" 2>&1 || { tail -30 "$b/make.log" >&2; return 1; }
  cmake --install "$b" >/dev/null
}

recipe_lame() {
  # LAME's own configure chooses these for gcc, but only when no CFLAGS are given; -O2 alone
  # coded 12-15 % slower at the same SNR. Its functions start on cache lines: otherwise where
  # its hot loops fall depends on how much of our code is linked before it, and a change of
  # ours that moved them by 16 bytes cost High 5 % (the same LAME code, the same bytes out).
  opt_flags="-O3 -fomit-frame-pointer -ffast-math -falign-functions=64" configure_make lame \
    --disable-frontend --disable-decoder --disable-gtktest &&
  make_in "$b" &&
  make -C "$b/libmp3lame" install >/dev/null &&
  make -C "$b/include" install >/dev/null
}
recipe_twolame() {
  configure_make twolame --disable-sndfile &&
  make_in "$b/libtwolame" &&
  make -C "$b/libtwolame" install >/dev/null
}
recipe_taglib() {
  # Debian's patch includes <utf8/checked.h> from its own package; the cross compiler
  # gets the copy the source carries under that name.
  mkdir -p "$b/utf8cpp/utf8" && cp "$src"/3rdparty/utf8-cpp/*.h "$b/utf8cpp/utf8/" &&
  cxx_extra="-I$b/utf8cpp" cmake_build -DWITH_ZLIB=OFF -DBUILD_TESTING=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_BINDINGS=OFF -DENABLE_STATIC_RUNTIME=OFF
}
recipe_libsoxr() {
  cmake_build -DWITH_OPENMP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
    -DWITH_LSR_BINDINGS=OFF -DWITH_VR32=OFF
}
recipe_mpg123() {
  # The decoder of the output check (in vexa.exe): the library alone, no output modules.
  local cpu=x86-64; [ "${triple%%-*}" = i686 ] && cpu=x86
  configure_make mpg123 --with-cpu=$cpu --disable-modules --with-audio=dummy \
    --with-default-audio=dummy --disable-network &&
  make_in "$b" src/libmpg123/libmpg123.la &&
  mkdir -p "$dest/lib" "$dest/include" &&
  cp "$b/src/libmpg123/.libs/libmpg123.a" "$dest/lib/" &&
  cp "$b/src/libmpg123/mpg123.h" "$src/src/libmpg123/fmt123.h" "$dest/include/"
}

patch_of() { # package -> its patch of ours, if any
  case $1 in
    lame) echo "$VEXA_ROOT/scripts/patches/lame-stretch.patch" ;;
    mpg123) echo "$VEXA_ROOT/scripts/patches/mpg123-lazy-shlwapi.patch" ;;
  esac
}
arch_flags_of() { # triple
  if [ "${1%%-*}" = i686 ] && [ "${VEXA_X87:-}" != 1 ]; then echo "-msse2 -mfpmath=sse"; fi
}

# The tools a triple's libraries are made with: its compilers, CMake and our toolchain file.
declare -A tools
for triple in "${triples[@]}"; do
  cc=$(command -v "$triple-gcc" || echo "$triple-gcc")
  tools[$triple]="compilers $(readlink -f "$cc") $("$triple-gcc" -dumpfullversion 2>/dev/null) $("$triple-g++-posix" -dumpfullversion 2>/dev/null)
cmake $(cmake --version 2>/dev/null | head -1)
toolchain $(cat "$VEXA_ROOT/cmake/mingw-common.cmake" "$VEXA_ROOT/cmake/mingw-${triple%%-*}.cmake" | sha256sum | cut -c1-64)"
done

# Everything that makes a library: a change in any line is another cache entry.
describe() { # triple package
  local triple=$1 pkg=$2 p
  p=$(patch_of "$pkg")
  echo "library $pkg for $triple$suffix"
  echo "source ${dsc[$pkg]} ${dsc_sum[$pkg]}"
  echo "patch ${p:+$(sha256sum <"$p" | cut -c1-64)}"
  echo "flags $(arch_flags_of "$triple")"
  echo "${tools[$triple]}"
  echo "recipe $(declare -f "recipe_$pkg" configure_make make_in cmake_build | sha256sum | cut -c1-64)"
}
entries_dir() { echo "$cache/libs/$1$suffix"; } # triple

# Builds one library into <dest> from a fresh copy of its source (patched when it has a patch).
build_into() { # triple package dest
  local triple=$1 pkg=$2 dest=$3 arch_flags src b p
  arch_flags=$(arch_flags_of "$triple")
  p=$(patch_of "$pkg")
  b=$VEXA_BUILD/deps-build/$triple$suffix/$pkg
  rm -rf "$b" && mkdir -p "$b/build" || return 1
  src=$(bash "$VEXA_ROOT/scripts/patched-source.sh" "$src_cache/${dsc[$pkg]}" "$b/src" ${p:+"$p"}) || return 1
  b=$b/build
  "recipe_$pkg" || return 1
  # What library-licences.sh records: the licence files and the package's changelog and copyright.
  local keep
  keep=$dest/source/$(basename "$src")
  mkdir -p "$keep/debian" && cp "$src/debian/changelog" "$src/debian/copyright" "$keep/debian/" || return 1
  find "$src" -maxdepth 1 -type f \( -name 'COPYING*' -o -name 'LICEN[CS]E*' \) -exec cp {} "$keep/" \;
  ls "$keep" | grep -q -e COPYING -e LICEN || { echo "build-libs: no licence file in $src" >&2; return 1; }
}

build_one() { # triple package
  local start=$SECONDS
  echo "build-libs: building $2 for $1$suffix" >&2
  libcache_ensure "$(entries_dir "$1")" "$2" "$(describe "$1" "$2")" build_into "$1" "$2" >/dev/null || {
    echo "build-libs: $2 for $1$suffix failed" >&2; return 1; }
  # Each build runs in a shell of its own: its children's processor time is the build's
  # (asked of this shell itself: a pipe or $(...) would ask a new one).
  times >"$status_dir/times-$1-$2"
  echo "build-libs: built $2 for $1$suffix in $((SECONDS - start)) s ($(tail -1 "$status_dir/times-$1-$2" |
    awk '{ split($1 " " $2, t, "[ms ]+"); printf "%.0f", t[1] * 60 + t[2] + t[3] * 60 + t[4] }') s of processor time)" >&2
}

# The entries each triple needs; those the cache lacks are built as many at a time as there
# are cores, each with make -j<cores>.
declare -A entry
todo=()
for triple in "${triples[@]}"; do
  for pkg in "${libraries[@]}"; do
    entry[$triple/$pkg]=$(entries_dir "$triple")/$(libcache_name "$pkg" "$(describe "$triple" "$pkg")")
    if [ -n "$keys_only" ]; then echo "$triple$suffix $pkg $(basename "${entry[$triple/$pkg]}")"; continue; fi
    [ -f "${entry[$triple/$pkg]}/.complete" ] || todo+=("$triple $pkg")
  done
done
[ -z "$keys_only" ] || exit 0

status_dir=$(mktemp -d)
trap 'rm -rf "$status_dir"' EXIT
i=0
for job in "${todo[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  i=$((i + 1))
  ( set +e; build_one $job; echo $? >"$status_dir/$i" ) &
done
wait
for f in "$status_dir"/*; do
  case $f in */times-*) continue ;; esac
  [ -e "$f" ] || continue
  [ "$(cat "$f")" = 0 ] || { echo "build-libs: a library failed to build (above)" >&2; exit 1; }
done

# Each triple's deps folder, put together from its entries; as it was when they are the same.
for triple in "${triples[@]}"; do
  prefix=$VEXA_BUILD/deps/$triple$suffix
  list=""
  for pkg in "${libraries[@]}"; do list+="${entry[$triple/$pkg]}"$'\n'; done
  if [ -f "$prefix/.entries" ] && [ "$(cat "$prefix/.entries")" = "${list%$'\n'}" ]; then continue; fi
  rm -rf "$prefix"
  mkdir -p "$prefix/.sources"
  for pkg in "${libraries[@]}"; do
    e=${entry[$triple/$pkg]}
    cp -R "$e/source/." "$prefix/.sources/"
    for d in include lib; do
      if [ -d "$e/$d" ]; then mkdir -p "$prefix/$d"; cp -R "$e/$d/." "$prefix/$d/"; fi
    done
  done
  bash "$VEXA_ROOT/scripts/library-licences.sh" "$prefix" "$prefix/.sources"
  printf '%s' "$list" >"$prefix/.entries"
  echo "build-libs: done, $prefix" >&2
done
