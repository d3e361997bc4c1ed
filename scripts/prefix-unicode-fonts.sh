#!/usr/bin/env bash
# Lets the prefix show names in any script: the scalable faces the program and Wine draw with
# are linked to Debian's fallback faces (installed by install-deps.sh), so Wine takes a
# character missing from the face from WenQuanYi Micro Hei (CJK, Greek, Cyrillic, Latin) and
# then Symbola (symbols and emoji). Wine links nothing to a bitmap face such as the window
# font "MS Sans Serif"; the program draws what that lacks in Tahoma. Runs once per prefix.
set -euo pipefail
. "$(dirname "$0")/env.sh"
vexa_prefix

key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
links='wqy-microhei.ttc,WenQuanYi Micro Hei\0Symbola_hint.ttf,Symbola'
faces=("MS Sans Serif" "Microsoft Sans Serif" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Arial" "Courier New"
       "Wine Tahoma" "DejaVu Sans" "Liberation Sans")

# A marker in the prefix: the server may keep the registry in memory for a while.
done_mark=$WINEPREFIX/.vexa-unicode-fonts-1
[ -f "$done_mark" ] && exit 0
for face in "${faces[@]}"; do
  "$VEXA_WINE" reg add "$key" /v "$face" /t REG_MULTI_SZ /d "$links" /f >/dev/null
done
touch "$done_mark"
