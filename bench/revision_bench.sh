#!/usr/bin/env bash
# This build's ficha against the same program built from an earlier git revision, side by side on two
# cores of their own, on the same demo database (every history, the labour-ministry history layout,
# to PDF, one process). A virtual machine's speed can swing by half over a day, so a figure taken
# today and one taken weeks ago compare badly; two runs at the same moment compare well. Each round
# swaps the cores. Prints, per round and in total, wall time, pages and records per second of each,
# and the ratio of this build to the revision.
# Usage: revision_bench.sh REVISION [EMPLOYEES] [ROUNDS] [BUILD_DIR]
# (default 10000 employees, 2 rounds, build/default). CORES="A B" picks the two cores (default: the
# last two). The revision is built once, in a worktree under BUILD_DIR/revisions/.
set -euo pipefail
RAIZ="$(cd "$(dirname "$0")/.." && pwd)"
REVISAO="${1:?uso: revision_bench.sh REVISÃO [FUNCIONÁRIOS] [RODADAS] [PASTA_DO_BUILD]}"
N="${2:-10000}"
RODADAS="${3:-2}"
BUILD="$(cd "${4:-$RAIZ/build/default}" && pwd)"
FICHA="$BUILD/bin/ficha"
[ -x "$FICHA" ] || { echo "ficha não encontrado em $BUILD/bin: compile antes" >&2; exit 1; }
COMMIT="$(git -C "$RAIZ" rev-parse --verify --quiet "$REVISAO^{commit}")" ||
  { echo "revisão desconhecida: $REVISAO" >&2; exit 1; }
CURTO="${COMMIT:0:12}"

if [ -n "${CORES:-}" ]; then
  read -r CPU_A CPU_B <<<"$CORES"
else
  ULTIMO=$(($(nproc) - 1))
  [ "$ULTIMO" -ge 1 ] || { echo "são precisos dois núcleos" >&2; exit 1; }
  CPU_A=$((ULTIMO - 1)) CPU_B=$ULTIMO
fi

# The revision's own build: its sources as they were, its own preset, so nothing of this tree leaks in.
FONTE="$BUILD/revisions/$CURTO"
if [ ! -x "$FONTE/build/default/bin/ficha" ]; then
  [ -d "$FONTE" ] || git -C "$RAIZ" worktree add --detach --force "$FONTE" "$COMMIT" >/dev/null
  (cd "$FONTE" && cmake --preset default >/dev/null && cmake --build --preset default --target ficha nfpaORFichaRegPaisagem) >&2
fi
ANTIGO="$FONTE/build/default/bin/ficha"

PASTA="$BUILD/bench-data"
mkdir -p "$PASTA"
BANCO="$PASTA/demo_$N.db"
[ -f "$BANCO" ] || "$FICHA" demo --funcionarios "$N" --semente 42 -o "$BANCO" >/dev/null 2>&1
SAIDAS="$(mktemp -d "$PASTA/revisao.XXXXXX")"
trap 'rm -rf "$SAIDAS"' EXIT

# An earlier program may not know --processos; it then prints in one process anyway.
ARGS_ANTIGO=()
"$ANTIGO" --help 2>/dev/null | grep -q -- --processos && ARGS_ANTIGO=(--processos 1)

# One run: core, program, its extra options..., label. Writes "seconds pages records" to SAIDAS/label.
rodar() {
  local cpu="$1" programa="$2" rotulo="$3" inicio fim linha
  shift 3
  inicio=$(date +%s.%N)
  taskset -c "$cpu" "$programa" "$@" --db "$BANCO" -o "$SAIDAS/$rotulo.pdf" --modelo mte-hist \
    --historicos "1;2;3;4;5;6;7;8;9;10;11;14" >"$SAIDAS/$rotulo.log" 2>&1 ||
    { echo "$rotulo falhou: $(tail -1 "$SAIDAS/$rotulo.log")" >&2; return 1; }
  fim=$(date +%s.%N)
  linha=$(grep -o '([0-9]* fichas, [0-9]* páginas)' "$SAIDAS/$rotulo.log" | tail -1)
  [ -n "$linha" ] || { echo "$rotulo: contagem de páginas não encontrada" >&2; return 1; }
  read -r fichas paginas <<<"$(echo "$linha" | tr -dc '0-9 ' | xargs)"
  echo "$(echo "$fim - $inicio" | bc -l) $paginas $fichas" >"$SAIDAS/$rotulo"
  rm -f "$SAIDAS/$rotulo.pdf"
}

printf 'revisão %s contra este build, %d funcionários, núcleos %s e %s\n' "$CURTO" "$N" "$CPU_A" "$CPU_B"
printf '%7s  %10s %8s %8s  %10s %8s %8s  %s\n' rodada "rev. s" "pág/s" "fic/s" "este s" "pág/s" "fic/s" \
  "este/rev. (pág/s, fic/s)"
SOMA_A=0 SOMA_B=0 PAG_A=0 PAG_B=0 FIC_A=0 FIC_B=0
for R in $(seq 1 "$RODADAS"); do
  if [ $((R % 2)) -eq 1 ]; then CA=$CPU_A CB=$CPU_B; else CA=$CPU_B CB=$CPU_A; fi
  rodar "$CA" "$ANTIGO" revisao ${ARGS_ANTIGO[@]+"${ARGS_ANTIGO[@]}"} & PID_A=$!
  rodar "$CB" "$FICHA" este --processos 1 & PID_B=$!
  FALHA=0
  wait $PID_A || FALHA=1
  wait $PID_B || FALHA=1
  [ $FALHA -eq 0 ] || exit 1
  read -r TA PA FA <"$SAIDAS/revisao"
  read -r TB PB FB <"$SAIDAS/este"
  printf '%7d  %10.2f %8.1f %8.1f  %10.2f %8.1f %8.1f  %.2fx, %.2fx\n' "$R" "$TA" "$(echo "$PA / $TA" | bc -l)" \
    "$(echo "$FA / $TA" | bc -l)" "$TB" "$(echo "$PB / $TB" | bc -l)" "$(echo "$FB / $TB" | bc -l)" \
    "$(echo "($PB / $TB) / ($PA / $TA)" | bc -l)" "$(echo "($FB / $TB) / ($FA / $TA)" | bc -l)"
  SOMA_A=$(echo "$SOMA_A + $TA" | bc -l) SOMA_B=$(echo "$SOMA_B + $TB" | bc -l)
  PAG_A=$((PAG_A + PA)) PAG_B=$((PAG_B + PB)) FIC_A=$((FIC_A + FA)) FIC_B=$((FIC_B + FB))
done
printf '%7s  %10.2f %8.1f %8.1f  %10.2f %8.1f %8.1f  %.2fx, %.2fx\n' total "$SOMA_A" "$(echo "$PAG_A / $SOMA_A" | bc -l)" \
  "$(echo "$FIC_A / $SOMA_A" | bc -l)" "$SOMA_B" "$(echo "$PAG_B / $SOMA_B" | bc -l)" "$(echo "$FIC_B / $SOMA_B" | bc -l)" \
  "$(echo "($PAG_B / $SOMA_B) / ($PAG_A / $SOMA_A)" | bc -l)" "$(echo "($FIC_B / $SOMA_B) / ($FIC_A / $SOMA_A)" | bc -l)"
