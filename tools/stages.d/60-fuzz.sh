#!/usr/bin/env bash
# The libFuzzer harnesses, briefly (8 s each); tools/fuzz.sh SECONDS runs them longer on demand.
set -euo pipefail
exec tools/fuzz.sh "${FICHA_FUZZ_SECONDS:-8}"
