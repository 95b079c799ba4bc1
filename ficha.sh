#!/usr/bin/env bash
# Installs what is missing, builds, and prints the registration records: with no argument every
# employee of the demo database to fichas.pdf. Arguments go on to the ficha program.
set -euo pipefail
RAIZ="$(cd "$(dirname "$0")" && pwd)"
"$RAIZ/tools/deps.sh"
(cd "$RAIZ" && cmake --preset default >/dev/null)
cmake --build "$RAIZ/build/default" -j "$(nproc)" --target ficha nfpaORFichaRegPaisagem >/dev/null
exec "$RAIZ/build/default/bin/ficha" "$@"
