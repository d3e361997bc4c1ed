# Sourced by the scripts that run the real encoders: puts the built Bladeenc.exe and codec
# (as MP3.DAT) into the prefix's Windows directory, and puts back what was there.
# use_real_encoders <windows build dir> <folder to keep the old ones in>
use_real_encoders() {
  local build=$1 saved=$2 windir f
  windir=$(vexa_windir)
  mkdir -p "$saved"
  for f in Bladeenc.exe MP3.DAT; do [ -f "$windir/$f" ] && cp -f "$windir/$f" "$saved/$f"; done
  cp -f "$build/encoders/Bladeenc.exe" "$windir/Bladeenc.exe"
  cp -f "$build/encoders/codec.exe" "$windir/MP3.DAT"
}
# restore_encoders <the same folder>
restore_encoders() {
  local saved=$1 windir f
  windir=$(vexa_windir)
  for f in Bladeenc.exe MP3.DAT; do
    rm -f "$windir/$f"
    [ -f "$saved/$f" ] && cp -f "$saved/$f" "$windir/$f"
  done
  return 0
}
