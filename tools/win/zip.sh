#!/usr/bin/env bash
# The Windows zip as a user gets it: packed from build/win (cpack), unpacked into a fresh folder and
# run in a fresh wine prefix, where nothing of the build is on any path: the demo created and
# printed to the page model, then a plug-in built against the zip alone (its headers, import
# library and CMake package) and printed with. Run by tools/stages.d/40-win.sh once wine works.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
fail() { echo "win: FAILED: zip: $*" >&2; exit 1; }
(cd build/win && cpack -G ZIP >/dev/null) || fail "cpack -G ZIP"
ZIP=$(ls -t build/win/ficha-*-win32.zip | head -1)
W=$(mktemp -d)
export WINEPREFIX="$W/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# This prefix's own server only, never the build's.
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$W"' EXIT
(cd "$W" && unzip -q "$ROOT/$ZIP")
B=$(ls -d "$W"/ficha-*-win32)/bin
for f in ficha.exe libnhost.dll nfpaORFichaRegPaisagem.dll libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll; do
  [ -e "$B/$f" ] || fail "$f missing from $(basename "$ZIP")"
  ! i686-w64-mingw32-objdump -h "$B/$f" | grep -q '\.debug_info' || fail "$f is not stripped"
done
timeout 180 wineboot -i >/dev/null 2>&1 || fail "a fresh wine prefix did not start"
cd "$W"
timeout 300 wine "$B/ficha.exe" demo --funcionarios 4 --semente 3 -o demo.db >/dev/null 2>err.txt &&
  timeout 300 wine "$B/ficha.exe" --db demo.db -o fichas.jsonl >/dev/null 2>>err.txt ||
  { cat err.txt >&2; fail "ficha.exe from the zip did not print the demo"; }
PAGES=$(wc -l <fichas.jsonl)
[ "$PAGES" -ge 4 ] || fail "$PAGES pages for 4 employees"

# A plug-in author's build from the zip alone: its toolchain file and its CMake package.
cmake -S "$ROOT/tests/install/plugin-exemplo" -B exemplo -G Ninja -DCMAKE_TOOLCHAIN_FILE="$(dirname "$B")/lib/cmake/nhost/toolchain-mingw-i686.cmake" \
  -Dnhost_DIR="$(dirname "$B")/lib/cmake/nhost" -DCMAKE_BUILD_TYPE=Release >cmake.txt 2>&1 &&
  cmake --build exemplo >>cmake.txt 2>&1 || { tail -20 cmake.txt >&2; fail "a plug-in does not build against the zip"; }
timeout 300 wine "$B/ficha.exe" --db demo.db --plugin "$W/exemplo/exemplo.dll" --trace rastro.jsonl -o e.jsonl >/dev/null 2>err.txt ||
  { cat err.txt >&2; fail "ficha.exe did not print with the plug-in built against the zip"; }
[ "$(grep -c '"ev":"section","n":8' rastro.jsonl)" -eq 4 ] || fail "the zip's plug-in did not print a section per employee"
echo "win: $(basename "$ZIP") ($(du -k "$ROOT/$ZIP" | cut -f1) KB) in a fresh prefix: demo printed ($PAGES pages), a plug-in built against it printed"
