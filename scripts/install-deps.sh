#!/usr/bin/env bash
# Installs what building, running and testing need, on Debian 12, as root or via sudo.
# Quick when everything is already there: it only asks dpkg.
set -euo pipefail

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

need_i386=0
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1

PKGS=(
  cmake make g++ clang libclang-rt-14-dev googletest libgtest-dev pkg-config
  g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686
  g++-mingw-w64-x86-64 mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
  wine wine64 wine32:i386
  fonts-wine
  xvfb xauth x11-utils xdotool imagemagick
  pulseaudio pulseaudio-utils
  sox ffmpeg mpg123 lame twolame python3-numpy
  # Drops from a test client through X's drag-and-drop protocol (tests/files/drop_test.py)
  python3-xlib
  dpkg-dev autoconf automake libtool patch
  libsoxr-dev
  libtag1-dev
  # The output check decodes with libmpg123 (natively Debian's; for Windows built by build-libs.sh)
  libmpg123-dev
  # Fallback faces for names in any script under Wine (scripts/prefix-unicode-fonts.sh)
  fonts-wqy-microhei
  fonts-symbola
  # The Windows setup program and the portable zip (scripts/dist.sh); Authenticode signing
  nsis zip osslsigncode
  # The Windows trees compile through it, so another clone's build is quick (configure-win-tree.sh)
  ccache
)

missing=()
for p in "${PKGS[@]}"; do
  name=${p%%:*}; arch=${p#*:}; [ "$arch" = "$p" ] && arch=""
  q=$name; [ -n "$arch" ] && q="$name:$arch"
  if ! dpkg-query -W -f='${Status}' "$q" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ] && [ $need_i386 = 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}" >&2
if [ $need_i386 = 1 ]; then $SUDO dpkg --add-architecture i386; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# mingw's C++ needs the posix thread model for std::thread-free static builds to be predictable
