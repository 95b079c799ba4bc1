#!/usr/bin/env bash
# The Debian packages as Debian builds them: dpkg-buildpackage on a copy of the sources (the tests
# off), lintian with no error allowed (its warnings are shown), the packages' dependencies resolved
# by apt, their contents unpacked into a throwaway root and the demo printed with what they hold;
# a plug-in built against libnhost-dev's headers and CMake package there.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
fail() { echo "deb: FALHOU: $*" >&2; exit 1; }
for tool in dpkg-buildpackage dh lintian; do
  command -v "$tool" >/dev/null || { echo "deb: NOT RUN: $tool missing (tools/deps.d/install.list installs it)" >&2; exit 0; }
done

VERSION=$(sed -n 's/^project(ficha_registro VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
CHANGELOG=$(dpkg-parsechangelog -l "$ROOT/debian/changelog" -S Version)
[ "$VERSION" = "$CHANGELOG" ] || fail "debian/changelog diz $CHANGELOG e o projeto $VERSION: acrescente uma entrada (dch -v $VERSION)"

# The package is built where its .deb files may land beside it: a copy of the tracked sources.
mkdir "$TMP/src"
if git -C "$ROOT" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$ROOT" && git ls-files -co --exclude-standard | grep -v '^build/' | tar -cf - -T -) | tar -xf - -C "$TMP/src"
else
  tar -C "$ROOT" --exclude=./build -cf - . | tar -xf - -C "$TMP/src"
fi
(cd "$TMP/src" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -b -us -uc >"$TMP/build.log" 2>&1) ||
  { tail -40 "$TMP/build.log" >&2; fail "dpkg-buildpackage"; }
for p in libnhost1 libnhost-dev ficha libnhost1-dbgsym ficha-dbgsym; do
  [ -e "$TMP/${p}_${VERSION}_$(dpkg --print-architecture).deb" ] || fail "o pacote $p não foi gerado"
done

lintian --fail-on error "$TMP"/*.changes >"$TMP/lintian.txt" 2>&1 ||
  { cat "$TMP/lintian.txt" >&2; fail "lintian aponta erros"; }
grep '^W:' "$TMP/lintian.txt" >&2 || true

cd "$TMP"
# The library package triggers ldconfig and says which package gives its SONAME; the binaries are
# stripped, their debug information in the -dbgsym packages.
dpkg-deb --ctrl-tarfile libnhost1_*.deb | tar -xO ./triggers | grep -qx 'activate-noawait ldconfig' || fail "libnhost1 sem gatilho do ldconfig"
dpkg-deb --ctrl-tarfile libnhost1_*.deb | tar -xO ./shlibs | grep -q '^libnhost 1 libnhost1' || fail "libnhost1 sem shlibs"
dpkg-deb -f ficha_*.deb Depends | grep -q 'fonts-dejavu-extra' || fail "ficha não depende de fonts-dejavu-extra"
dpkg-deb -f libnhost-dev_*.deb Depends | grep -q 'nlohmann-json3-dev' || fail "libnhost-dev não depende de nlohmann-json3-dev"
apt-get -s install ./libnhost1_*.deb ./libnhost-dev_*.deb ./ficha_*.deb >"$TMP/apt.txt" 2>&1 ||
  { cat "$TMP/apt.txt" >&2; fail "apt-get não resolve as dependências dos pacotes"; }
for d in libnhost1 libnhost-dev ficha; do dpkg-deb -x ${d}_*.deb "$TMP/raiz"; done
R="$TMP/raiz"
MA=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
[ -e "$R/usr/lib/$MA/libnhost.so.1" ] && [ -e "$R/usr/lib/$MA/ficha/nfpaORFichaRegPaisagem.so" ] || fail "bibliotecas fora da pasta multiarch"
for f in "$R/usr/bin/ficha" "$R/usr/lib/$MA/libnhost.so.1" "$R/usr/lib/$MA/ficha/nfpaORFichaRegPaisagem.so"; do
  ! readelf -S "$f" | grep -q '\.debug_info' || fail "$f não foi despojado"
  ! readelf -d "$f" | grep -q 'R\(UN\)\?PATH' || fail "$f tem RUNPATH em /usr"
done
[ -e "$R/usr/share/man/man1/ficha.1.gz" ] && [ -e "$R/usr/share/bash-completion/completions/ficha" ] || fail "sem página de manual ou completação"
zcat "$R/usr/share/man/man1/ficha.1.gz" | grep -q -- '\\-\\-processos' || fail "a página de manual não lista as opções"

# What the packages installed, run: the demo printed, then a plug-in built against libnhost-dev.
export LD_LIBRARY_PATH="$R/usr/lib/$MA"
HOME="$TMP/home" "$R/usr/bin/ficha" demo --funcionarios 5 --semente 2 -o "$TMP/demo.db" 2>"$TMP/err" &&
  HOME="$TMP/home" "$R/usr/bin/ficha" --db "$TMP/demo.db" -o "$TMP/fichas.pdf" 2>"$TMP/err" ||
  { cat "$TMP/err" >&2; fail "o programa dos pacotes não imprimiu o banco de demonstração"; }
PAGES=$(pdfinfo "$TMP/fichas.pdf" | awk '/^Pages:/{print $2}')
[ "$PAGES" -ge 5 ] || fail "o PDF dos pacotes tem $PAGES páginas para 5 funcionários"
cmake -S "$ROOT/tests/install/plugin-exemplo" -B "$TMP/exemplo" -G Ninja -DCMAKE_PREFIX_PATH="$R/usr" >/dev/null &&
  cmake --build "$TMP/exemplo" >/dev/null || fail "o plug-in de exemplo não compila contra libnhost-dev"
HOME="$TMP/home" "$R/usr/bin/ficha" --db "$TMP/demo.db" --plugin "$TMP/exemplo/exemplo.so" -o "$TMP/e.pdf" 2>"$TMP/err" ||
  { cat "$TMP/err" >&2; fail "o plug-in de exemplo não imprimiu com o programa dos pacotes"; }
PKG_CONFIG_PATH="$R/usr/lib/$MA/pkgconfig" pkg-config --cflags nhost >/dev/null || fail "pkg-config --cflags nhost"
WARNINGS=$(grep -c '^W:' "$TMP/lintian.txt" || true)
echo "deb: $(ls ./*.deb | wc -l) pacotes $VERSION, lintian sem erros ($WARNINGS avisos), demo impresso com o que instalam ($PAGES páginas): ok"
