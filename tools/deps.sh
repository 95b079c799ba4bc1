#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the PDF need; does nothing when all are there.
set -euo pipefail
PKGS=(g++ cmake ninja-build pkg-config libsqlite3-dev libcairo2-dev libpango1.0-dev
      nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev qpdf poppler-utils fonts-dejavu-core binutils)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Instalando pacotes: ${missing[*]}" >&2
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
