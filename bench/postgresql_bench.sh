#!/usr/bin/env bash
# The whole ficha run on each backend, side by side: the same demo (seed 42) in a SQLite file and in
# a throwaway PostgreSQL server on a local Unix socket, every history, the labour-ministry history
# layout, to PDF. Prints employees per second on each and the ratio, then the largest size on the
# server split over 2, 4 and 8 processes (every slice on the parent's snapshot) against one.
# Usage: postgresql_bench.sh [BUILD_DIR] [SIZES...] (default build/default, 1000 10000).
set -euo pipefail
RAIZ="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$RAIZ/build/default}"
shift || true
TAMANHOS=("$@")
[ ${#TAMANHOS[@]} -gt 0 ] || TAMANHOS=(1000 10000)
FICHA="$BUILD/bin/ficha"
PASTA="$BUILD/bench-data"
mkdir -p "$PASTA"
source "$RAIZ/tools/pg/servidor.sh"
trap pg_parar EXIT
pg_iniciar

segundos() {  # segundos DATABASE [PROCESSES]: runs ficha on one database, prints the seconds it took
  local inicio fim
  inicio=$(date +%s.%N)
  "$FICHA" --db "$1" --processos "${2:-1}" -o "$PASTA/bench_pg.pdf" --modelo mte-hist --historicos "1;2;3;4;5;6;7;8;9;10;11;14" 2>/dev/null
  fim=$(date +%s.%N)
  rm -f "$PASTA/bench_pg.pdf"
  echo "$fim - $inicio" | bc -l
}

printf '%8s  %12s  %12s  %s\n' "func." "SQLite f/s" "PostgreSQL f/s" "PostgreSQL/SQLite (tempo)"
for N in "${TAMANHOS[@]}"; do
  SQLITE="$PASTA/demo_$N.db"
  [ -f "$SQLITE" ] || "$FICHA" demo --funcionarios "$N" --semente 42 -o "$SQLITE" 2>/dev/null
  PG="$(pg_novo_banco bench_$N)"
  "$FICHA" demo --db "$PG" --funcionarios "$N" --semente 42 2>/dev/null
  TS=$(segundos "$SQLITE")
  TP=$(segundos "$PG")
  printf '%8d  %12.1f  %12.1f  %.2fx\n' "$N" "$(echo "$N / $TS" | bc -l)" "$(echo "$N / $TP" | bc -l)" \
    "$(echo "$TP / $TS" | bc -l)"
done

N="${TAMANHOS[-1]}"
PG="$(pg_novo_banco bench_$N)"
"$FICHA" demo --db "$PG" --funcionarios "$N" --semente 42 2>/dev/null
T1=$(segundos "$PG" 1)
printf '\n%8s  %10s  %10s  %s\n' "func." "processos" "segundos" "aceleração (K x)"
printf '%8d  %10d  %10.2f\n' "$N" 1 "$T1"
for K in 2 4 8; do
  TK=$(segundos "$PG" "$K")
  printf '%8d  %10d  %10.2f  %.2f (%.2f K)\n' "$N" "$K" "$TK" "$(echo "$T1 / $TK" | bc -l)" "$(echo "$T1 / $TK / $K" | bc -l)"
done
