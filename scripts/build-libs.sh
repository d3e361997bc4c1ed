#!/usr/bin/env bash
# Builds static libmp3lame, libtwolame, TagLib, libsoxr and libmpg123 for one mingw triple from Debian's
# source packages into $VEXA_BUILD/deps/<triple> (include/ and lib/). A no-op once built;
# a deps folder of an older stamp (other flags, no LAME patch) is built again from scratch,
# and one of the same stamp gets the libraries it lacks (libmpg123 came later).
# LAME gets scripts/patches/lame-stretch.patch (Layer III coded in stretches on every core);
# its own stamp names a hash of the patch, so a changed patch rebuilds LAME from a fresh source.
# libmpg123 gets scripts/patches/mpg123-lazy-shlwapi.patch (no shlwapi at the program's start),
# with a stamp of the same kind.
# Each library's licence files and source package version go to <prefix>/licenses
# (scripts/library-licences.sh), for the setup program.
# 32-bit code is built with SSE2 floating point (every x86 processor since 2003; Windows 8
# and later require it). VEXA_X87=1 builds the old x87 set into deps/<triple>-x87 instead,
# for the benchmark that compares the two.
# Sources come through a private apt configuration under build/: the machine's own
# apt setup is read (to derive deb-src lines) but never changed.
set -euo pipefail
triple=${1:?usage: build-libs.sh <mingw triple>}
. "$(dirname "$0")/env.sh"
arch_flags=
suffix=
if [ "${triple%%-*}" = i686 ]; then
  if [ "${VEXA_X87:-}" = 1 ]; then suffix=-x87; else arch_flags="-msse2 -mfpmath=sse"; fi
fi
prefix=$VEXA_BUILD/deps/$triple$suffix
stamp=$prefix/.built-lame-twolame-taglib-soxr-4-stretch-lameopt${suffix:--sse2}
src_root=$VEXA_BUILD/deps-src
licences() { bash "$VEXA_ROOT/scripts/library-licences.sh" "$prefix" "$src_root"; }
lame_patch=$VEXA_ROOT/scripts/patches/lame-stretch.patch
lame_stamp=$prefix/.lame-stretch-$(sha256sum <"$lame_patch" | cut -c1-16)
# mpg123 without shlwapi among the program's imports (its path functions found at first use).
mpg123_patch=$VEXA_ROOT/scripts/patches/mpg123-lazy-shlwapi.patch
mpg123_lib=$prefix/lib/libmpg123.a
mpg123_stamp=$prefix/.mpg123-$(sha256sum <"$mpg123_patch" | cut -c1-16)
[ -f "$mpg123_stamp" ] || rm -f "$mpg123_lib"
[ -f "$stamp" ] && [ -f "$lame_stamp" ] && [ -f "$mpg123_lib" ] && { licences; exit 0; }
[ -f "$stamp" ] || rm -rf "$prefix"

apt_root=$VEXA_BUILD/apt
mkdir -p "$apt_root/lists/partial" "$apt_root/cache/archives/partial" "$apt_root/parts" "$src_root"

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
derive_sources | sort -u >"$apt_root/sources.list"
if [ ! -s "$apt_root/sources.list" ]; then
  echo "build-libs: found no apt sources to derive deb-src lines from" >&2
  exit 1
fi

APT=(apt-get -q -o "Dir::Etc::SourceList=$apt_root/sources.list" -o "Dir::Etc::SourceParts=$apt_root/parts"
     -o "Dir::State::Lists=$apt_root/lists" -o "Dir::Cache=$apt_root/cache" -o "APT::Sandbox::User=root")

# apt-get source gives up when a file the .dsc lists is missing from the mirror (seen: the
# upstream signature of mpg123's tarball). Then the files it did fetch are checked against
# the .dsc (which apt checked against the signed index) and unpacked, every other file
# present and right.
unpack_checked() { # package
  local pkg=$1 dsc sum size name
  dsc=$(ls "$src_root/${pkg}"_*.dsc 2>/dev/null | head -1)
  [ -n "$dsc" ] || return 1
  while read -r sum size name; do
    case $name in *.asc) continue ;; esac
    echo "$sum  $src_root/$name" | sha256sum -c --quiet - >&2 || return 1
  done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc")
  (cd "$src_root" && dpkg-source --no-check -x "$dsc" >&2)
}

fetch() { # package -> prints the unpacked source directory
  local pkg=$1 d
  d=$(ls -d "$src_root/$pkg"-*/ 2>/dev/null | head -1 || true)
  if [ -z "$d" ]; then
    if [ ! -f "$apt_root/lists/.updated" ]; then
      "${APT[@]}" update >&2 && touch "$apt_root/lists/.updated"
    fi
    (cd "$src_root" && "${APT[@]}" source "$pkg" >&2) || unpack_checked "$pkg" ||
      { echo "build-libs: could not fetch the source of $pkg" >&2; exit 1; }
    d=$(ls -d "$src_root/$pkg"-*/ | head -1)
  fi
  echo "${d%/}"
}
patched() { # package patch -> prints a patched copy of its source, fetching the source first if need be
  bash "$VEXA_ROOT/scripts/patched-source.sh" "$src_root" "$1" "$2" || {
    fetch "$1" >/dev/null
    bash "$VEXA_ROOT/scripts/patched-source.sh" "$src_root" "$1" "$2"
  }
}

jobs=2

build_one() { # srcdir name configure-args... ; builds out of tree (CFLAGS: ${opt_flags:--O2})
  local src=$1 name=$2; shift 2
  local b=$VEXA_BUILD/deps-build/$triple$suffix/$name
  rm -rf "$b"; mkdir -p "$b"
  (cd "$b" && CFLAGS="${opt_flags:--O2} $arch_flags" "$src/configure" --host="$triple" --prefix="$prefix" \
      --disable-shared --enable-static "$@" >configure.log 2>&1) || { tail -30 "$b/configure.log" >&2; exit 1; }
  echo "$b"
}

if [ ! -f "$lame_stamp" ]; then
  echo "build-libs: building libmp3lame for $triple" >&2
  rm -f "$prefix"/.lame-stretch-*
  lame_src=$(patched lame "$lame_patch")
  # LAME's own configure chooses these for gcc, but only when no CFLAGS are given; -O2 alone
  # coded 12-15 % slower at the same SNR.
  b=$(opt_flags="-O3 -fomit-frame-pointer -ffast-math" build_one "$lame_src" lame --disable-frontend --disable-decoder --disable-gtktest)
  make -C "$b" -j"$jobs" >"$b/make.log" 2>&1 || { tail -30 "$b/make.log" >&2; exit 1; }
  make -C "$b/libmp3lame" install >/dev/null
  make -C "$b/include" install >/dev/null
  touch "$lame_stamp"
fi

if [ ! -f "$prefix/lib/libtwolame.a" ]; then
  echo "build-libs: building libtwolame for $triple" >&2
  b=$(build_one "$(fetch twolame)" twolame --disable-sndfile)
  make -C "$b/libtwolame" -j"$jobs" >"$b/make.log" 2>&1 || { tail -30 "$b/make.log" >&2; exit 1; }
  make -C "$b/libtwolame" install >/dev/null
fi

cmake_one() { # srcdir name cmake-args... ; configures, builds and installs out of tree
  local src=$1 name=$2; shift 2
  local b=$VEXA_BUILD/deps-build/$triple$suffix/$name
  rm -rf "$b"; mkdir -p "$b"
  cmake -S "$src" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$VEXA_ROOT/cmake/mingw-${triple%%-*}.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
      -DCMAKE_C_FLAGS="$arch_flags" -DCMAKE_CXX_FLAGS="$arch_flags ${cxx_extra:-}" "$@" \
      >"$b/configure.log" 2>&1 || { tail -30 "$b/configure.log" >&2; exit 1; }
  cmake --build "$b" -j"$jobs" >"$b/make.log" 2>&1 || { tail -30 "$b/make.log" >&2; exit 1; }
  cmake --install "$b" >/dev/null
}

if [ ! -f "$prefix/lib/libtag.a" ]; then
  echo "build-libs: building TagLib for $triple" >&2
  taglib_src=$(fetch taglib)
  # Debian's patch includes <utf8/checked.h> from its own package; the cross compiler
  # gets the copy the source carries under that name.
  utf8_inc=$VEXA_BUILD/deps-build/$triple$suffix/utf8cpp
  mkdir -p "$utf8_inc/utf8" && cp "$taglib_src"/3rdparty/utf8-cpp/*.h "$utf8_inc/utf8/"
  cxx_extra="-I$utf8_inc" cmake_one "$taglib_src" taglib -DWITH_ZLIB=OFF -DBUILD_TESTING=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_BINDINGS=OFF -DENABLE_STATIC_RUNTIME=OFF
fi

if [ ! -f "$prefix/lib/libsoxr.a" ]; then
  echo "build-libs: building libsoxr for $triple" >&2
  cmake_one "$(fetch libsoxr)" soxr -DWITH_OPENMP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
    -DWITH_LSR_BINDINGS=OFF -DWITH_VR32=OFF
fi

if [ ! -f "$mpg123_lib" ]; then
  # The decoder of the output check (in vexa.exe): the library alone, no output modules.
  echo "build-libs: building libmpg123 for $triple" >&2
  mpg123_src=$(patched mpg123 "$mpg123_patch")
  cpu=x86-64; [ "${triple%%-*}" = i686 ] && cpu=x86
  b=$(build_one "$mpg123_src" mpg123 --with-cpu=$cpu --disable-modules --with-audio=dummy \
      --with-default-audio=dummy --disable-network)
  make -C "$b" -j"$jobs" src/libmpg123/libmpg123.la >"$b/make.log" 2>&1 || { tail -30 "$b/make.log" >&2; exit 1; }
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$b/src/libmpg123/.libs/libmpg123.a" "$prefix/lib/"
  rm -f "$prefix"/.mpg123-*
  touch "$mpg123_stamp"
  cp "$b/src/libmpg123/mpg123.h" "$mpg123_src/src/libmpg123/fmt123.h" "$prefix/include/"
fi

touch "$stamp"
licences
echo "build-libs: done, $prefix" >&2
