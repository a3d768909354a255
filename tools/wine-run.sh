#!/usr/bin/env bash
# Runs a Windows program under wine for the tests of the Windows build:
#   tools/wine-run.sh PREFIX PROGRAM.EXE [ARGUMENTS...]
# with the wine prefix PREFIX (made on first use), no wine debug output and at most
# $ROSTERPREP_WINE_TIMEOUT seconds (default 300).
set -euo pipefail
export WINEPREFIX=${1:?usage: wine-run.sh PREFIX PROGRAM [ARGUMENTS...]}
shift
export WINEDEBUG=-all WINEARCH=win64
wine=$(command -v wine64 || command -v wine || true)
if [ -z "$wine" ]; then
  echo "error: wine is not installed (Debian packages wine and wine64)" >&2
  exit 1
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # Several tests may start at once: one of them makes the prefix, the others wait for it.
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      # No .NET or HTML engine is needed: wine is not to offer to fetch them.
      WINEDLLOVERRIDES="mscoree=;mshtml=" timeout 180 "$wine" wineboot --init >/dev/null 2>&1 || true
      timeout 60 wineserver -w || true
    fi
  ) 9>"$WINEPREFIX.lock"
fi
# On a terminal the program must stay in the terminal's foreground to read its keys.
foreground=()
if [ -t 0 ]; then foreground=(--foreground); fi
exec timeout "${foreground[@]}" "${ROSTERPREP_WINE_TIMEOUT:-300}" "$wine" "$@"
