#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, then does it again under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
JOBS=$(nproc)
for preset in default sanitize; do
  echo "== preset $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$JOBS"
  ctest --preset "$preset" -j "$JOBS"
done
