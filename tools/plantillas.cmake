# The delivered Excel templates (Libro1 and the management reports'), written
# into the assets folder by a small tool of ours at build time.
add_executable(crea_plantillas ${CMAKE_SOURCE_DIR}/tools/crea_plantillas.cpp)
target_include_directories(crea_plantillas PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(crea_plantillas PRIVATE PkgConfig::XLSXWRITER)
set(KELTO_TEMPLATES
  Libro1.xlsx
  Plantilla_sexo_GEDAD_LUGAR.xlsx Plantilla_sexo_GEDAD_PROC.xlsx
  Plantilla_COMORBI_SEXO_GEDAD_LUGAR.xlsx Plantilla_COMORBI_SEXO_GEDAD_PROCE.xlsx
  Plantilla_INDI_SEXO_GEDAD_LUGAR.xlsx Plantilla_INDI_SEXO_GEDAD_PROCE.xlsx
  plantilla_gestantes_lugar.xlsx plantilla_gestantes_proceden.xlsx
  plantilla_trabajadores_lugar.xlsx plantilla_trabajadores_procenden.xlsx)
list(TRANSFORM KELTO_TEMPLATES PREPEND ${ASSETS_DIR}/ OUTPUT_VARIABLE KELTO_TEMPLATE_FILES)
add_custom_command(OUTPUT ${KELTO_TEMPLATE_FILES}
  COMMAND crea_plantillas ${ASSETS_DIR}
  DEPENDS crea_plantillas
  COMMENT "Building the Excel templates")
add_custom_target(plantillas ALL DEPENDS ${KELTO_TEMPLATE_FILES})
add_dependencies(assets plantillas)
