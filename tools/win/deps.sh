#!/usr/bin/env bash
# What the Windows stage needs, installed when missing (idempotent):
#   build: Debian's mingw-w64 i686 compilers (posix threads), and for the SQLite amalgamation the
#          deb-src entries of Debian's archive, dpkg-dev and tclsh; jq compares the page models and
#          the sqlite3 shell the demo databases;
#   run:   wine with wine32 (the i386 architecture added).
# Exit 0: all there; 1: the build tools cannot be had; 3: the build tools are there, wine is not
# (the reason is on standard error).
set -uo pipefail
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
APT=($SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -qq)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
updated=0
update() { [ $updated -eq 1 ] || { "${APT[@]}" update && updated=1; }; }

BUILD=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 dpkg-dev tcl jq sqlite3 libgtest-dev nlohmann-json3-dev libcli11-dev)
missing=()
for p in "${BUILD[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  echo "win: instalando ${missing[*]}" >&2
  update && "${APT[@]}" install -y "${missing[@]}" >/dev/null || { echo "win: cannot install ${missing[*]}" >&2; exit 1; }
fi
if ! apt-cache showsrc sqlite3 2>/dev/null | grep -q '^Package: sqlite3'; then
  # Source entries for the archive the binary packages come from, so apt-get source finds sqlite3.
  $SUDO tee /etc/apt/sources.list.d/ficha-deb-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  updated=0
  update || { echo "win: apt-get update failed after adding the deb-src entries" >&2; exit 1; }
  apt-cache showsrc sqlite3 2>/dev/null | grep -q '^Package: sqlite3' || { echo "win: no source package sqlite3" >&2; exit 1; }
fi

if ! installed wine || ! installed wine32:i386; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386 || { echo "win: cannot add the i386 architecture" >&2; exit 3; }
    updated=0
  fi
  echo "win: instalando wine wine32:i386" >&2
  # apt's chatter is shown only when the install fails, as the reason.
  log=$(mktemp)
  { update && "${APT[@]}" install -y wine wine32:i386 >/dev/null; } 2>"$log" ||
    { cat "$log" >&2; rm -f "$log"; echo "win: wine and wine32 cannot be installed here" >&2; exit 3; }
  rm -f "$log"
fi
command -v wine >/dev/null || { echo "win: wine is installed but not on PATH" >&2; exit 3; }
exit 0
