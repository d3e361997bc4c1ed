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
# No window manager runs on the test display: tell Wine its windows are unmanaged, or
# every hidden top-level window waits 2 s for a window manager that never answers.
if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  "$VEXA_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
fi
