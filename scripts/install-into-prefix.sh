#!/usr/bin/env bash
# Sets the prefix up for the program: Bladeenc.exe and MP3.DAT in C:\windows, where it
# looks for them, and Wine's own window fonts.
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
# Wine's own window fonts (Marlett, MS Sans Serif) in the prefix.
bash "$VEXA_ROOT/scripts/window-fonts.sh"
# Fallback faces linked to them, for names in any script.
bash "$VEXA_ROOT/scripts/prefix-unicode-fonts.sh"
