# capas_tabla.cmake — the table of the layers, read from src/README.md, where a
# newcomer reads it, so that the build checks what the document says.
#
# kelto_capas_tabla(<README.md>) reads the rows of the table whose first cell
# names a library (`kelto_...`) and sets, in the caller's scope:
#   CAPAS                    the libraries, bottom up as the table lists them
#   CAPA_<lib>_CARPETA       its folder under src/
#   CAPA_<lib>_USA           every library it may use, directly or below them
#   CAPA_<lib>_CARPETAS      its folder and the folders of CAPA_<lib>_USA
#   CAPA_<lib>_QT            the Qt modules it may use: its own and those of
#                            the libraries it uses (Qt is linked publicly)
#   CAPA_<lib>_BIBLIOTECAS   the other libraries it may use (its own only: the
#                            platform links them privately)
#
# kelto_capas_enlaces(<lib>...) checks, at configure time, the link lists of
# the given targets against the table (see below).
#
# kelto_capas_registros(SRC <src> TABLA <README.md> CAPAS <lib>...) adds the
# build's check of the headers that the layers' objects read (see below).

# The headers of each library that a layer may be granted, by their path.
set(CAPAS_CABECERAS_sqlcipher "/sqlcipher/|/sqlite3(ext)?\\.h$")
set(CAPAS_CABECERAS_sodium "/sodium(\\.h$|/)")
set(CAPAS_CABECERAS_zip "/zip(conf)?\\.h$")
set(CAPAS_CABECERAS_xlsxwriter "/xlsxwriter(\\.h$|/)")
set(CAPAS_CABECERAS_pugixml "/pugi(xml|config)\\.hpp$")
set(CAPAS_CABECERAS_shp "/shapefil\\.h$")
set(CAPAS_BIBLIOTECAS_CONOCIDAS sqlcipher sodium zip xlsxwriter pugixml shp)

# One cell of the table as a list: backticks, commas, slashes at the end of a
# folder and a dash for "none" dropped.
function(_capas_celda celda salida)
  string(REPLACE "`" "" celda "${celda}")
  string(REPLACE "," " " celda "${celda}")
  string(STRIP "${celda}" celda)
  string(REGEX MATCHALL "[^ \t]+" palabras "${celda}")
  set(lista "")
  foreach(p IN LISTS palabras)
    string(REGEX REPLACE "/+$" "" p "${p}")
    if(NOT p STREQUAL "" AND NOT p MATCHES "^(-|—|–)$")
      list(APPEND lista ${p})
    endif()
  endforeach()
  set(${salida} "${lista}" PARENT_SCOPE)
endfunction()

macro(kelto_capas_tabla archivo)
  if(NOT EXISTS "${archivo}")
    message(FATAL_ERROR "The table of the layers is missing: ${archivo}")
  endif()
  file(STRINGS "${archivo}" _filas ENCODING UTF-8 REGEX "^\\|[ \t]*`kelto_[a-z_]+`[ \t]*\\|")
  set(CAPAS "")
  foreach(_fila IN LISTS _filas)
    string(REGEX REPLACE "^\\|(.*)\\|[ \t]*$" "\\1" _fila "${_fila}")
    string(REPLACE "|" ";" _celdas "${_fila}")
    list(LENGTH _celdas _n)
    if(NOT _n EQUAL 5)
      message(FATAL_ERROR "${archivo}: a row of the layers' table needs 5 cells: ${_fila}")
    endif()
    list(GET _celdas 0 _c)
    _capas_celda("${_c}" _lib)
    list(GET _celdas 1 _c)
    _capas_celda("${_c}" CAPA_${_lib}_CARPETA)
    list(GET _celdas 2 _c)
    _capas_celda("${_c}" _usa)
    list(GET _celdas 3 _c)
    _capas_celda("${_c}" _qt)
    list(GET _celdas 4 _c)
    _capas_celda("${_c}" CAPA_${_lib}_BIBLIOTECAS)
    list(LENGTH CAPA_${_lib}_CARPETA _n)
    if(NOT _n EQUAL 1)
      message(FATAL_ERROR "${archivo}: the layer ${_lib} needs one folder")
    endif()
    # A layer uses only those listed above it, so the closure is built as the
    # rows come and no arrow can run back up.
    set(CAPA_${_lib}_USA "")
    set(CAPA_${_lib}_QT ${_qt})
    foreach(_u IN LISTS _usa)
      if(NOT _u IN_LIST CAPAS)
        message(FATAL_ERROR "${archivo}: ${_lib} uses ${_u}, which is not a layer listed above it")
      endif()
      list(APPEND CAPA_${_lib}_USA ${_u} ${CAPA_${_u}_USA})
      list(APPEND CAPA_${_lib}_QT ${CAPA_${_u}_QT})
    endforeach()
    foreach(_b IN LISTS CAPA_${_lib}_BIBLIOTECAS)
      if(NOT _b IN_LIST CAPAS_BIBLIOTECAS_CONOCIDAS)
        message(FATAL_ERROR "${archivo}: ${_lib} uses ${_b}; the check knows the headers of: ${CAPAS_BIBLIOTECAS_CONOCIDAS}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES CAPA_${_lib}_USA)
    list(REMOVE_DUPLICATES CAPA_${_lib}_QT)
    set(CAPA_${_lib}_CARPETAS ${CAPA_${_lib}_CARPETA})
    foreach(_u IN LISTS CAPA_${_lib}_USA)
      list(APPEND CAPA_${_lib}_CARPETAS ${CAPA_${_u}_CARPETA})
    endforeach()
    list(APPEND CAPAS ${_lib})
  endforeach()
  if(NOT CAPAS)
    message(FATAL_ERROR "${archivo}: the table of the layers has no rows")
  endif()
endmacro()

# The name of a linked library as the table writes it: Qt6::Widgets is the Qt
# module "Widgets", PkgConfig::LIBZIP and /usr/lib/.../libzip.so are "zip".
function(_capas_biblioteca item salida)
  if(item MATCHES "::")
    string(REGEX REPLACE "^.*::" "" nombre "${item}")
  else()
    get_filename_component(nombre "${item}" NAME)
    string(REGEX REPLACE "^-l" "" nombre "${nombre}")
    string(REGEX REPLACE "\\.(so|a)(\\.[0-9.]+)?$" "" nombre "${nombre}")
  endif()
  string(TOLOWER "${nombre}" nombre)
  string(REGEX REPLACE "^lib" "" nombre "${nombre}")
  set(${salida} "${nombre}" PARENT_SCOPE)
endfunction()

# Every library of the layers links only what the table lets it use: the
# layers under it, the Qt modules of its own and theirs, and its own other
# libraries. What a target links (PRIVATE, PUBLIC and INTERFACE alike) is read
# from the target itself, so a target_link_libraries() anywhere in the tree
# counts. A layer that the table does not list fails too.
function(kelto_capas_enlaces)
  set(faltas "")
  foreach(t IN LISTS ARGN)
    if(NOT t IN_LIST CAPAS)
      list(APPEND faltas "${t}: a library that the layers' table does not list")
      continue()
    endif()
    get_target_property(privados ${t} LINK_LIBRARIES)
    get_target_property(publicos ${t} INTERFACE_LINK_LIBRARIES)
    set(enlaces "")
    foreach(e IN LISTS privados publicos)
      if(e MATCHES "-NOTFOUND$" OR e STREQUAL "")
        continue()
      endif()
      # A static library hands its private links on as $<LINK_ONLY:...>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" e "${e}")
      list(APPEND enlaces "${e}")
    endforeach()
    list(REMOVE_DUPLICATES enlaces)
    foreach(e IN LISTS enlaces)
      if(e MATCHES "\\$<")
        list(APPEND faltas "${t} links ${e}: an expression the check cannot read")
      elseif(e MATCHES "^kelto_")
        if(NOT e IN_LIST CAPA_${t}_USA)
          list(APPEND faltas "${t} links ${e}, a layer it may not use")
        endif()
      elseif(e MATCHES "^Qt[0-9]*::")
        _capas_biblioteca("${e}" m)
        set(permitidos "")
        foreach(q IN LISTS CAPA_${t}_QT)
          string(TOLOWER "${q}" q)
          list(APPEND permitidos ${q})
        endforeach()
        if(NOT m IN_LIST permitidos)
          list(APPEND faltas "${t} links ${e}, a Qt module it may not use")
        endif()
      else()
        _capas_biblioteca("${e}" b)
        if(NOT b IN_LIST CAPA_${t}_BIBLIOTECAS)
          list(APPEND faltas "${t} links ${e}, a library it may not use")
        endif()
      endif()
    endforeach()
  endforeach()
  if(faltas)
    list(JOIN faltas "\n" texto)
    message(FATAL_ERROR "Layering broken (links; the table is in src/README.md):\n${texto}")
  endif()
endfunction()

# The target kelto_capas_registros, part of the default build: once the given
# layers are built, tools/capas.cmake judges the headers that the compiler
# read for their objects, as the build recorded them, against the table.
# What the check reads is written at generate time to <build>/capas/
# registros.cmake: the table, where the build keeps the headers each object
# read (Ninja's dependency log, or the depfile beside each object with Unix
# Makefiles), where Qt's and the compiler's headers are, each layer's objects.
#
# The records change only when an object is compiled again, and a layer's
# library is archived again whenever one of its objects is; so the check runs
# when a library, the table or the check itself is newer than the stamp of
# its last pass (<build>/capas/registros.sello), and a build with nothing to
# compile does not run it. A failing check leaves the stamp as it was, so the
# next build runs it again.
function(kelto_capas_registros)
  cmake_parse_arguments(R "" "SRC;TABLA" "CAPAS" ${ARGN})
  if(CMAKE_GENERATOR STREQUAL "Ninja")
    set(ninja ${CMAKE_MAKE_PROGRAM})
  elseif(CMAKE_GENERATOR STREQUAL "Unix Makefiles")
    set(ninja "")   # the depfile beside each object
  else()
    message(FATAL_ERROR "The layer check reads the records of Ninja or of Unix Makefiles builds, "
      "not of ${CMAKE_GENERATOR}")
  endif()
  set(registros ${CMAKE_BINARY_DIR}/capas/registros.cmake)
  set(contenido "set(CAPAS_TABLA [==[${R_TABLA}]==])
set(CAPAS_BIN [==[${CMAKE_BINARY_DIR}]==])
set(CAPAS_NINJA [==[${ninja}]==])
set(CAPAS_QT [==[${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS}]==])
set(CAPAS_QT_MKSPECS [==[${QT6_INSTALL_PREFIX}/${QT6_INSTALL_ARCHDATA}/mkspecs]==])
set(CAPAS_SISTEMA [==[${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES}]==])
")
  foreach(capa IN LISTS R_CAPAS)
    string(APPEND contenido "set(CAPAS_OBJETOS_${capa} [==[$<TARGET_OBJECTS:${capa}>]==])\n")
  endforeach()
  file(GENERATE OUTPUT ${registros} CONTENT "${contenido}")
  set(herramientas ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(sello ${CMAKE_BINARY_DIR}/capas/registros.sello)
  add_custom_command(OUTPUT ${sello}
    COMMAND ${CMAKE_COMMAND} -DSRC=${R_SRC} -DREGISTROS=${registros} -P ${herramientas}/capas.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${sello}
    DEPENDS ${R_CAPAS} ${R_TABLA} ${registros} ${herramientas}/capas.cmake
            ${herramientas}/capas_registros.cmake ${herramientas}/capas_tabla.cmake
    COMMENT "Checking the headers the layers' objects read" VERBATIM)
  add_custom_target(kelto_capas_registros ALL DEPENDS ${sello})
endfunction()
