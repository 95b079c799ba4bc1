#!/usr/bin/env bash
# Builds the libFuzzer harnesses (preset fuzz) and runs each for SECONDS seconds (default 20),
# or only the ones named: tools/fuzz.sh 600 codigos layout
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-20}"
shift || true
HARNESSES=("$@")
[ ${#HARNESSES[@]} -gt 0 ] || HARNESSES=(codigos mascaras numeros_datas layout definicao)
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ não encontrado (tools/deps.d/fuzz.list o instala)" >&2
  exit 1
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_JOBS:-4}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
for H in "${HARNESSES[@]}"; do
  echo "== fuzz $H (${SECONDS_EACH} s)"
  mkdir -p "$WORK/$H"
  SEEDS=()
  [ -d "fuzz/corpus/$H" ] && SEEDS+=("fuzz/corpus/$H")
  # The corpus found grows in the scratch folder; the seeds in the tree stay as they are.
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    timeout $((SECONDS_EACH + 60)) "build/fuzz/bin/fuzz_$H" -max_total_time="$SECONDS_EACH" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$WORK/" "$WORK/$H" "${SEEDS[@]}" 2>"$WORK/$H.log" || {
      tail -40 "$WORK/$H.log" >&2
      mkdir -p build/fuzz/findings
      cp "$WORK"/crash-* "$WORK"/leak-* "$WORK"/timeout-* build/fuzz/findings/ 2>/dev/null || true
      echo "fuzz: $H falhou; a entrada está em build/fuzz/findings/" >&2
      exit 1
    }
  grep -E "^#[0-9]+.*DONE|Done [0-9]+ runs" "$WORK/$H.log" | tail -1
done
