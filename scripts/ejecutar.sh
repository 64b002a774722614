#!/usr/bin/env bash
# Starts the program. Builds only the program (the tests are probar.sh's), with
# Ninja, into build-programa/; on a built tree with nothing changed Ninja finds
# no work and the program starts at once.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "VacunaKelto es un programa de escritorio: ejecútelo dentro de una sesión gráfica" \
       "(no hay DISPLAY ni WAYLAND_DISPLAY)." >&2
  exit 1
fi
CARPETA=build-programa
# The packages are looked at again only when the list or the installed
# packages changed since the last look.
SELLO="$CARPETA/.dependencias"
if [ ! "$SELLO" -nt scripts/dependencias.sh ] || [ ! "$SELLO" -nt /var/lib/dpkg/status ]; then
  scripts/dependencias.sh
  mkdir -p "$CARPETA"
  touch "$SELLO"
fi
# CMake runs once; later, Ninja re-runs it by itself when a CMakeLists.txt or
# the list of sources changes. CMAKE_ARGS (e.g. -DKELTO_SETTINGS=...) configure again.
CONSTRUIDO="$CARPETA/.construido"
if [ ! -x "$CARPETA/vacunakelto" ]; then
  echo "Primera compilación del programa: tarda varios minutos (unos 5 en una máquina libre," \
       "hasta 20 en una ocupada) y solo muestra líneas del compilador. Espere hasta que diga que el programa se inicia."
fi
if [ ! -f "$CARPETA/build.ninja" ] || [ -n "${CMAKE_ARGS:-}" ]; then
  cmake -S . -B "$CARPETA" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-} >/dev/null
  rm -f "$CONSTRUIDO"
fi
# Ninja is asked only when a file of the tree (or a folder, for files added or
# removed) is newer than the last build that Ninja finished.
cambiado=yes
if [ -f "$CONSTRUIDO" ] && [ -x "$CARPETA/vacunakelto" ]; then
  cambiado=$(find . \( -path ./.git -o -path './build*' \) -prune -o -newer "$CONSTRUIDO" -print -quit)
fi
if [ -n "$cambiado" ]; then
  touch "$CONSTRUIDO.nuevo"
  ninja -C "$CARPETA" vacunakelto
  mv "$CONSTRUIDO.nuevo" "$CONSTRUIDO"
  echo "Compilación terminada: el programa se inicia ahora."
fi
exec "$CARPETA/vacunakelto"
