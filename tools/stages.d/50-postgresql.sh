#!/usr/bin/env bash
# The PostgreSQL backend against a throwaway server of its own (a temporary directory, a Unix socket
# there only, an unprivileged owner when we run as root, stopped by the trap even on failure): the
# data-services, plug-in and end-to-end tests on PostgreSQL, the demo written with COPY, a full print on both backends with
# the same trace and the same PDF text in every layout, and the server's failures.
set -euo pipefail
RAIZ="$(cd "$(dirname "$0")/../.." && pwd)"
BIN="$RAIZ/build/default/bin"
FICHA="$BIN/ficha"
source "$RAIZ/tools/pg/servidor.sh"

TMP="$(mktemp -d /tmp/nhost-pg-estagio.XXXXXX)"
encerrar() {
  set +e
  [ -n "${TRAVA_PID:-}" ] && kill "$TRAVA_PID" 2>/dev/null
  [ -n "${FICHA_PID:-}" ] && kill "$FICHA_PID" 2>/dev/null
  pg_parar
  rm -rf "$TMP"
}
trap encerrar EXIT
# The whole stage is bounded: a hung server or print fails it instead of holding ./test.sh.
(
  trap 'kill $SONO 2>/dev/null; exit 0' TERM
  sleep 900 &
  SONO=$!
  wait $SONO
  echo "postgresql: tempo esgotado (15 min)" >&2
  kill -TERM $$
) 2>/dev/null &
VIGIA=$!
trap 'kill $VIGIA 2>/dev/null; encerrar' EXIT
trap 'exit 1' TERM INT

falhas=0
ok() { echo "  ok: $*"; }
falha() { echo "  FALHA: $*" >&2; falhas=$((falhas + 1)); }

# What cannot be had is said plainly and, unless FICHA_EXIGIR_POSTGRESQL=1, does not fail ./test.sh.
nao_rodou() {
  echo "postgresql: NOT RUN - $*" >&2
  [ "${FICHA_EXIGIR_POSTGRESQL:-0}" = 1 ] && exit 1
  exit 0
}
[ -x "$FICHA" ] || { echo "postgresql: $FICHA is not built" >&2; exit 1; }
if ! grep -q '^LIBPQ_FOUND:INTERNAL=1' "$RAIZ/build/default/CMakeCache.txt" ||
   grep -q '^NHOST_POSTGRES:BOOL=OFF' "$RAIZ/build/default/CMakeCache.txt"; then
  nao_rodou "build/default has no PostgreSQL backend (libpq-dev missing, or NHOST_POSTGRES=OFF)"
fi
if [ -z "$PG_BIN" ] || [ ! -x "$PG_BIN/initdb" ]; then
  nao_rodou "no PostgreSQL server programs (tools/deps.d/postgresql.list installs Debian's postgresql)"
fi
pg_iniciar || { echo "postgresql: the throwaway server did not start" >&2; exit 1; }
echo "  servidor temporário em $PG_DIR"

# 1. The data-services cases on the server (each test in a schema of its own).
TESTES="$(pg_novo_banco testes)"
if NHOST_TESTE_PG="$TESTES" timeout 600 "$BIN/dados_tests" >"$TMP/dados.log" 2>&1; then
  grep -q "OK \] TestDatabaseEngine.RunsOnTheEngineAskedFor" "$TMP/dados.log" || falha "dados_tests não usou o PostgreSQL"
  ok "dados_tests no PostgreSQL ($(grep -o '[0-9]* tests from [0-9]* test suites ran' "$TMP/dados.log" | head -1))"
else
  tail -n 40 "$TMP/dados.log" >&2
  falha "dados_tests no PostgreSQL"
fi

# The plug-in's behaviour cases and the program's end-to-end cases, from the same tables, on the server.
for t in plugin_tests ficha_tests; do
  if NHOST_TESTE_PG="$TESTES" timeout 600 "$BIN/$t" >"$TMP/$t.log" 2>&1; then
    ok "$t no PostgreSQL ($(grep -o '[0-9]* tests from [0-9]* test suites\? ran' "$TMP/$t.log" | head -1))"
  else
    grep -E -A12 ": Failure$|^\[  FAILED  \]" "$TMP/$t.log" | head -n 60 >&2
    falha "$t no PostgreSQL"
  fi
done
grep -q "OK \] TRecordProgram.TheServerPrintsWhatTheFilePrints" "$TMP/ficha_tests.log" || falha "ficha_tests não usou o PostgreSQL"

# 2. The same demo in a SQLite file and, through COPY, in a server database.
SQLITE="$TMP/demo.db"
DEMO="$(pg_novo_banco demo)"
"$FICHA" demo --funcionarios 120 --semente 5 -o "$SQLITE" 2>/dev/null
"$FICHA" demo --db "$DEMO" --funcionarios 120 --semente 5 2>/dev/null && ok "demo gravado com COPY" || falha "demo no PostgreSQL"
if "$FICHA" demo --db "$DEMO" --funcionarios 5 2>"$TMP/err"; then
  falha "demo aceitou um banco que já tem o schema"
else
  grep -q "já tem as tabelas da folha" "$TMP/err" && ok "demo recusa um banco com o schema" || falha "mensagem: $(cat "$TMP/err")"
fi
SUBST="$(pg_novo_banco substituir)"
"$FICHA" demo --db "$SUBST" --funcionarios 3 2>/dev/null
"$FICHA" demo --db "$SUBST" --funcionarios 7 --substituir 2>/dev/null &&
  [ "$(pg_psql_em substituir -tAc 'select count(*) from FuncContrato')" = "7" ] &&
  ok "--substituir recria as tabelas" || falha "--substituir"

# 3. Every layout, every history: the same trace and the same PDF text on both backends.
for modelo in nenhum normal mte normal-hist mte-hist; do
  for extra in "" "--ultimos-dois"; do
    nome="$modelo${extra:+-dois}"
    args=(--modelo "$modelo" --historicos "1;2;3;4;5;6;7;8;9;10;11;14" --processos 1 $extra)
    "$FICHA" --db "$SQLITE" "${args[@]}" --trace "$TMP/s.jsonl" -o "$TMP/s.pdf" 2>/dev/null
    "$FICHA" --db "$DEMO" "${args[@]}" --trace "$TMP/p.jsonl" -o "$TMP/p.pdf" 2>/dev/null
    pdftotext "$TMP/s.pdf" "$TMP/s.txt"
    pdftotext "$TMP/p.pdf" "$TMP/p.txt"
    if cmp -s "$TMP/s.jsonl" "$TMP/p.jsonl" && cmp -s "$TMP/s.txt" "$TMP/p.txt" && [ -s "$TMP/s.txt" ]; then
      ok "$nome: rastro ($(wc -l <"$TMP/s.jsonl") eventos) e texto do PDF iguais"
    else
      diff "$TMP/s.jsonl" "$TMP/p.jsonl" | head -c 2000 >&2 || true
      falha "$nome: SQLite e PostgreSQL diferem"
    fi
  done
done

# 4. Failures: one line naming the cause, exit 1, no output file.
falhar_com() {  # falhar_com DESCRIPTION EXPECTED-TEXT ficha-args...
  local desc="$1" esperado="$2"
  shift 2
  rm -f "$TMP/f.pdf"
  if "$FICHA" "$@" -o "$TMP/f.pdf" 2>"$TMP/err"; then
    falha "$desc: terminou sem erro"
  elif ! grep -q "$esperado" "$TMP/err" || [ "$(wc -l <"$TMP/err")" -ne 1 ]; then
    falha "$desc: mensagem '$(cat "$TMP/err")'"
  elif ls "$TMP"/f.pdf* >/dev/null 2>&1; then
    falha "$desc: deixou arquivo de saída"
  else
    ok "$desc: $(cut -c1-110 "$TMP/err")"
  fi
}

falhar_com "banco inexistente" "banco de dados inexistente" --db "host=$PG_DIR user=nhost dbname=naoexiste"
falhar_com "senha na linha de comando" "não pode trazer a senha" --db "postgresql://nhost_senha:$PG_SENHA@/demo?host=$PG_DIR"
grep -q "$PG_SENHA" "$TMP/err" && falha "a senha apareceu na mensagem"
PGPASSWORD=errada falhar_com "senha errada" "senha incorreta" --db "host=$PG_DIR user=nhost_senha dbname=demo"
falhar_com "usuário inexistente" "o usuário (papel) não existe" --db "host=$PG_DIR user=naoexiste dbname=demo"

# A database of one's own: an empty one is named as such, and a SQLite file copied to the server and
# back holds the same rows and prints the same pages.
VAZIO="$(pg_novo_banco vazio)"
falhar_com "banco sem as tabelas" "não tem as tabelas da folha" --db "$VAZIO"
if "$FICHA" verificar --db "$VAZIO" >"$TMP/verif" 2>&1; then
  falha "verificar num banco vazio terminou sem erro"
elif grep -q "^falta a tabela FuncContrato$" "$TMP/verif"; then
  ok "verificar num banco vazio: $(tail -n 1 "$TMP/verif" | cut -c1-90)"
else
  falha "verificar num banco vazio: $(head -c 300 "$TMP/verif")"
fi
"$FICHA" demo --funcionarios 30 --semente 5 -o "$TMP/origem.db" 2>/dev/null
if "$FICHA" copiar --de "$TMP/origem.db" --para "$VAZIO" 2>"$TMP/err" &&
   "$FICHA" copiar --de "$VAZIO" --para "$TMP/volta.db" 2>>"$TMP/err" &&
   ! "$FICHA" copiar --de "$TMP/origem.db" --para "$VAZIO" 2>"$TMP/err2" && grep -q "já tem dados" "$TMP/err2"; then
  for b in origem volta; do
    "$FICHA" --processos 1 --db "$TMP/$b.db" --format json -o "$TMP/$b.jsonl" --trace "$TMP/$b.rastro" 2>/dev/null
    sqlite3 "$TMP/$b.db" "select name from sqlite_master where type='table' and name not like 'sqlite_%' order by 1" |
      while read -r t; do echo "== $t"; sqlite3 "$TMP/$b.db" "select * from \"$t\" order by 1,2,3" 2>/dev/null ||
        sqlite3 "$TMP/$b.db" "select * from \"$t\" order by 1"; done >"$TMP/$b.linhas"
  done
  if cmp -s "$TMP/origem.linhas" "$TMP/volta.linhas" && cmp -s "$TMP/origem.jsonl" "$TMP/volta.jsonl" &&
     cmp -s "$TMP/origem.rastro" "$TMP/volta.rastro"; then
    ok "copiar SQLite -> PostgreSQL -> SQLite: as mesmas linhas, páginas e rastro; um destino com dados recusado"
  else
    falha "copiar ida e volta: linhas, páginas ou rastro diferentes"
  fi
else
  falha "copiar ida e volta: $(cat "$TMP/err" "$TMP/err2" 2>/dev/null | head -c 300)"
fi
falhar_com "sem senha" "pede uma senha" --db "host=$PG_DIR user=nhost_senha dbname=demo"

# The right password through PGPASSWORD works and reaches neither the trace nor the PDF.
pg_psql_em demo -c "GRANT SELECT ON ALL TABLES IN SCHEMA public TO nhost_senha" >/dev/null
if PGPASSWORD="$PG_SENHA" "$FICHA" --db "host=$PG_DIR user=nhost_senha dbname=demo" --contratos "1-5" \
     --trace "$TMP/t.jsonl" -o "$TMP/senha.pdf" 2>"$TMP/err"; then
  pdftotext "$TMP/senha.pdf" "$TMP/senha.txt"
  if grep -q "$PG_SENHA" "$TMP/t.jsonl" "$TMP/senha.txt" "$TMP/err" || grep -aq "$PG_SENHA" "$TMP/senha.pdf"; then
    falha "a senha apareceu no rastro, no PDF ou na saída"
  else
    ok "PGPASSWORD: impressão feita, a senha não aparece no rastro nem no PDF"
  fi
else
  falha "PGPASSWORD: $(cat "$TMP/err")"
fi

# The password file and a service file, the other libpq ways: no password in the connection text.
printf '*:*:*:nhost_senha:%s\n' "$PG_SENHA" >"$TMP/pgpass"
chmod 600 "$TMP/pgpass"
printf '[folha]\nhost=%s\nuser=nhost_senha\ndbname=demo\n' "$PG_DIR" >"$TMP/servicos.conf"
if PGPASSFILE="$TMP/pgpass" "$FICHA" --db "host=$PG_DIR user=nhost_senha dbname=demo" --contratos "1-3" \
     -o "$TMP/pgpass.pdf" 2>"$TMP/err" &&
   PGPASSFILE="$TMP/pgpass" PGSERVICEFILE="$TMP/servicos.conf" "$FICHA" --db "service=folha" --contratos "1-3" \
     -o "$TMP/servico.pdf" 2>>"$TMP/err"; then
  ok "senha do arquivo de senhas e conexão de um arquivo de serviço"
else
  falha "arquivo de senhas / de serviço: $(cat "$TMP/err")"
fi

# A dropped table.
QUEBRADO="$(pg_novo_banco quebrado)"
"$FICHA" demo --db "$QUEBRADO" --funcionarios 10 2>/dev/null
pg_psql_em quebrado -c "DROP TABLE FuncCargo" >/dev/null
falhar_com "tabela removida" "falta a tabela FuncCargo" --db "$QUEBRADO" --historicos "5"

# A statement timeout: a table held by another session while the print waits on it.
pg_psql_em demo -c "BEGIN" -c "LOCK TABLE FuncCargo IN ACCESS EXCLUSIVE MODE" -c "SELECT pg_sleep(60)" >/dev/null 2>&1 &
TRAVA_PID=$!
for _ in $(seq 100); do
  [ "$(pg_psql -tAc "select count(*) from pg_locks where locktype = 'relation' and mode = 'AccessExclusiveLock' and granted and database = (select oid from pg_database where datname = 'demo')")" != "0" ] && break
  sleep 0.1
done
falhar_com "tempo limite" "tempo limite do comando esgotado" --db "$DEMO options='-c statement_timeout=1500'" --historicos "5"
kill "$TRAVA_PID" 2>/dev/null || true
wait "$TRAVA_PID" 2>/dev/null || true
TRAVA_PID=""
pg_psql -c "select pg_terminate_backend(pid) from pg_stat_activity where datname = 'demo' and pid <> pg_backend_pid()" >/dev/null

# The connection terminated in the middle of a print: the server drops it while the print waits at
# the start of its fifth record, and the print goes on from there.
rm -f "$TMP/meio.pdf" "$TMP/pausa"
"$FICHA" --db "$DEMO application_name=ficha_meio" --historicos "1;2;3;4;5;6;7;8;9;10;11;14" -o "$TMP/meio.pdf" \
  --pausar-em 5 --pausa "$TMP/pausa" 2>"$TMP/err" &
FICHA_PID=$!
encerrado=0
for _ in $(seq 6000); do
  if [ -e "$TMP/pausa" ]; then
    n="$(pg_psql -tAc "select count(*) from pg_stat_activity where application_name = 'ficha_meio'")"
    pg_psql -tAc "select pg_terminate_backend(pid) from pg_stat_activity where application_name = 'ficha_meio'" >/dev/null
    # The backend is gone before the print may go on.
    for _ in $(seq 6000); do
      [ "$(pg_psql -tAc "select count(*) from pg_stat_activity where application_name = 'ficha_meio'")" = 0 ] && break
      sleep 0.05
    done
    [ "$n" = 1 ] && encerrado=1
    rm -f "$TMP/pausa"
    break
  fi
  kill -0 "$FICHA_PID" 2>/dev/null || break
  sleep 0.05
done
if wait "$FICHA_PID"; then rc=0; else rc=$?; fi
FICHA_PID=""
if [ "$encerrado" = 1 ] && [ "$rc" = 1 ] && grep -q "conexão com o servidor PostgreSQL perdida" "$TMP/err" &&
   [ "$(wc -l <"$TMP/err")" -eq 1 ] && ! ls "$TMP"/meio.pdf* >/dev/null 2>&1; then
  ok "conexão encerrada no meio: $(cut -c1-110 "$TMP/err")"
else
  falha "conexão encerrada no meio (encerrada=$encerrado, saída $rc): $(cat "$TMP/err")"
fi

# 5. A split run on the server: every slice reads the parent's exported snapshot, so it prints what
# the same slices print from SQLite, and a commit from another session during the print changes
# nothing of it.
PARTES="$(pg_novo_banco partes)"
"$FICHA" demo --db "$PARTES" --funcionarios 120 --semente 5 2>/dev/null
"$FICHA" --db "$SQLITE" --processos 4 --trace "$TMP/ps.jsonl" -o "$TMP/ps.pdf" 2>/dev/null
"$FICHA" --db "$PARTES" --processos 4 --estatisticas --trace "$TMP/pp.jsonl" -o "$TMP/pp.pdf" 2>"$TMP/err"
pdftotext "$TMP/ps.pdf" "$TMP/ps.txt"
pdftotext "$TMP/pp.pdf" "$TMP/pp.txt"
if grep -q "processos=4" "$TMP/err" && cmp -s "$TMP/ps.jsonl" "$TMP/pp.jsonl" && cmp -s "$TMP/ps.txt" "$TMP/pp.txt"; then
  ok "em 4 processos: rastro e texto do PDF iguais aos do SQLite"
else
  falha "em 4 processos no PostgreSQL: $(tail -n 2 "$TMP/err")"
fi
# The commit comes once the print has printed its first record (its progress says so).
rm -f "$TMP/progresso"
mkfifo "$TMP/progresso"
"$FICHA" --db "$PARTES" --processos 4 --progress-fd 3 --estatisticas -o "$TMP/escritor.pdf" 3>"$TMP/progresso" \
  2>"$TMP/err" &
FICHA_PID=$!
exec 4<"$TMP/progresso"
comitado=0
while read -r palavra feitas _ <&4; do
  if [ "$palavra" = progress ] && [ "$feitas" -ge 1 ]; then
    pg_psql_em partes -c "UPDATE FuncContrato SET NomeFunc = 'ZZ NOME NOVO'" >/dev/null && comitado=1
    break
  fi
done
cat <&4 >/dev/null
exec 4<&-
if wait "$FICHA_PID"; then rc=0; else rc=$?; fi
FICHA_PID=""
pdftotext "$TMP/escritor.pdf" "$TMP/escritor.txt" 2>/dev/null || true
if [ "$comitado" = 1 ] && [ "$rc" = 0 ] && grep -q "processos=4" "$TMP/err" && ! grep -q "ZZ NOME NOVO" "$TMP/escritor.txt" &&
   cmp -s "$TMP/escritor.txt" "$TMP/pp.txt"; then
  ok "em 4 processos, um commit de outra sessão no meio da impressão não muda nada do que ela imprime"
else
  falha "commit no meio da impressão em 4 processos (commit=$comitado, saída $rc): $(tail -n 2 "$TMP/err")"
fi

# A stopped server, last.
pg_parar_servidor
falhar_com "servidor parado" "servidor PostgreSQL inacessível" --db "$DEMO"

if [ "$falhas" -ne 0 ]; then
  echo "postgresql: $falhas falha(s)" >&2
  exit 1
fi
echo "postgresql: tudo certo"
