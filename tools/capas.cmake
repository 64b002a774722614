# capas.cmake — the layer check, run by the build and by ctest:
#   cmake -DSRC=<source>/src -P tools/capas.cmake     (links, text; before every build)
#   cmake -DSRC=<source>/src -DREGISTROS=<build>/capas/registros.cmake -P tools/capas.cmake
#                                                  (links, records; after a build
#                                                   that made a layer's library again,
#                                                   or when the table or the check changed)
#
# The table of what each layer may use is in src/README.md (tools/
# capas_tabla.cmake reads it; the configure checks each layer's link list
# against it). This script checks what the compiler read:
#
# - With REGISTROS (written by the configure, read after the layers are
#   built), every header that the compiler opened for an object of a layer, as
#   the build recorded it (Ninja's dependency log, read with "ninja -t deps";
#   with Makefiles, the compiler's depfile beside each object), must be a file
#   of the layer's own folder or of a layer it may use, a file that the
#   layer's own code generation wrote, a header of a Qt module it may use, of
#   another library it may use, or of the system. Each path is resolved
#   through its links first, so a header is judged by where it is. An object
#   without a record fails: the check judges only what it has read.
# - No file or folder under src/ is a symbolic link: a link makes one folder's
#   header reachable under another folder's name.
# - The text of the include lines is read too, for a message that names the
#   line before anything is compiled: no include path has a ".." component
#   and none is absolute, and the platform (src/platform/) includes no header
#   of Qt Widgets or Qt Print Support by any path. Lines continued with a
#   backslash are joined, "%:" stands for "#", and every file under src/ is
#   read, whatever its extension; an include must name its file literally on
#   its own line ("..." or <...>, nothing after it but a // comment): an
#   include by a macro, one with a comment inside, #include_next and #import
#   are refused. What this reading misses, the build's records catch.
cmake_minimum_required(VERSION 3.25)
if(NOT SRC)
  message(FATAL_ERROR "capas.cmake: pass -DSRC=<source folder>/src")
endif()
get_filename_component(SRC ${SRC} ABSOLUTE)

set(faltas "")

# No links under src/ (a link to a folder is listed, not followed).
file(GLOB_RECURSE entradas LIST_DIRECTORIES true ${SRC}/*)
foreach(f ${entradas})
  if(IS_SYMLINK ${f})
    file(RELATIVE_PATH r ${SRC} ${f})
    file(READ_SYMLINK ${f} destino)
    list(APPEND faltas "src/${r}: a symbolic link (to ${destino})")
  endif()
endforeach()

# A line that opens with a directive, with or without comments around its
# "#" (the end of a comment that started on an earlier line included).
set(directiva "^(.*\\*/)?[ \t]*(#|%:)([ \t]|/\\*.*\\*/)*(include|import)")
set(literal "^[ \t]*(#|%:)[ \t]*include[ \t]*(\"[^\"]*\"|<[^>]*>)[ \t]*(//.*)?$")

# (Read once a build, before it compiles: the records' run leaves it out.)
set(fuentes "")
if(NOT REGISTROS)
  file(GLOB_RECURSE fuentes LIST_DIRECTORIES false ${SRC}/*)
endif()
foreach(f ${fuentes})
  if(IS_SYMLINK ${f})
    continue()   # refused above
  endif()
  file(RELATIVE_PATH r ${SRC} ${f})
  file(READ ${f} texto)
  # Characters that CMake's lists would take for their own are kept aside.
  string(REPLACE ";" "<:pc:>" texto "${texto}")
  string(REPLACE "[" "<:ca:>" texto "${texto}")
  string(REPLACE "]" "<:cc:>" texto "${texto}")
  string(REPLACE "\r" "" texto "${texto}")
  string(REPLACE "\\\n" "" texto "${texto}")
  string(REGEX MATCHALL "[^\n]*(#|%:)[^\n]*" lineas "${texto}")
  foreach(l IN LISTS lineas)
    if(NOT l MATCHES "${directiva}")
      continue()
    endif()
    set(razon "")
    if(l MATCHES "^[ \t]*(#|%:)[ \t]*include_next")
      set(razon "#include_next")
    elseif(l MATCHES "^[ \t]*(#|%:)[ \t]*import")
      set(razon "#import")
    elseif(NOT l MATCHES "${literal}")
      set(razon "an include that does not name its file literally on its own line")
    else()
      string(REGEX REPLACE "${literal}" "\\2" ruta "${l}")
      string(REGEX REPLACE "^.(.*).$" "\\1" ruta "${ruta}")
      string(TOLOWER "${ruta}" minusculas)
      if(ruta MATCHES "(^|[/\\\\])[ \t]*\\.\\.[ \t]*([/\\\\]|$)")
        set(razon "an include path with a \"..\" component")
      elseif(ruta MATCHES "^[ \t]*([/\\\\]|[A-Za-z]:)")
        set(razon "an absolute include path")
      elseif(r MATCHES "^platform/" AND minusculas MATCHES "qt(widgets|printsupport)")
        set(razon "the platform includes a widget header")
      endif()
    endif()
    if(razon)
      string(STRIP "${l}" l)
      string(REPLACE "<:pc:>" "\\;" l "${l}")
      string(REPLACE "<:ca:>" "[" l "${l}")
      string(REPLACE "<:cc:>" "]" l "${l}")
      list(APPEND faltas "src/${r}: ${razon}: ${l}")
    endif()
  endforeach()
endforeach()

if(REGISTROS)
  include(${CMAKE_CURRENT_LIST_DIR}/capas_registros.cmake)
endif()

if(faltas)
  list(JOIN faltas "\n" texto)
  string(REPLACE "\\;" ";" texto "${texto}")
  message(FATAL_ERROR "Layering broken:\n${texto}")
endif()
