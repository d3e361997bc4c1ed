#!/usr/bin/env bash
# Runs a Windows test executable under Wine for ctest.
# - The first Wine process of a session starts the session's services, which inherit its
#   output and outlive it; ctest would then wait for them to close the test's output. A
#   small Wine command with its output elsewhere goes first, so they start detached.
# - The executable's top-level windows are unmanaged: without a window manager on the
#   virtual display, Wine waits about two seconds for each hidden or destroyed top-level
#   window to be withdrawn. The setting is scoped to this executable's name.
set -euo pipefail
exe=$1; shift
name=$(basename "$exe")
"${VEXA_WINE:-wine}" reg add "HKCU\\Software\\Wine\\AppDefaults\\$name\\X11 Driver" /v Managed /d N /f \
  >/dev/null 2>&1 </dev/null || true
exec "${VEXA_WINE:-wine}" "$exe" "$@"
