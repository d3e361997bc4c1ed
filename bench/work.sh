# Sourced by benchmarks that run the program in the shared prefix: a work folder of their own
# under build/, and at the end the prefix's KORVEX.INI put back as it was (or removed), the
# stand-in Codec.EXE removed and the work folder gone.
# Usage: vexa_bench_work NAME (sets work and windir; installs the EXIT trap)
vexa_bench_work() {
  windir=$(vexa_windir)
  work=$(mktemp -d "$VEXA_BUILD/bench-$1.XXXXXX")
  vexa_bench_ini=""
  if [ -f "$windir/KORVEX.INI" ]; then vexa_bench_ini=$work/KORVEX.INI; cp "$windir/KORVEX.INI" "$vexa_bench_ini"; fi
  trap vexa_bench_finish EXIT
}
vexa_bench_finish() {
  if [ -n "$vexa_bench_ini" ]; then cp "$vexa_bench_ini" "$windir/KORVEX.INI"; else rm -f "$windir/KORVEX.INI"; fi
  rm -f "$windir/Codec.EXE"
  rm -rf "$work"
  vexa_cleanup
}
