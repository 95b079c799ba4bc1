#!/usr/bin/env bash
# A split run on the throwaway PostgreSQL server against the same run on SQLite, slice by slice, and
# the speed-up of the server's split run: the same demo (seed 1, data up to 2026-12) in a SQLite file
# and in a server database, every history, the labour-ministry history layout, to PDF, printed with
# --processos 1, 2, 4 and 8 on each with --trace.
#
# A split run's trace is its slices' traces joined in slice order, progress counted over the whole
# run, with no mark of its own between them. Each slice is one whole call of the plug-in, so it
# starts with the plug-in's set-up, whose first event (the first line of any trace) comes only once
# in a one-process trace; the trace is cut before each of its lines, and their number must be the
# run's slices (--estatisticas). The cut points are deterministic: the slices are a function of the
# selected records' keys and K alone, whichever process prints which and however fast.
#
# Compared, each IDENTICAL or DIFFERENT: every slice of the server's trace with the same slice of
# SQLite's run with the same K (K = 1 is one process on each); every slice of the server's split
# run with one process printing only that slice from the server (the hidden --fatia, as a child is
# sent it; its progress counted as the join counts it); the PDF text (pdftotext -layout) of each
# server run with SQLite's. Then each K's wall time on the server against one process's, from runs
# without --trace, whose join (some 4.5 GB at 10,000 employees, about 10 s in the parent alone) would
# weigh on the split runs only (best of RODADAS rounds, default 2), and the machine's load meanwhile.
# Exits 1 on any difference.
# Usage: postgresql_fatias.sh [BUILD_DIR] [EMPLOYEES] (default build/default, 10000).
# GUARDAR_RASTROS=1 keeps the joined traces in BUILD_DIR/bench-data/fatias to look into a difference.
set -euo pipefail
RAIZ="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$RAIZ/build/default}"
N="${2:-10000}"
[[ "$N" =~ ^[1-9][0-9]*$ ]] || { echo "uso: postgresql_fatias.sh [PASTA_DO_BUILD] [FUNCIONÁRIOS]" >&2; exit 2; }
ROUNDS="${RODADAS:-2}"
KEEP="${GUARDAR_RASTROS:-0}"
FICHA="$BUILD/bin/ficha"
[ -x "$FICHA" ] || { echo "ficha não encontrado em $BUILD/bin: compile antes" >&2; exit 1; }
WORK="$BUILD/bench-data/fatias"
rm -rf "$WORK"
mkdir -p "$WORK"
source "$RAIZ/tools/pg/servidor.sh"
finish() {
  pg_parar
  [ "$KEEP" = 1 ] || rm -rf "$WORK"
}
trap finish EXIT
pg_iniciar

PROCESSES=(1 2 4 8)
ARGS=(--modelo mte-hist --historicos "1;2;3;4;5;6;7;8;9;10;11;14")
SQLITE="$WORK/demo.db"
PG="$(pg_novo_banco "fatias_$N")"
"$FICHA" demo --funcionarios "$N" --semente 1 --ate 2026-12 -o "$SQLITE" 2>/dev/null
"$FICHA" demo --db "$PG" --funcionarios "$N" --semente 1 --ate 2026-12 2>/dev/null
# The selection's keys in the report's order (its "orderBy"), one "company,contract" a line: what a
# slice's range is made of.
sqlite3 -separator , "$SQLITE" "select CodigoEmpresa, CodigoFuncContr from FuncContrato order by 1, 2" >"$WORK/keys"

# A progress event as the plug-in's report writes it and the join rewrites it.
PROGRESS='^\{"answer":(true|false),"done":[0-9]+,"ev":"progress","total":[0-9]+\}$'

# cut_trace PREFIX: a joined trace on standard input; writes PREFIX.hashes (the SHA-256 of each
# slice, in order) and PREFIX.ends (the records printed up to each slice's end).
cut_trace() {
  awk -v hashes="$1.hashes" -v ends="$1.ends" -v progress="$PROGRESS" '
    NR == 1 { mark = $0 }
    $0 == mark {
      if (NR > 1) { close(cmd); print done >> ends }
      cmd = "sha256sum | cut -d\" \" -f1 >> \"" hashes "\""
    }
    $0 ~ progress { split($0, f, /[:,]/); done = f[4] + 0 }
    { print | cmd }
    END { if (NR > 0) { close(cmd); print done >> ends } }'
}

# traced_print NAME DATABASE K: prints with the trace, cuts the trace, keeps the PDF text's hash
# and checks that the cut gave the run's slices.
traced_print() {
  local name="$1" db="$2" k="$3" slices
  rm -f "$WORK/$name.hashes" "$WORK/$name.ends"
  if [ "$KEEP" = 1 ]; then
    "$FICHA" --db "$db" --processos "$k" "${ARGS[@]}" --estatisticas --trace - -o "$WORK/$name.pdf" \
      2>"$WORK/$name.err" | tee "$WORK/$name.jsonl" | cut_trace "$WORK/$name"
  else
    "$FICHA" --db "$db" --processos "$k" "${ARGS[@]}" --estatisticas --trace - -o "$WORK/$name.pdf" \
      2>"$WORK/$name.err" | cut_trace "$WORK/$name"
  fi
  slices="$(grep -o 'fatias=[0-9]*' "$WORK/$name.err" | cut -d= -f2 || true)"
  [ "$k" = 1 ] && slices=1
  if [ -z "$slices" ] || [ "$(wc -l <"$WORK/$name.hashes")" != "$slices" ] ||
     [ "$(tail -n 1 "$WORK/$name.ends")" != "$N" ]; then
    echo "$name: o rastro não se corta nas fatias da impressão ($(wc -l <"$WORK/$name.hashes") cortes," \
      "fatias=${slices:-?}, última ficha $(tail -n 1 "$WORK/$name.ends"))" >&2
    tail -n 3 "$WORK/$name.err" >&2
    exit 1
  fi
  pdftotext -layout "$WORK/$name.pdf" - | sha256sum | cut -d" " -f1 >"$WORK/$name.text"
  rm -f "$WORK/$name.pdf"
}

# one_process_slices NAME K: each slice of the server's split run NAME printed alone by one process
# from the server, its trace's progress counted as the join counts it; writes NAME.alone.hashes.
one_process_slices() {
  local name="$1" start=0 end from to
  rm -f "$WORK/$name.alone.hashes"
  while read -r end; do
    from="$(sed -n "$((start + 1))p" "$WORK/keys")"
    to="$(sed -n "${end}p" "$WORK/keys")"
    "$FICHA" --db "$PG" --processos 1 "${ARGS[@]}" --fatia "{\"de\":[$from],\"ate\":[$to]}" --sem-folha-continua \
      --trace - -o "$WORK/alone.pdf" 2>"$WORK/alone.err" |
      awk -v start="$start" -v total="$N" -v progress="$PROGRESS" '
        $0 ~ progress {
          split($0, f, /[:,]/)
          $0 = "{\"answer\":" f[2] ",\"done\":" (f[4] + start) ",\"ev\":\"progress\",\"total\":" total "}"
        }
        { print }' | sha256sum | cut -d" " -f1 >>"$WORK/$name.alone.hashes"
    start="$end"
  done <"$WORK/$name.ends"
  rm -f "$WORK/alone.pdf"
}

DIFFERENCES=0
# verdict WHAT A B: IDENTICAL when the two files are equal, else DIFFERENT and the slices that differ.
verdict() {
  local what="$1" a="$2" b="$3"
  if cmp -s "$a" "$b"; then
    printf '  %-62s IDENTICAL\n' "$what"
  else
    printf '  %-62s DIFFERENT\n' "$what"
    # A file of a line a slice names the slices.
    if [ "$(wc -l <"$a")" -gt 1 ] || [ "$(wc -l <"$b")" -gt 1 ]; then
      paste -d" " "$a" "$b" | awk '$1 != $2 { printf "    fatia %d: %s / %s\n", NR, substr($1, 1, 16), substr($2, 1, 16) }' | head -n 10
    fi
    DIFFERENCES=$((DIFFERENCES + 1))
  fi
}

[ "$(wc -l <"$WORK/keys")" = "$N" ] || { echo "o banco SQLite não tem $N contratos" >&2; exit 1; }
echo "$N funcionários, rastros comparados fatia a fatia (carga no início: $(cut -d" " -f1-3 /proc/loadavg))"
for K in "${PROCESSES[@]}"; do
  traced_print "sqlite_$K" "$SQLITE" "$K"
  traced_print "pg_$K" "$PG" "$K"
  echo "--processos $K: $(wc -l <"$WORK/pg_$K.hashes") fatia(s), cortes em $(paste -s -d, "$WORK/pg_$K.ends" | cut -c1-60)"
  verdict "cortes das fatias: PostgreSQL = SQLite" "$WORK/pg_$K.ends" "$WORK/sqlite_$K.ends"
  verdict "rastro de cada fatia: PostgreSQL = SQLite" "$WORK/pg_$K.hashes" "$WORK/sqlite_$K.hashes"
  if [ "$K" != 1 ]; then
    one_process_slices "pg_$K"
    verdict "rastro de cada fatia = um processo com apenas essa fatia" "$WORK/pg_$K.hashes" "$WORK/pg_$K.alone.hashes"
  fi
  verdict "texto do PDF (pdftotext -layout): PostgreSQL = SQLite" "$WORK/pg_$K.text" "$WORK/sqlite_$K.text"
done

# The speed-up, from prints without a trace, as postgresql_bench.sh times them.
seconds() {  # seconds K: one print from the server on K processes, in seconds
  local start end
  start=$(date +%s.%N)
  "$FICHA" --db "$PG" --processos "$1" "${ARGS[@]}" -o "$WORK/tempo.pdf" 2>/dev/null
  end=$(date +%s.%N)
  rm -f "$WORK/tempo.pdf"
  echo "$end - $start" | bc -l
}
declare -A BEST TIMES
LOADS=""
for ((R = 1; R <= ROUNDS; R++)); do
  LOADS+=" $(cut -d" " -f1 /proc/loadavg)"
  for K in "${PROCESSES[@]}"; do
    T=$(seconds "$K")
    TIMES[$K]+=" $(printf '%.2f' "$T")"
    if [ -z "${BEST[$K]:-}" ] || [ "$(echo "$T < ${BEST[$K]}" | bc -l)" = 1 ]; then BEST[$K]=$T; fi
  done
done
LOADS+=" $(cut -d" " -f1 /proc/loadavg)"
printf '\n%8s  %10s  %10s  %-20s  %s\n' "func." "processos" "segundos" "rodadas" "aceleração (K x, alvo 0.6 K)"
for K in "${PROCESSES[@]}"; do
  printf '%8d  %10d  %10.2f  %-20s  %.2f (%.2f K)\n' "$N" "$K" "${BEST[$K]}" "${TIMES[$K]# }" \
    "$(echo "${BEST[1]} / ${BEST[$K]}" | bc -l)" "$(echo "${BEST[1]} / ${BEST[$K]} / $K" | bc -l)"
done
echo "carga da máquina (1 min) no início de cada rodada e no fim:$LOADS ($(nproc) núcleos)"

if [ "$DIFFERENCES" -ne 0 ]; then
  echo "postgresql_fatias: $DIFFERENCES comparação(ões) DIFFERENT" >&2
  exit 1
fi
echo "postgresql_fatias: tudo IDENTICAL"
