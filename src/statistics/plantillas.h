// plantillas.h — file names of the Excel templates delivered in the data
// folder: the blank workbook of the grid exports and the ten management
// reports' templates. Plain constants, shared by the build tool that writes
// the templates and by the screens that fill them.
#pragma once

namespace plantillas {
inline constexpr const char* kLibro1 = "Libro1.xlsx";
inline constexpr const char* kVacunadosLugar = "Plantilla_sexo_GEDAD_LUGAR.xlsx";
inline constexpr const char* kVacunadosProcedencia = "Plantilla_sexo_GEDAD_PROC.xlsx";
inline constexpr const char* kComorbilidadLugar = "Plantilla_COMORBI_SEXO_GEDAD_LUGAR.xlsx";
inline constexpr const char* kComorbilidadProcedencia = "Plantilla_COMORBI_SEXO_GEDAD_PROCE.xlsx";
inline constexpr const char* kIndigenaLugar = "Plantilla_INDI_SEXO_GEDAD_LUGAR.xlsx";
inline constexpr const char* kIndigenaProcedencia = "Plantilla_INDI_SEXO_GEDAD_PROCE.xlsx";
inline constexpr const char* kGestantesLugar = "plantilla_gestantes_lugar.xlsx";
inline constexpr const char* kGestantesProcedencia = "plantilla_gestantes_proceden.xlsx";
inline constexpr const char* kTrabajadoresLugar = "plantilla_trabajadores_lugar.xlsx";
inline constexpr const char* kTrabajadoresProcedencia = "plantilla_trabajadores_procenden.xlsx";
}  // namespace plantillas
