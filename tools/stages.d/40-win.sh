#!/usr/bin/env bash
# The 32-bit Windows build: cross-compiled with mingw-w64 (preset "win"), the plug-in's export
# table checked, then under wine the rtl, db, data-services and plug-in tests and a short print of
# a demo database to JSON, whose page texts must equal those of the Linux build (build/default).
# What cannot be had here (the cross tools, wine) is reported as NOT RUN with the reason, never silently.
set -euo pipefail
cd "$(dirname "$0")/../.."
START=$(date +%s)
elapsed() { echo $(($(date +%s) - START)); }
JOBS=${FICHA_WIN_JOBS:-$(nproc)}
[ "$JOBS" -gt 4 ] && JOBS=4

# What cannot be had on this machine is not a failure of the build: the stage then says NOT RUN
# and why, and exits 0. Once the tools are there, anything that breaks fails the stage.
rc=0
DEPS_LOG=$(mktemp)
bash tools/win/deps.sh 2>"$DEPS_LOG" || rc=$?
cat "$DEPS_LOG" >&2
REASON=$(sed -n 's/^win: //p' "$DEPS_LOG" | grep -v '^instalando' | tail -n1 || true)
rm -f "$DEPS_LOG"
if [ $rc -ne 0 ] && [ $rc -ne 3 ]; then
  echo "win: NOT RUN: the mingw-w64 cross-build tools or Debian's SQLite sources cannot be had (${REASON:-exit $rc});" \
    "no Windows build, no export check, no tests under wine" >&2
  exit 0
fi
HAVE_WINE=1
[ $rc -eq 3 ] && HAVE_WINE=0
echo "win: tools ready after $(elapsed) s"

timeout 600 cmake --preset win >/dev/null || { echo "win: FAILED: cmake --preset win" >&2; exit 1; }
timeout 1500 cmake --build --preset win -j "$JOBS" --target nhost nfpaORFichaRegPaisagem ficha rtl_tests db_tests dados_tests plugin_tests ||
  { echo "win: FAILED: the cross-build" >&2; exit 1; }
echo "win: built after $(elapsed) s"

# The plug-in exports exactly the two entry points, by their plain names.
EXPORTS=$(i686-w64-mingw32-objdump -p build/win/bin/nfpaORFichaRegPaisagem.dll |
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
if [ "$EXPORTS" != "ClassDll Imprimir " ]; then
  echo "win: FAILED: nfpaORFichaRegPaisagem.dll exports '$EXPORTS', expected exactly ClassDll and Imprimir" >&2
  exit 1
fi
echo "win: nfpaORFichaRegPaisagem.dll exports: $EXPORTS"

if [ $HAVE_WINE -eq 0 ]; then
  echo "win: tests and print under wine NOT RUN: wine cannot be had here (${REASON:-no reason given})" >&2
  echo "win: (the cross-build and the export check above did run; $(elapsed) s)" >&2
  exit 0
fi

export WINEPREFIX="$PWD/build/win/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WORK=$(mktemp -d)
cleanup() {
  # Our prefix's own server only; it would otherwise linger for a few seconds after the last program.
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT
# The prefix is made once and kept in the build folder; its first start takes seconds.
timeout 180 wineboot -i >/dev/null 2>&1 || { echo "win: FAILED: wine did not start (wineboot)" >&2; exit 1; }
echo "win: wine ready after $(elapsed) s"

ctest --preset win --timeout 300 || { echo "win: FAILED: tests under wine" >&2; exit 1; }
echo "win: tests under wine done after $(elapsed) s"

# The same demo database printed by both builds; the Windows one through UTF-8 names with accents.
# Windows prints in one process, so the Linux reference does too: a split run leaves the
# document's continuous page count off the pages.
{ build/default/bin/ficha demo --funcionarios 12 --semente 5 -o "$WORK/demo.db" &&
  build/default/bin/ficha --db "$WORK/demo.db" --format json --processos 1 -o "$WORK/linux.jsonl"; } >/dev/null 2>"$WORK/linux.err" ||
  { cat "$WORK/linux.err" >&2; echo "win: FAILED: the Linux build (build/default) did not print the reference" >&2; exit 1; }
cp "$WORK/demo.db" "$WORK/banco de demonstração.db"
timeout 300 wine build/win/bin/ficha.exe --db "$WORK/banco de demonstração.db" -o "$WORK/fichas ção.jsonl" 2>"$WORK/win.err" ||
  { cat "$WORK/win.err" >&2; echo "win: FAILED: ficha.exe did not print" >&2; exit 1; }
grep -q "PDF precisa da versão Linux" "$WORK/win.err" ||
  { cat "$WORK/win.err" >&2; echo "win: FAILED: ficha.exe did not say that PDF needs the Linux build" >&2; exit 1; }
# One line a page: its number and record, and each text with its cut mark, in order.
TEXTS='[.number, .record, [.bands[] | .texts[] | [.text, .cut]]]'
jq -c "$TEXTS" "$WORK/linux.jsonl" >"$WORK/linux.texts"
jq -c "$TEXTS" "$WORK/fichas ção.jsonl" >"$WORK/win.texts"
PAGES=$(wc -l <"$WORK/linux.texts")
if [ "$PAGES" -lt 2 ] || ! cmp -s "$WORK/linux.texts" "$WORK/win.texts"; then
  diff "$WORK/linux.texts" "$WORK/win.texts" | cut -c1-300 | head -20 >&2 || true
  echo "win: FAILED: the Windows page model's texts differ from the Linux build's ($PAGES pages)" >&2
  exit 1
fi
# A pdf request is refused with the same message and leaves no file.
if timeout 120 wine build/win/bin/ficha.exe --db "$WORK/demo.db" --format pdf -o "$WORK/x.pdf" 2>"$WORK/pdf.err" ||
   [ -e "$WORK/x.pdf" ] || ! grep -q "PDF precisa da versão Linux" "$WORK/pdf.err"; then
  cat "$WORK/pdf.err" >&2
  echo "win: FAILED: ficha.exe --format pdf did not refuse with the message" >&2
  exit 1
fi
SAME=different
cmp -s "$WORK/linux.jsonl" "$WORK/fichas ção.jsonl" && SAME=identical
echo "win: print under wine: $PAGES pages, texts equal to the Linux build's (positions $SAME)"
echo "win: stage done in $(elapsed) s"

# The demo generator gives both builds the same database, value for value, for a seed and a month:
# every table's rows, in insertion order, each value quoted in full (reals to 20 digits), compared.
# The month is fixed so that the stage does not change with the clock.
DEMO_ARGS=(demo --funcionarios 300 --semente 7 --ate 2027-01)
build/default/bin/ficha "${DEMO_ARGS[@]}" -o "$WORK/demo-linux.db" 2>"$WORK/demo-linux.err" ||
  { cat "$WORK/demo-linux.err" >&2; echo "win: FAILED: the Linux build did not make the demo to compare" >&2; exit 1; }
timeout 300 wine build/win/bin/ficha.exe "${DEMO_ARGS[@]}" -o "$WORK/demo-win.db" 2>"$WORK/demo-win.err" ||
  { cat "$WORK/demo-win.err" >&2; echo "win: FAILED: ficha.exe did not make the demo" >&2; exit 1; }
dump_rows() {
  local T
  for T in $(sqlite3 "$1" "select name from sqlite_master where type = 'table' order by name"); do
    echo "# $T"
    sqlite3 -cmd ".mode quote" "$1" "select * from \"$T\" order by rowid"
  done
}
dump_rows "$WORK/demo-linux.db" >"$WORK/demo-linux.rows"
dump_rows "$WORK/demo-win.db" >"$WORK/demo-win.rows"
ROWS=$(grep -vc '^# ' "$WORK/demo-linux.rows" || true)
if [ "$ROWS" -lt 1000 ] || ! cmp -s "$WORK/demo-linux.rows" "$WORK/demo-win.rows"; then
  diff "$WORK/demo-linux.rows" "$WORK/demo-win.rows" | cut -c1-300 | head -20 >&2 || true
  DIFFERENT=$(diff "$WORK/demo-linux.rows" "$WORK/demo-win.rows" | grep -c '^<' || true)
  echo "win: FAILED: the Windows build's demo differs from the Linux build's in $DIFFERENT of $ROWS rows" >&2
  exit 1
fi
echo "win: demo of both builds (${DEMO_ARGS[*]:1}): the same $ROWS rows, value for value"
