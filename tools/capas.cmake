# capas.cmake — the layering rules that the include paths alone cannot hold.
# Run by every build and by ctest:  cmake -DSRC=<source>/src -P tools/capas.cmake
#
# - A header is reached only through the published name of a layer the
#   library links, so the linker's list is the truth: no include path has a
#   ".." component anywhere ("../core/x.h", "./../x.h", "core/../x.h") and
#   none is absolute.
# - The platform (src/platform/) includes no header of Qt Widgets or Qt Print
#   Support, by whatever path: those are reachable through Qt's common include
#   folder even though the platform does not link them. (Their symbols are
#   held by the kelto_sin_widgets program, which links the whole platform
#   without them.)
# - The check reads the lines as the compiler does: lines continued with a
#   backslash are joined, "%:" stands for "#", and every file under src/ is
#   read, whatever its extension. So that nothing it cannot read gets past,
#   an include must name its file literally on its own line ("..." or <...>,
#   nothing after it but a // comment): an include by a macro, one with a
#   comment inside, #include_next and #import are refused.
if(NOT SRC)
  message(FATAL_ERROR "capas.cmake: pass -DSRC=<source folder>/src")
endif()
get_filename_component(SRC ${SRC} ABSOLUTE)

set(faltas "")

# A line that opens with a directive, with or without comments around its
# "#" (the end of a comment that started on an earlier line included).
set(directiva "^(.*\\*/)?[ \t]*(#|%:)([ \t]|/\\*.*\\*/)*(include|import)")
set(literal "^[ \t]*(#|%:)[ \t]*include[ \t]*(\"[^\"]*\"|<[^>]*>)[ \t]*(//.*)?$")

file(GLOB_RECURSE fuentes LIST_DIRECTORIES false ${SRC}/*)
foreach(f ${fuentes})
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

if(faltas)
  list(JOIN faltas "\n" texto)
  string(REPLACE "\\;" ";" texto "${texto}")
  message(FATAL_ERROR "Layering broken:\n${texto}")
endif()
