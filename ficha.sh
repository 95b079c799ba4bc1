#!/usr/bin/env bash
# Installs what is missing for building and printing (Debian packages, with apt-get; the tests' are
# ./test.sh's), builds without the tests, and prints the registration records: with no argument
# every employee of the demo database to fichas.pdf. Arguments go on to the ficha program. The
# build's own output is kept in build/ficha-build.log and shown when it fails.
set -euo pipefail
RAIZ="$(cd "$(dirname "$0")" && pwd)"
"$RAIZ/tools/deps.sh" ficha
mkdir -p "$RAIZ/build"
LOG="$RAIZ/build/ficha-build.log"
if ! { (cd "$RAIZ" && cmake --preset default -DBUILD_TESTING=OFF) && cmake --build "$RAIZ/build/default" -j "$(nproc)" --target ficha nfpaORFichaRegPaisagem ficha_data; } >"$LOG" 2>&1; then
  cat "$LOG" >&2
  echo "ficha.sh: a compilação falhou (registro completo em $LOG)" >&2
  exit 1
fi
exec "$RAIZ/build/default/bin/ficha" "$@"
