#!/usr/bin/env bash
# Runs a window test executable under Wine with its top-level windows unmanaged.
# Without a window manager on the virtual display, Wine waits about two seconds for
# each hidden or destroyed top-level window to be withdrawn; unmanaged windows skip that.
# The setting is scoped to this executable's name (Wine's per-program defaults).
set -euo pipefail
exe=$1; shift
name=$(basename "$exe")
"${VEXA_WINE:-wine}" reg add "HKCU\\Software\\Wine\\AppDefaults\\$name\\X11 Driver" /v Managed /d N /f \
  >/dev/null 2>&1 </dev/null || true
exec "${VEXA_WINE:-wine}" "$exe" "$@"
