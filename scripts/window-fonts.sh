#!/usr/bin/env bash
# Gives the project's prefix Wine's own window fonts (Debian's fonts-wine): Marlett, which
# draws the title bar's buttons, and the bitmap "MS Sans Serif" that every control of the
# program asks for. Wine does not look in the package's folder by itself, so they are
# copied into C:\windows\Fonts; a fresh prefix and an existing one both get them.
set -euo pipefail
. "$(dirname "$0")/env.sh"
vexa_prefix
from=/usr/share/wine/fonts
to=$(vexa_windir)/Fonts
mkdir -p "$to"
for f in marlett.ttf sserife.fon; do
  if [ ! -f "$from/$f" ]; then
    echo "window-fonts: $from/$f is missing (Debian's fonts-wine)" >&2
    exit 1
  fi
  cmp -s "$from/$f" "$to/$f" || cp -f "$from/$f" "$to/$f"
done
