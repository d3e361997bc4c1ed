# Sourced by the script tests: a scratch folder removed at exit, named checks, and the end.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
check() { # what expected actual
  if [ "$2" == "$3" ]; then echo "ok - $1"; else echo "FAIL - $1: expected [$2], got [$3]"; failures=$((failures+1)); fi
}
finish_checks() {
  [ $failures -eq 0 ] && { echo "all checks passed"; exit 0; }
  echo "$failures check(s) failed"; exit 1
}
