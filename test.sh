#!/usr/bin/env bash
# Installs what is missing, checks the sources' layout, builds and runs every test, then does it again under the sanitizers;
# then the stages in tools/stages.d (servers, browser, other platforms), each bounded in time.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh test
tools/check_format.sh
JOBS=$(nproc)
for preset in default sanitize; do
  echo "== preset $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$JOBS"
  ctest --preset "$preset" -j "$JOBS"
done
# Each stage runs against build/default, says plainly when what it needs cannot be had, and
# exits non-zero on a failure.
for stage in tools/stages.d/*.sh; do
  [ -e "$stage" ] || continue
  echo "== stage $(basename "$stage" .sh)"
  bash "$stage"
done
