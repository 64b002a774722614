// exportagrilla.h — ExportaGrillaExcel: what a result grid shows, copied into
// a new workbook made from the template Libro1 and handed to the desktop's
// spreadsheet program. The "&Exportar" buttons of the query screens call it
// with their grid and the heading colour of their screen.
//
// The grid's visible columns, in the order the grid shows them, go to sheet
// columns A, B... (a hidden column leaves no gap): the caption in row 1, bold
// and coloured, and every row of the grid below it, from row 2. A cell's
// value is the model's Qt::UserRole data (the rows model's stored field),
// or its display text when the model has none there. Numbers are written as
// numbers; texts as texts, so codes and documents keep their leading zeros;
// stored dates ("2010-05-10") as date cells shown dd/mm/yyyy, so that a
// date column sorts by date (a stored text that is no real date stays as
// it is); an empty value leaves the cell empty. Columns A to Z take the width of their longest content.
//
// Libro1 is the delivered blank workbook: the export checks that it is there
// and readable, and the new workbook takes its sheet's name. The workbook is
// written with libxlsxwriter (platform/sheetwriter.h), so a full sheet of
// rows stays quick.
//
// The workbook is written to a private temporary file (a folder of its own,
// owner-only) and opened with the desktop's program for .xlsx, whose
// opener's verdict is awaited a few seconds. Opened: the user is told where
// that file is and that it goes when the program ends. Not answered yet:
// the user is told that it is being opened and where it is, and the opener
// is listened to for the rest of the run; when it fails later, the user is
// told then and offered the save dialog, the workbook still there. The
// folder goes when the program ends, or, when its opener is still at work
// then, at a later start once that opener has ended (it may be showing the
// file). When the desktop has no program for it or the program fails, the
// user is offered a save dialog for it and told where it was saved; a
// cancelled dialog removes it and says that the export was not kept. The
// file saved there is written through SafeFile: never over the program's
// own files, and an older file of that name is kept until the new one is
// whole.
//
// The rows a grid still lacks are read first; a read that fails is shown
// in the "Sistema" box (kFallaLecturaGrilla and the engine's words) and no
// workbook is written.
#pragma once
#include <QColor>
#include <QString>
#include <QtGlobal>

class QTableView;

// The heading colours of the calling screens: blue from the follow-up list,
// red from the card screens.
inline const QColor kEncabezadoAzul = QColor(0, 0, 255);
inline const QColor kEncabezadoRojo = QColor(255, 0, 0);

// Rows of a sheet below its heading row: a larger grid is refused before
// anything is written.
inline constexpr qint64 kMaximoFilasGrilla = 1048575;

// The template's file name in the data folder.
inline constexpr const char* kPlantillaGrilla = "Libro1.xlsx";

// Texts shown to the user.
inline constexpr const char* kSinDatosGrilla = "No hay datos para exportar a excel";
// Put before the engine's own words when a grid's further rows cannot be
// read: by the export, or by the grid as it scrolls.
inline constexpr const char* kFallaLecturaGrilla = "No se pueden leer más filas de la consulta: ";
QString TextoExcesoGrilla();
QString TextoLibroAbierto(const QString& ruta);      // opened from the temporary file
QString TextoLibroAbriendose(const QString& ruta);   // its opener has not answered yet
QString TextoLibroNoAbierto(const QString& ruta);    // its opener failed after all
QString TextoLibroGuardado(const QString& ruta);     // saved where the user chose
QString TituloGuardarLibro();                        // the save dialog's caption
QString TextoLibroNoGuardado();                      // the save dialog cancelled

// Exports the grid's visible columns and rows. An empty grid is told with
// kSinDatosGrilla ("Sistema" box) and nothing starts; a missing or damaged
// template is shown with its description in a critical box under the
// application's title, a file that cannot be written as a critical
// "Sistema" box naming it and the reason, and the calling screen stays as
// it was. Returns true when the workbook was handed to the user (opened,
// being opened, or saved where the user chose), and tells the user where it is.
bool ExportaGrillaExcel(QTableView* grilla, const QColor& colorEncabezado);

// The workbook alone, without the desktop: the grid's visible columns and
// rows written into a copy of the template at `destino`. Throws XlsxError
// (std::runtime_error) when the template cannot be read or the file written.
void EscribeGrillaExcel(const QTableView* grilla, const QColor& colorEncabezado, const QString& plantilla,
                        const QString& destino);
