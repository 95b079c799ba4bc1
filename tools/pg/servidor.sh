# Sourced by the PostgreSQL test stage and the benchmark: a throwaway server in a temporary
# directory, listening only on a Unix socket there, run as an unprivileged user when we are root.
# pg_iniciar sets PG_DIR, PG_CONEXAO (superuser "nhost", trust) and PG_CONEXAO_SENHA (role
# "nhost_senha", password PG_SENHA); pg_parar stops it and removes the directory.
PG_BIN="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
PG_DIR=""
PG_SENHA="s3nha-de-teste-$$"

pg_como() {  # runs a server program as the server's owner
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

pg_iniciar() {
  if [ -z "$PG_BIN" ] || [ ! -x "$PG_BIN/initdb" ]; then
    echo "PostgreSQL não disponível: instale o pacote postgresql (tools/deps.d/postgresql.list)" >&2
    return 1
  fi
  PG_DIR="$(mktemp -d /tmp/nhost-pg.XXXXXX)"
  chmod 755 "$PG_DIR"
  [ "$(id -u)" -eq 0 ] && chown nobody "$PG_DIR"
  pg_como "$PG_BIN/initdb" -D "$PG_DIR/dados" -U nhost -A trust -E UTF8 --locale=C.UTF-8 >"$PG_DIR/initdb.log" 2>&1 ||
    { cat "$PG_DIR/initdb.log" >&2; return 1; }
  # The password role first, so its line wins over the trust for everyone else.
  pg_como sh -c "printf 'local all nhost_senha scram-sha-256\nlocal all all trust\n' > '$PG_DIR/dados/pg_hba.conf'"
  pg_como "$PG_BIN/pg_ctl" -D "$PG_DIR/dados" -l "$PG_DIR/servidor.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$PG_DIR' -c fsync=off -c lc_messages=C" start >/dev/null ||
    { cat "$PG_DIR/servidor.log" >&2; return 1; }
  PG_CONEXAO="host=$PG_DIR user=nhost dbname=postgres"
  "$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 "$PG_CONEXAO" \
    -c "CREATE ROLE nhost_senha LOGIN PASSWORD '$PG_SENHA'" >/dev/null || return 1
  PG_CONEXAO_SENHA="host=$PG_DIR user=nhost_senha"
  export PG_DIR PG_CONEXAO PG_CONEXAO_SENHA PG_SENHA
}

pg_psql() { "$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 "$PG_CONEXAO" "$@"; }
pg_psql_em() { local banco="$1"; shift; "$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 "host=$PG_DIR user=nhost dbname=$banco" "$@"; }

# A fresh database owned by the password role; prints its connection text for the superuser.
pg_novo_banco() {
  pg_psql -c "DROP DATABASE IF EXISTS $1" -c "CREATE DATABASE $1 OWNER nhost_senha" >/dev/null 2>&1
  echo "host=$PG_DIR user=nhost dbname=$1"
}

pg_parar_servidor() {
  if [ -n "$PG_DIR" ] && [ -f "$PG_DIR/dados/postmaster.pid" ]; then
    pg_como "$PG_BIN/pg_ctl" -D "$PG_DIR/dados" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
  fi
  return 0
}

pg_parar() {
  pg_parar_servidor
  if [ -n "$PG_DIR" ]; then rm -rf "$PG_DIR"; fi
  PG_DIR=""
}
