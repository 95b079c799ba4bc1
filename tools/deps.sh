#!/usr/bin/env bash
# Installs the Debian packages a command needs; does nothing when all are there.
#   tools/deps.sh ficha   what ./ficha.sh needs: building the programs and printing
#   tools/deps.sh test    what ./test.sh needs: all of the above, the tests and their stages (also
#                         with no argument)
#   tools/deps.sh --list ficha|test    prints the packages instead of installing them
# Each tools/deps.d/*.list holds one package a line (# starts a comment), one file per concern; its
# line "# needed by:" names the commands that need it. tools/deps.d/*.sh run after the packages,
# for what apt-get alone cannot do (each must be idempotent, and names its command the same way).
set -euo pipefail
DIR="$(cd "$(dirname "$0")" && pwd)/deps.d"
LIST_ONLY=0
if [ "${1:-}" = "--list" ]; then
  LIST_ONLY=1
  shift
fi
case "${1:-test}" in
  ficha) COMMAND=./ficha.sh ;;
  test) COMMAND=./test.sh ;;
  *) echo "uso: tools/deps.sh [--list] ficha|test" >&2; exit 2 ;;
esac
needed() { grep -m1 '^# needed by:' "$1" | tr -s ' \t' '\n' | grep -qxF "$COMMAND"; }
LISTS=()
for f in "$DIR"/*.list; do needed "$f" && LISTS+=("$f"); done
mapfile -t PKGS < <(cat "${LISTS[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
if [ $LIST_ONLY -eq 1 ]; then
  printf '%s\n' "${PKGS[@]}"
  exit 0
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Instalando pacotes: ${missing[*]}" >&2
  $SUDO apt-get update -qq
  # Printing needs none of what the packages merely recommend (about 30 more, documentation and
  # image codecs among them); the test stages keep them, a browser's fonts for one.
  OPTS=()
  [ "$COMMAND" = ./ficha.sh ] && OPTS=(--no-install-recommends)
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${OPTS[@]}" "${missing[@]}" >/dev/null
fi
for hook in "$DIR"/*.sh; do
  [ -e "$hook" ] || continue
  needed "$hook" || continue
  SUDO="$SUDO" bash "$hook"
done
