#!/usr/bin/env bash
# Installs the Debian 12 packages that the build and the tests need, when missing.
set -euo pipefail
PAQUETES=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev
  libsqlcipher-dev libsodium-dev libzip-dev libshp-dev libxlsxwriter-dev libpugixml-dev
  xvfb xauth poppler-utils
)
faltan=()
for p in "${PAQUETES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltan+=("$p")
done
if [ ${#faltan[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${faltan[@]}"
fi
