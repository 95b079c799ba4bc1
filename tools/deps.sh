#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the PDF need; does nothing when all are there.
# Each tools/deps.d/*.list holds one package a line (# starts a comment), one file per concern;
# tools/deps.d/*.sh run after the packages, for what apt-get alone cannot do (each must be idempotent).
set -euo pipefail
DIR="$(cd "$(dirname "$0")" && pwd)/deps.d"
mapfile -t PKGS < <(cat "$DIR"/*.list | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Instalando pacotes: ${missing[*]}" >&2
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
for hook in "$DIR"/*.sh; do
  [ -e "$hook" ] || continue
  SUDO="$SUDO" bash "$hook"
done
