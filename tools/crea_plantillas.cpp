// crea_plantillas — writes the delivered Excel templates into a folder:
// the blank workbook Libro1 and the ten management reports' sheets.
//
//   crea_plantillas <folder>
//
// Each report sheet keeps the same frame: titles in rows 1 to 4, the
// directorate and the cut-off date in rows 6 to 8 (the report writes them),
// column headings down to row 10, the TOTAL row 11 and the data from row 12.
// The sheets are plain and print landscape on A4, one page wide.
//
// Widths are in Excel's units (the width of a digit of the default 11-point
// font). A column of headings is at least as wide as the longest word of its
// headings in bold, so a heading breaks between words and never inside one;
// names are written on one line (the filler cannot fit a row's height to a
// wrapped name), in columns wide enough for the catalogs' longest names; a
// title's merged range is wide enough for the title at 14 points, and shrinks
// it to fit should a spreadsheet program draw it wider.
#include "statistics/plantillas.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kGrupos[] = {"6 meses a 3 años", "4 a 9 años",   "10 a 18 años", "19 a 29 años",
                               "30 a 39 años",     "40 a 49 años", "50 años a más"};
const char* const kInstituciones[] = {"MINSA", "ESSALUD", "SANIDAD FF.AA. Y PNP", "PRIVADO"};

struct Formatos {
    lxw_format* titulo;
    lxw_format* subtitulo;
    lxw_format* negrita;
    lxw_format* encabezado;
    lxw_format* total;
    lxw_format* conteo;
    lxw_format* nombre;
};

Formatos creaFormatos(lxw_workbook* wb) {
    Formatos f{};
    f.titulo = workbook_add_format(wb);
    format_set_bold(f.titulo);
    format_set_font_size(f.titulo, 14);
    format_set_align(f.titulo, LXW_ALIGN_CENTER);
    format_set_shrink(f.titulo);
    f.subtitulo = workbook_add_format(wb);
    format_set_bold(f.subtitulo);
    format_set_align(f.subtitulo, LXW_ALIGN_CENTER);
    format_set_shrink(f.subtitulo);
    f.negrita = workbook_add_format(wb);
    format_set_bold(f.negrita);
    f.encabezado = workbook_add_format(wb);
    format_set_bold(f.encabezado);
    format_set_align(f.encabezado, LXW_ALIGN_CENTER);
    format_set_align(f.encabezado, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(f.encabezado);
    format_set_border(f.encabezado, LXW_BORDER_THIN);
    format_set_bg_color(f.encabezado, 0xD9E1F2);
    f.total = workbook_add_format(wb);
    format_set_bold(f.total);
    format_set_num_format(f.total, "#,##0");
    format_set_top(f.total, LXW_BORDER_THIN);
    format_set_bottom(f.total, LXW_BORDER_DOUBLE);
    f.conteo = workbook_add_format(wb);
    format_set_num_format(f.conteo, "#,##0");
    f.nombre = workbook_add_format(wb);
    format_set_align(f.nombre, LXW_ALIGN_VERTICAL_TOP);
    return f;
}

// A heading that spans rows and columns (one cell when both spans are one).
void encabezado(lxw_worksheet* ws, const Formatos& f, int r1, int c1, int r2, int c2, const char* texto) {
    if (r1 == r2 && c1 == c2)
        worksheet_write_string(ws, lxw_row_t(r1), lxw_col_t(c1), texto, f.encabezado);
    else
        worksheet_merge_range(ws, lxw_row_t(r1), lxw_col_t(c1), lxw_row_t(r2), lxw_col_t(c2), texto, f.encabezado);
}

// Titles, print setup and the fixed rows shared by every report sheet.
void marco(lxw_worksheet* ws, const Formatos& f, int ultimaColumna, const char* titulo, const char* unidad,
           int filaPrimerEncabezado) {
    worksheet_write_string(ws, 0, 0, "MINISTERIO DE SALUD", f.negrita);
    worksheet_write_string(ws, 1, 0, "Campaña de vacunación contra la influenza", f.negrita);
    worksheet_merge_range(ws, 2, 0, 2, lxw_col_t(ultimaColumna), titulo, f.titulo);
    worksheet_merge_range(ws, 3, 0, 3, lxw_col_t(ultimaColumna), unidad, f.subtitulo);
    // Row 11 holds the totals that the report writes: bold, numbers with separators.
    worksheet_set_row(ws, 10, 18, f.total);
    worksheet_freeze_panes(ws, 11, 0);
    worksheet_set_landscape(ws);
    worksheet_set_paper(ws, 9);                      // A4
    worksheet_fit_to_pages(ws, 1, 0);
    worksheet_set_margins(ws, 0.4, 0.4, 0.6, 0.6);
    worksheet_repeat_rows(ws, lxw_row_t(filaPrimerEncabezado - 1), 10);
    worksheet_set_footer(ws, "&CPágina &P de &N");
    worksheet_print_across(ws);
}

// Columns A to E of the reports by establishment: where the vaccination took place.
void columnasEstablecimiento(lxw_worksheet* ws, const Formatos& f, int r1, int r2) {
    const char* titulos[] = {"RED", "DISTRITO", "MICRORED", "TIPO DE ESTABLECIMIENTO", "ESTABLECIMIENTO"};
    const double anchos[] = {34, 26, 34, 20, 44};
    for (int c = 0; c < 5; ++c) {
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), anchos[c], f.nombre);
        encabezado(ws, f, r1, c, r2, c, titulos[c]);
    }
}

void columnaDistrito(lxw_worksheet* ws, const Formatos& f, int r1, int r2) {
    worksheet_set_column(ws, 0, 0, 62, f.nombre);
    encabezado(ws, f, r1, 0, r2, 0, "DISTRITO DE RESIDENCIA\n(DEPARTAMENTO - PROVINCIA - DISTRITO)");
}

// Seven age groups, men before women, from column primera on; headings in rows 8 to 10.
void gruposDeEdad(lxw_worksheet* ws, const Formatos& f, int primera) {
    encabezado(ws, f, 7, primera, 7, primera + 13, "GRUPOS DE EDAD");
    for (int g = 0; g < 7; ++g) {
        const int c = primera + 2 * g;
        encabezado(ws, f, 8, c, 8, c + 1, kGrupos[g]);
        encabezado(ws, f, 9, c, 9, c, "Hombres");
        encabezado(ws, f, 9, c + 1, 9, c + 1, "Mujeres");
    }
    worksheet_set_column(ws, lxw_col_t(primera), lxw_col_t(primera + 13), 9, f.conteo);
    worksheet_set_row(ws, 8, 30, nullptr);
}

bool cierra(lxw_workbook* wb, const std::string& ruta) {
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) {
        std::fprintf(stderr, "crea_plantillas: %s: %s\n", ruta.c_str(), lxw_strerror(e));
        return false;
    }
    return true;
}

// The six age-group reports: by establishment (counts F to S) or by
// district of residence (counts B to O). The report writes A6 and H6.
bool edadSexo(const std::string& ruta, const char* titulo, bool porEstablecimiento) {
    lxw_workbook* wb = workbook_new(ruta.c_str());
    if (!wb) return false;
    const Formatos f = creaFormatos(wb);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Reporte");
    const int primera = porEstablecimiento ? 5 : 1;
    marco(ws, f, primera + 13, titulo, "(número de personas vacunadas)", 8);
    worksheet_set_row(ws, 5, 16, f.negrita);         // A6 and H6: directorate and cut-off date
    if (porEstablecimiento)
        columnasEstablecimiento(ws, f, 7, 9);
    else
        columnaDistrito(ws, f, 7, 9);
    gruposDeEdad(ws, f, primera);
    return cierra(wb, ruta);
}

// The pregnant-women and health-worker reports: labels beside the cells
// where the report writes the directorate's name and the cut-off date.
void etiquetas(lxw_worksheet* ws, const Formatos& f, int filaNombre) {
    worksheet_write_string(ws, lxw_row_t(filaNombre - 1), 0, "DISA/DIRESA/GERESA:", f.negrita);
    worksheet_write_string(ws, lxw_row_t(filaNombre), 0, "Fecha de corte (al):", f.negrita);
    worksheet_set_row(ws, lxw_row_t(filaNombre - 1), 16, f.negrita);
    worksheet_set_row(ws, lxw_row_t(filaNombre), 16, f.negrita);
}

bool gestantes(const std::string& ruta, const char* titulo, bool porEstablecimiento) {
    lxw_workbook* wb = workbook_new(ruta.c_str());
    if (!wb) return false;
    const Formatos f = creaFormatos(wb);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Reporte");
    const int primera = porEstablecimiento ? 5 : 1;
    marco(ws, f, primera + 1, titulo, "(número de gestantes vacunadas)", 9);
    etiquetas(ws, f, 6);                              // name in C6 or B6, date in C7 or B7
    if (porEstablecimiento)
        columnasEstablecimiento(ws, f, 8, 9);
    else
        columnaDistrito(ws, f, 8, 9);
    encabezado(ws, f, 8, primera, 8, primera + 1, "MES DE GESTACIÓN");
    encabezado(ws, f, 9, primera, 9, primera, "4 a 6 meses");
    encabezado(ws, f, 9, primera + 1, 9, primera + 1, "7 a 9 meses");
    worksheet_set_column(ws, lxw_col_t(primera), lxw_col_t(primera + 1), 16, f.conteo);
    return cierra(wb, ruta);
}

bool trabajadores(const std::string& ruta, const char* titulo, bool porEstablecimiento) {
    lxw_workbook* wb = workbook_new(ruta.c_str());
    if (!wb) return false;
    const Formatos f = creaFormatos(wb);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Reporte");
    const int primera = porEstablecimiento ? 5 : 1;
    marco(ws, f, primera + 3, titulo, "(número de trabajadores de salud vacunados)", 9);
    etiquetas(ws, f, 7);                              // name in B7, date in B8
    if (porEstablecimiento)
        columnasEstablecimiento(ws, f, 8, 9);
    else
        columnaDistrito(ws, f, 8, 9);
    encabezado(ws, f, 8, primera, 8, primera + 3, "INSTITUCIÓN");
    for (int k = 0; k < 4; ++k) encabezado(ws, f, 9, primera + k, 9, primera + k, kInstituciones[k]);
    worksheet_set_column(ws, lxw_col_t(primera), lxw_col_t(primera + 3), 13, f.conteo);
    worksheet_set_row(ws, 9, 30, nullptr);
    return cierra(wb, ruta);
}

bool libro1(const std::string& ruta) {
    lxw_workbook* wb = workbook_new(ruta.c_str());
    if (!wb) return false;
    workbook_add_worksheet(wb, "Hoja1");
    return cierra(wb, ruta);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: crea_plantillas <carpeta>\n");
        return 2;
    }
    const std::string carpeta = std::string(argv[1]) + "/";
    auto r = [&](const char* nombre) { return carpeta + nombre; };
    using namespace plantillas;
    const bool ok =
        libro1(r(kLibro1)) &&
        edadSexo(r(kVacunadosLugar), "VACUNADOS POR GRUPO DE EDAD Y SEXO, SEGÚN LUGAR DE VACUNACIÓN", true) &&
        edadSexo(r(kVacunadosProcedencia), "VACUNADOS POR GRUPO DE EDAD Y SEXO, SEGÚN PROCEDENCIA", false) &&
        edadSexo(r(kComorbilidadLugar),
                 "VACUNADOS CON CO-MORBILIDAD POR GRUPO DE EDAD Y SEXO, SEGÚN LUGAR DE VACUNACIÓN", true) &&
        edadSexo(r(kComorbilidadProcedencia),
                 "VACUNADOS CON CO-MORBILIDAD POR GRUPO DE EDAD Y SEXO, SEGÚN PROCEDENCIA", false) &&
        edadSexo(r(kIndigenaLugar), "POBLACIÓN INDÍGENA VACUNADA POR GRUPO DE EDAD Y SEXO, SEGÚN LUGAR DE VACUNACIÓN",
                 true) &&
        edadSexo(r(kIndigenaProcedencia), "POBLACIÓN INDÍGENA VACUNADA POR GRUPO DE EDAD Y SEXO, SEGÚN PROCEDENCIA",
                 false) &&
        gestantes(r(kGestantesLugar), "GESTANTES VACUNADAS POR MES DE GESTACIÓN, SEGÚN LUGAR DE VACUNACIÓN", true) &&
        gestantes(r(kGestantesProcedencia), "GESTANTES VACUNADAS POR MES DE GESTACIÓN, SEGÚN PROCEDENCIA", false) &&
        trabajadores(r(kTrabajadoresLugar),
                     "TRABAJADORES DE SALUD VACUNADOS POR INSTITUCIÓN, SEGÚN LUGAR DE VACUNACIÓN", true) &&
        trabajadores(r(kTrabajadoresProcedencia),
                     "TRABAJADORES DE SALUD VACUNADOS POR INSTITUCIÓN, SEGÚN PROCEDENCIA", false);
    return ok ? 0 : 1;
}
