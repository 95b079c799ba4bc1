#!/usr/bin/env bash
# What signing adds to a print: the same demo (seed 42) printed to one PDF with and without
# --assinar, the two runs interleaved round after round so that the machine's swings hit both,
# in one process and split over the cores. Prints the median seconds of each and the ratio. The
# certificate is a throwaway one made here. Usage: assinatura_bench.sh [BUILD_DIR] [EMPLOYEES]
# [ROUNDS] (default build/default, 1000, 7).
set -euo pipefail
RAIZ="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$RAIZ/build/default}"
N="${2:-1000}"
RODADAS="${3:-7}"
FICHA="$BUILD/bin/ficha"
PASTA="$BUILD/bench-data"
mkdir -p "$PASTA"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
DB="$PASTA/demo_$N.db"
[ -f "$DB" ] || "$FICHA" demo --funcionarios "$N" --semente 42 -o "$DB" 2>/dev/null
(
  cd "$TMP"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 30 -subj "/CN=AC de Teste" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
  openssl req -newkey rsa:2048 -nodes -keyout e.key -out e.csr -subj "/CN=Empresa de Teste"
  printf 'keyUsage=critical,digitalSignature,nonRepudiation\n' >e.cnf
  openssl x509 -req -in e.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 30 -extfile e.cnf -out e.crt
  openssl pkcs12 -export -inkey e.key -in e.crt -certfile ca.crt -out e.p12 -passout pass:bench
) >/dev/null 2>&1
export FICHA_SENHA_CERTIFICADO=bench

segundos() {  # one run; prints the seconds it took
  local inicio fim
  inicio=$(date +%s.%N)
  "$FICHA" --db "$DB" "$@" -o "$TMP/f.pdf" 2>/dev/null
  fim=$(date +%s.%N)
  echo "$fim - $inicio" | bc -l
}
mediana() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

printf '%-18s %10s %10s %8s\n' "processos" "sem (s)" "com (s)" "com/sem"
for P in 1 "$(nproc)"; do
  : >"$TMP/sem"
  : >"$TMP/com"
  for _ in $(seq "$RODADAS"); do
    segundos --processos "$P" >>"$TMP/sem"
    segundos --processos "$P" --assinar "$TMP/e.p12" >>"$TMP/com"
  done
  S=$(mediana <"$TMP/sem")
  C=$(mediana <"$TMP/com")
  printf '%-18s %10.3f %10.3f %8.3f\n' "$P ($N fichas)" "$S" "$C" "$(echo "$C / $S" | bc -l)"
done
pdfsig "$TMP/f.pdf" | grep -q "Signature is Valid" || { echo "a última assinatura não é válida" >&2; exit 1; }
