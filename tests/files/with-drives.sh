#!/usr/bin/env bash
# Runs a Windows test program with two extra drive letters in the Wine prefix: one whose
# target is missing (a drive that is not ready) and one on a temporary folder (a second
# real drive). The letters reach the program as VEXA_TEST_NOTREADY and VEXA_TEST_SECOND
# (VEXA_TEST_SECOND_UNIX: the folder behind it). Both are removed afterwards.
#
# Wine's mount manager reads the drive letters when its session starts, so the Wine
# server is restarted around the run for the drive list to show them (and to forget
# them afterwards); it is left running as it was found.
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
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vexa-drive.XXXXXX")

restart_server() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wineserver -p 2>/dev/null || true
}
cleanup() {
  rm -f "$dos/$notready:" "$dos/$second:"
  restart_server
  rm -rf "$tmp"
}
trap cleanup EXIT

ln -s "$tmp/missing" "$dos/$notready:"
ln -s "$tmp" "$dos/$second:"
restart_server
VEXA_TEST_NOTREADY=$notready VEXA_TEST_SECOND=$second VEXA_TEST_SECOND_UNIX=$tmp \
  "$VEXA_WINE" "$exe" "$@"
