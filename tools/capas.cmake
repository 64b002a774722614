# capas.cmake — the layering rules that the include paths alone cannot hold.
# Run by every build and by ctest:  cmake -DSRC=<source>/src -P tools/capas.cmake
#
# - No source under src/ includes by a relative path that climbs out of its
#   folder ("../core/x.h"): a header is reached only through the published
#   name of a layer the library links, so the linker's list is the truth.
# - The platform (src/platform/) includes no header of Qt Widgets or Qt Print
#   Support: those are reachable through Qt's common include folder even
#   though the platform does not link them. (Their symbols are held by the
#   kelto_sin_widgets program, which links the whole platform without them.)
if(NOT SRC)
  message(FATAL_ERROR "capas.cmake: pass -DSRC=<source folder>/src")
endif()
get_filename_component(SRC ${SRC} ABSOLUTE)

set(faltas "")

# Every line of the files that matches the pattern is a fault, with its reason.
function(busca patron razon)
  foreach(f ${ARGN})
    file(STRINGS ${f} lineas REGEX "${patron}")
    file(RELATIVE_PATH r ${SRC} ${f})
    foreach(l ${lineas})
      string(STRIP "${l}" l)
      list(APPEND faltas "src/${r}: ${razon}: ${l}")
    endforeach()
  endforeach()
  set(faltas ${faltas} PARENT_SCOPE)
endfunction()

set(include "^[ \t]*#[ \t]*include[ \t]*[\"<][ \t]*")
file(GLOB_RECURSE fuentes ${SRC}/*.cpp ${SRC}/*.h)
busca("${include}\\.\\./" "relative include climbing out of its folder" ${fuentes})
file(GLOB plataforma ${SRC}/platform/*.cpp ${SRC}/platform/*.h)
busca("${include}Qt(Widgets|PrintSupport)[/>\"]" "the platform includes a widget header" ${plataforma})

if(faltas)
  list(JOIN faltas "\n" texto)
  message(FATAL_ERROR "Layering broken:\n${texto}")
endif()
