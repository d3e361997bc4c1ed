#!/usr/bin/env bash
# Puts the encoders where the program looks for them: Bladeenc.exe and MP3.DAT in C:\windows.
set -euo pipefail
. "$(dirname "$0")/env.sh"
vexa_prefix
windir=$(vexa_windir)
if [ -f "$VEXA_WIN_BUILD/encoders/Bladeenc.exe" ]; then
  cp -f "$VEXA_WIN_BUILD/encoders/Bladeenc.exe" "$windir/Bladeenc.exe"
fi
if [ -f "$VEXA_WIN_BUILD/encoders/codec.exe" ]; then
  cp -f "$VEXA_WIN_BUILD/encoders/codec.exe" "$windir/MP3.DAT"
fi
bash "$VEXA_ROOT/scripts/prefix-unicode-fonts.sh"
