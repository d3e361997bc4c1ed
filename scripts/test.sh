#!/usr/bin/env bash
# Builds everything and runs every test: native logic tests and fuzzers, window tests
# under Wine, and black-box runs of the real program with the real encoders.
set -uo pipefail
. "$(dirname "$0")/env.sh"
vexa_deps || { echo "0 passed, 1 failed"; exit 1; }
bash "$VEXA_ROOT/scripts/build.sh" || { echo "0 passed, 1 failed"; exit 1; }
trap vexa_cleanup EXIT
vexa_test_env
export VEXA_ROOT VEXA_BUILD VEXA_WIN_BUILD VEXA_NATIVE_BUILD
mkdir -p "$VEXA_BUILD/screenshots"

status=0
ctest --test-dir "$VEXA_NATIVE_BUILD" --output-on-failure --timeout 900 -j2 2>&1 | tee "$VEXA_BUILD/native-tests.log" || status=1
# Window tests share one display and one Windows directory: one at a time.
ctest --test-dir "$VEXA_WIN_BUILD" --output-on-failure --timeout 900 2>&1 | tee "$VEXA_BUILD/win-tests.log" || status=1
# The README's pictures, remade from the real program and encoders (build/screenshots);
# counted as one more test, since each picture needs the program to get there.
bash "$VEXA_ROOT/scripts/screenshots.sh" 2>&1 | tee "$VEXA_BUILD/screenshots.log"
shots=${PIPESTATUS[0]}

count() { grep -Eo "tests passed, [0-9]+ tests failed out of [0-9]+" "$1" | tail -1; }
total=0; failed=0
for log in "$VEXA_BUILD/native-tests.log" "$VEXA_BUILD/win-tests.log"; do
  line=$(count "$log")
  if [ -n "$line" ]; then
    f=$(echo "$line" | awk '{print $3}'); n=$(echo "$line" | awk '{print $NF}')
    total=$((total+n)); failed=$((failed+f))
  fi
done
total=$((total+1)); [ "$shots" -eq 0 ] || failed=$((failed+1))
[ $failed -eq 0 ] || status=1
echo "Tested: $(vexa_tested_build)"
# CI reads the last line: keep it alone.
echo "$((total-failed)) passed, $failed failed"
exit $status
