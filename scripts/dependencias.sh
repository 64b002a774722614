#!/usr/bin/env bash
# Installs the Debian 12 packages that the build and the tests need, when missing.
# p7zip-full and python3-dbfread are the outside checks of our archives and dBase files;
# zip packs catalog archives with the traditional encryption of the outside producer,
# and the packages that older senders make. sqlcipher (the engine's shell) is the
# benchmarks' reference for exporting rows as CSV.
set -euo pipefail
PAQUETES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libsqlcipher-dev libsodium-dev libzip-dev libshp-dev libxlsxwriter-dev libpugixml-dev
  qt6-translations-l10n fonts-liberation fonts-dejavu-core
  xvfb xauth poppler-utils
  p7zip-full python3-dbfread python3-openpyxl zip sqlcipher
)
# One query for all of them: this runs before every start of the program.
instalados=$(dpkg-query -W -f='${Package} ${Status}\n' "${PAQUETES[@]}" 2>/dev/null |
             awk '$NF == "installed" { print $1 }' || true)
faltan=()
for p in "${PAQUETES[@]}"; do
  grep -qxF "$p" <<<"$instalados" || faltan+=("$p")
done
if [ ${#faltan[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${faltan[@]}"
fi
