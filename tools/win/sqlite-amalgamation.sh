#!/usr/bin/env bash
# Makes sqlite3.c and sqlite3.h in DIR from Debian's own sqlite3 source package, for the Windows
# cross-build (Debian ships no SQLite built for mingw). Does nothing when DIR already has them.
# Needs deb-src entries for Debian's archive, tclsh and a native C compiler (tools/win/deps.sh).
set -euo pipefail
OUT=${1:?usage: sqlite-amalgamation.sh DIR}
if [ -s "$OUT/sqlite3.c" ] && [ -s "$OUT/sqlite3.h" ]; then exit 0; fi
mkdir -p "$OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
# The unpacked source tree, not a prebuilt file: the amalgamation is generated from it here.
apt-get source -qq sqlite3 >/dev/null 2>apt.log || { cat apt.log >&2; echo "sqlite-amalgamation: apt-get source sqlite3 failed (deb-src entries missing?)" >&2; exit 1; }
SRC=$(find . -maxdepth 1 -type d -name 'sqlite3-*' | head -n1)
[ -n "$SRC" ] || { echo "sqlite-amalgamation: no source tree unpacked" >&2; exit 1; }
mkdir bld && cd bld
"../$SRC/configure" --disable-tcl --disable-readline >configure.log 2>&1 || { tail -20 configure.log >&2; exit 1; }
make -j"$(nproc)" sqlite3.c >make.log 2>&1 || { tail -20 make.log >&2; exit 1; }
cp sqlite3.c sqlite3.h "$OUT/"
[ -f sqlite3ext.h ] && cp sqlite3ext.h "$OUT/" || true
echo "sqlite-amalgamation: $(grep -m1 '#define SQLITE_VERSION ' "$OUT/sqlite3.h" | awk '{print $3}') in $OUT" >&2
