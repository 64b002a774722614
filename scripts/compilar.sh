#!/usr/bin/env bash
# Configures and builds into build/ (pass -DKELTO_SETTINGS=... through CMAKE_ARGS).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-} >/dev/null
cmake --build build -j"$(nproc)"
