#!/usr/bin/env bash
# The 32-bit encoders start at their SSE2 check, and the check holds no SSE instruction:
# on a processor without SSE2 it runs and refuses in one line before any code built with
# SSE2 (the C runtime's start-up, static constructors, main).
#   sse2_entry.sh <objdump> <nm> <program.exe>...
set -uo pipefail
. "$(dirname "$0")/../scripts/checks.sh"
objdump=$1 nm=$2; shift 2
for exe in "$@"; do
  name=$(basename "$exe")
  start=$("$objdump" -f "$exe" | sed -n 's/^start address 0x0*//p')
  entry=$("$nm" "$exe" | awk '$3 == "_vexaEntry" { sub(/^0+/, "", $1); print $1 }')
  check "$name starts at the SSE2 check" "$entry" "$start"
  for sym in _vexaEntry $("$nm" "$exe" | awk '$2 ~ /^[Tt]$/ && $3 ~ /refuseWithoutSse2/ { print $3 }'); do
    code=$("$objdump" -d --no-show-raw-insn --disassemble="$sym" "$exe" | sed -n '/^[0-9a-f]* <.*>:$/,$p')
    check "$name: $sym is there" yes "$([ -n "$code" ] && echo yes || echo no)"
    check "$name: $sym holds no SSE instruction" "" "$(grep -E 'xmm|mxcsr' <<<"$code" | head -3)"
  done
done
finish_checks
