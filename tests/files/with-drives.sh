#!/usr/bin/env bash
# Runs a Windows test program with two extra drive letters in the Wine prefix: one whose
# target is missing (a drive that is not ready) and one on a temporary folder (a second
# real drive). The letters reach the program as VEXA_TEST_NOTREADY and VEXA_TEST_SECOND
# (VEXA_TEST_SECOND_UNIX: the folder behind it). With VEXA_WITH_REMOVABLE=1, a third on
# a temporary folder declared removable (a USB stick's kind, without a Recycle Bin) reaches
# it as VEXA_TEST_REMOVABLE. All are removed afterwards.
#
# Wine's mount manager reads the drive letters when its session starts, so the Wine
# server is restarted around the run for the drive list to show them (and to forget
# them afterwards); it is left running as it was found.
#
# For the run, Wine's X11 driver is told not to leave top-level windows to a window
# manager: on a bare Xvfb there is none, and Wine then waits 2 s for one each time a
# shown window is destroyed (every chooser is). The previous setting is put back.
set -u
exe=$1; shift
if [ -z "${WINEPREFIX:-}" ] || [ -z "${VEXA_WINE:-}" ]; then
  . "$(dirname "$0")/../../scripts/env.sh"
fi
dos=$WINEPREFIX/dosdevices
free_letter() {
  local l
  for l in "$@"; do
    if [ ! -e "$dos/$l:" ] && [ ! -L "$dos/$l:" ]; then echo "$l"; return 0; fi
  done
  return 1
}
notready=$(free_letter a b p q) || { echo "no free drive letter for the test" >&2; exit 1; }
second=$(free_letter r s t u v w) || { echo "no free drive letter for the test" >&2; exit 1; }
removable=
if [ "${VEXA_WITH_REMOVABLE:-}" = 1 ]; then
  removable=$(free_letter k l m n o) || { echo "no free drive letter for the test" >&2; exit 1; }
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vexa-drive.XXXXXX")
drives='HKLM\Software\Wine\Drives'

x11key='HKCU\Software\Wine\X11 Driver'
# Into a file, not a pipe: Wine's services may inherit the descriptor and outlive reg.
"$VEXA_WINE" reg query "$x11key" /v Managed </dev/null >"$tmp/managed" 2>/dev/null || true
managed_before=$(tr -d '\r' <"$tmp/managed" | awk '$1=="Managed"{print $3}')
"$VEXA_WINE" reg add "$x11key" /v Managed /d N /f >/dev/null 2>&1 || true
restore_managed() {
  if [ -n "$managed_before" ]; then
    "$VEXA_WINE" reg add "$x11key" /v Managed /d "$managed_before" /f >/dev/null 2>&1 || true
  else
    "$VEXA_WINE" reg delete "$x11key" /v Managed /f >/dev/null 2>&1 || true
  fi
}

restart_server() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wineserver -p 2>/dev/null || true
  # Wine's services start with the session's first process and keep its output open:
  # start them with none, or the test runner would wait for them.
  "$VEXA_WINE" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}
cleanup() {
  rm -f "$dos/$notready:" "$dos/$second:"
  if [ -n "$removable" ]; then
    rm -f "$dos/$removable:"
    "$VEXA_WINE" reg delete "$drives" /v "$removable:" /f >/dev/null 2>&1 || true
  fi
  restore_managed
  restart_server
  rm -rf "$tmp"
}
trap cleanup EXIT

ln -s "$tmp/missing" "$dos/$notready:"
ln -s "$tmp" "$dos/$second:"
if [ -n "$removable" ]; then
  mkdir "$tmp/removable"
  ln -s "$tmp/removable" "$dos/$removable:"
  # Read by the mount manager when the session starts.
  "$VEXA_WINE" reg add "$drives" /v "$removable:" /d floppy /f >/dev/null 2>&1 || true
fi
restart_server
VEXA_TEST_NOTREADY=$notready VEXA_TEST_SECOND=$second VEXA_TEST_SECOND_UNIX=$tmp VEXA_TEST_REMOVABLE=$removable \
  "$VEXA_WINE" "$exe" "$@"
