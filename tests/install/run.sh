#!/usr/bin/env bash
# Installs build/default into a throwaway prefix, checks that only the headers a plug-in reaches are
# there and that each compiles alone, builds the example plug-in and the README's minimal one out
# of tree against the installed package (find_package and pkg-config), prints with the installed
# ficha (its own plug-in, the example by path and by name), and moves the prefix to check nothing
# points back. The Debian packages are tests/install/deb.sh's.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$ROOT/build/default"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
fail() { echo "install: FALHOU: $*" >&2; exit 1; }

cmake --install "$BUILD" --prefix "$TMP/prefix" >/dev/null
P="$TMP/prefix"
LIBDIR="$(find "$P" -name libnhost.so -printf '%h\n' | head -1)"
LIBDIR="${LIBDIR#"$P"/}"
[ -n "$LIBDIR" ] || fail "libnhost.so não foi instalada"
for f in "include/nhost/report/BaseDll.h" "$LIBDIR/cmake/nhost/nhostConfig.cmake" "$LIBDIR/cmake/nhost/nhostConfigVersion.cmake" \
         "$LIBDIR/pkgconfig/nhost.pc" "share/ficha/reports/FichaRegPaisagem.report.json" "share/ficha/db/schema.sql" "bin/ficha"; do
  [ -e "$P/$f" ] || fail "falta $f na instalação"
done
readelf -d "$P/bin/ficha" | grep -q 'RUNPATH.*\[\$ORIGIN/' || fail "ficha sem RUNPATH relativo"
if readelf -d "$P/bin/ficha" "$P/$LIBDIR/libnhost.so" | grep -q "$ROOT"; then fail "um binário instalado aponta para a árvore de compilação"; fi
readelf -d "$P/$LIBDIR/libnhost.so" | grep -q 'SONAME.*libnhost\.so\.[0-9]' || fail "libnhost sem SONAME versionado"

# The headers are the public ones, no other, and each stands alone: an installed header that
# included a private one would fail here.
for h in report/PageEngine.h dados/SQLDataSet.h dados/SQLCursor.h rtl/Platform.h pdf/PdfWriter.h trace/Trace.h; do
  [ ! -e "$P/include/nhost/$h" ] || fail "cabeçalho interno instalado: $h"
done
for h in $(cd "$P/include" && find nhost -name '*.h' | sort); do
  echo "#include <$h>" | g++ -std=c++20 -fsyntax-only -x c++ -I "$P/include" - 2>"$TMP/h.err" ||
    { cat "$TMP/h.err" >&2; fail "o cabeçalho instalado $h não compila sozinho"; }
done

# The bash completion offers what the installed program's help lists: options, subcommands, and
# the options of the subcommand already typed.
completa() {  # words...
  # shellcheck disable=SC1091
  (source "$P/share/bash-completion/completions/ficha" && COMP_WORDS=("$P/bin/ficha" "$@") && COMP_CWORD=$# && _ficha &&
    printf '%s\n' "${COMPREPLY[@]}")
}
[ "$(completa --proc)" = "--processos" ] || fail "a completação não oferece --processos"
[ "$(completa se)" = "servidor" ] || fail "a completação não oferece o subcomando servidor"
completa demo --func | grep -qx -- "--funcionarios" || fail "a completação não oferece as opções de ficha demo"
[ "$(completa --format j)" = "json" ] || fail "a completação não oferece os formatos"

# The example plug-in, once through the CMake package and once through pkg-config.
cmake -S "$ROOT/tests/install/plugin-exemplo" -B "$TMP/exemplo" -G Ninja -DCMAKE_PREFIX_PATH="$P" >/dev/null
cmake --build "$TMP/exemplo" >/dev/null
PKG_CONFIG_PATH="$P/$LIBDIR/pkgconfig" pkg-config --exists nhost || fail "pkg-config não encontra nhost"
# shellcheck disable=SC2046
g++ -std=c++20 -shared -fPIC -fvisibility=hidden -o "$TMP/exemplo-pc.so" "$ROOT/tests/install/plugin-exemplo/example.cpp" \
    $(PKG_CONFIG_PATH="$P/$LIBDIR/pkgconfig" pkg-config --cflags --libs nhost) -Wl,-rpath,"$P/$LIBDIR"
nm -D --defined-only "$TMP/exemplo/exemplo.so" | awk '{print $3}' | sort | tr '\n' ' ' | grep -qx 'ClassDll Imprimir ' \
  || fail "o plug-in de exemplo exporta mais que Imprimir e ClassDll"

# Prints a demo with the installed program: its own plug-in and data, then the example plug-in.
imprime() {  # prefix
  local pre="$1"
  HOME="$TMP/home" "$pre/bin/ficha" demo --funcionarios 4 -o "$TMP/d-$$.db" 2>/dev/null || fail "ficha demo falhou em $pre"
  HOME="$TMP/home" "$pre/bin/ficha" --db "$TMP/d-$$.db" -o "$TMP/ficha.pdf" 2>/dev/null || fail "a impressão com o plug-in instalado falhou em $pre"
  qpdf --check "$TMP/ficha.pdf" >/dev/null || fail "PDF inválido"
  rm -f "$TMP/d-$$.db"
}
imprime "$P"
HOME="$TMP/home" "$P/bin/ficha" demo --funcionarios 3 -o "$TMP/d.db" 2>/dev/null
for so in "$TMP/exemplo/exemplo.so" "$TMP/exemplo-pc.so"; do
  HOME="$TMP/home" "$P/bin/ficha" --db "$TMP/d.db" --plugin "$so" --trace "$TMP/t.jsonl" -o "$TMP/e.pdf" 2>/dev/null \
    || fail "a impressão com $so falhou"
  [ "$(grep -c '"ev":"section","n":8' "$TMP/t.jsonl")" -eq 3 ] || fail "$so não imprimiu uma seção por funcionário"
  [ "$(pdfinfo "$TMP/e.pdf" | awk '/^Pages:/{print $2}')" -eq 3 ] || fail "$so: páginas erradas"
done
HOME="$TMP/home" "$P/bin/ficha" --plugin "$TMP/exemplo/exemplo.so" --version | grep -q "exemplo 1.0" || fail "--version com o plug-in de exemplo"

# The README's minimal plug-in, as printed there, built against the package and found by its bare
# name once it sits in the program's plug-in folder.
sed -n '/<!-- minimal-plugin -->/,/^```$/p' "$ROOT/README.md" | sed '1,2d;$d' >"$TMP/meu_plugin.cpp"
grep -q 'CSLShowProgress' "$TMP/meu_plugin.cpp" || fail "o plug-in mínimo do README não foi encontrado"
# shellcheck disable=SC2046
g++ -std=c++20 -shared -fPIC -fvisibility=hidden -o "$P/$LIBDIR/ficha/meu_plugin.so" "$TMP/meu_plugin.cpp" \
    $(PKG_CONFIG_PATH="$P/$LIBDIR/pkgconfig" pkg-config --cflags --libs nhost) -Wl,-rpath,"$P/$LIBDIR" ||
  fail "o plug-in mínimo do README não compila"
(cd "$TMP" && HOME="$TMP/home" "$P/bin/ficha" --db "$TMP/d.db" --plugin meu_plugin --trace "$TMP/m.jsonl" -o "$TMP/m.pdf") 2>"$TMP/m.err" ||
  { cat "$TMP/m.err" >&2; fail "--plugin meu_plugin (pela pasta de plug-ins) não imprimiu"; }
[ "$(grep -c '"ev":"section","n":8' "$TMP/m.jsonl")" -eq 3 ] || fail "o plug-in mínimo não imprimiu uma seção por funcionário"
rm "$P/$LIBDIR/ficha/meu_plugin.so"

# Nothing points back at the prefix it was installed into.
mv "$P" "$TMP/movido"
imprime "$TMP/movido"

echo "install: instalação, cabeçalhos públicos, plug-ins de exemplo e do README (CMake, pkg-config, --plugin NOME) e programa relocável: ok"
