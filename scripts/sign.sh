#!/usr/bin/env bash
# Signs Windows programs in place (Authenticode, SHA-256) with VEXA_SIGN_CERT (the
# certificate, PEM, with any chain after it) and VEXA_SIGN_KEY (its private key, PEM);
# VEXA_SIGN_PASS_FILE, when set, holds the key's password. Used by scripts/dist.sh and, for
# the uninstaller and the setup program, by makensis.
# Usage: sign.sh FILE...
set -euo pipefail
: "${VEXA_SIGN_CERT:?sign.sh: VEXA_SIGN_CERT (certificate, PEM)}"
: "${VEXA_SIGN_KEY:?sign.sh: VEXA_SIGN_KEY (private key, PEM)}"
pass=()
[ -z "${VEXA_SIGN_PASS_FILE:-}" ] || pass=(-readpass "$VEXA_SIGN_PASS_FILE")
for f in "$@"; do
  osslsigncode sign -certs "$VEXA_SIGN_CERT" -key "$VEXA_SIGN_KEY" "${pass[@]}" -h sha256 \
    -n "Vexa Encoder" -in "$f" -out "$f.signed" >/dev/null
  mv -f "$f.signed" "$f"
done
