#!/usr/bin/env bash
# The form page in the system's Chromium, driven headless by playwright-core (pinned in
# tools/browser, never downloading a browser of its own) against a ficha servidor on 127.0.0.1.
# Screenshots and downloads stay in build/default/navegador for a person to look at.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
FICHA="$ROOT/build/default/bin/ficha"
OUT="$ROOT/build/default/navegador"
CHROMIUM="${CHROMIUM:-/usr/bin/chromium}"
[ -x "$FICHA" ] || { echo "browser: $FICHA is not built" >&2; exit 1; }
if [ ! -x "$CHROMIUM" ]; then
  echo "browser: NOT RUN - Chromium cannot be had ($CHROMIUM missing; tools/deps.d/web.list installs Debian's chromium)" >&2
  [ "${FICHA_EXIGIR_NAVEGADOR:-0}" = 1 ] && exit 1
  exit 0
fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "browser: NOT RUN - node and npm cannot be had" >&2
  [ "${FICHA_EXIGIR_NAVEGADOR:-0}" = 1 ] && exit 1
  exit 0
fi
mkdir -p "$OUT"
cp "$ROOT/tools/browser/package.json" "$ROOT/tools/browser/package-lock.json" "$ROOT"/tools/browser/*.mjs "$OUT/"
if [ ! -d "$OUT/node_modules/playwright-core" ] || ! cmp -s "$ROOT/tools/browser/package-lock.json" "$OUT/node_modules/.package-lock.json.copia"; then
  (cd "$OUT" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 timeout 300 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  cp "$ROOT/tools/browser/package-lock.json" "$OUT/node_modules/.package-lock.json.copia"
fi

WORK="$(mktemp -d)"
SERVER_PID=""
cleanup() {
  if [ -n "$SERVER_PID" ] && kill -0 "$SERVER_PID" 2>/dev/null; then
    kill -INT "$SERVER_PID" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$SERVER_PID" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$SERVER_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

"$FICHA" demo --funcionarios 1600 --semente 11 -o "$WORK/demo.db" >/dev/null 2>&1
"$FICHA" servidor --porta 0 --db "$WORK/demo.db" --pausar-em 2 >"$WORK/servidor.out" 2>"$WORK/servidor.err" &
SERVER_PID=$!
for _ in $(seq 100); do grep -q "Arquivos temporários" "$WORK/servidor.out" 2>/dev/null && break; sleep 0.1; done
# The address with the launch's key, as a person copies it from the terminal.
URL="$(grep -o 'http://127.0.0.1:[0-9]*/?chave=[0-9a-f]*' "$WORK/servidor.out" || true)"
TEMP="$(sed -n 's/^Arquivos temporários em //p' "$WORK/servidor.out")"
[ -n "$URL" ] && [ -n "$TEMP" ] || { echo "browser: the server did not start" >&2; cat "$WORK/servidor.err" >&2; exit 1; }

rm -f "$OUT"/*.png "$OUT"/*.pdf
status=0
(cd "$OUT" && FICHA_URL="$URL" FICHA_TEMP="$TEMP" FICHA_SAIDA="$OUT" CHROMIUM="$CHROMIUM" \
  timeout 420 node --test --test-concurrency=1 ./*.test.mjs) || status=$?

# Ctrl-C: the server ends by itself and leaves no temporary file.
kill -INT "$SERVER_PID"
for _ in $(seq 100); do kill -0 "$SERVER_PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$SERVER_PID" 2>/dev/null; then echo "browser: the server did not stop on Ctrl-C" >&2; status=1; fi
wait "$SERVER_PID" || { echo "browser: the server ended with an error" >&2; status=1; }
SERVER_PID=""
if [ -e "$TEMP" ]; then echo "browser: the server left $TEMP behind" >&2; status=1; fi
[ "$status" = 0 ] && echo "browser: passed (screenshots in $OUT)"
exit "$status"
