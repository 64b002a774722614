#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (offscreen platform).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependencias.sh
scripts/compilar.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
