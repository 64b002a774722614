#include "queries/exportagrilla.h"

#include "platform/appfolder.h"
#include "platform/reloj.h"
#include "platform/rowsmodel.h"
#include "platform/safefile.h"
#include "platform/saveas.h"
#include "platform/seams.h"
#include "platform/sheetwriter.h"
#include "platform/xlsx.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr size_t kUltimaColumnaAjustada = 26;     // "A:Z"

// A stored date ("2010-05-10"), which the grid shows as the short date;
// invalid for any other text, an impossible date's included.
QDate fechaGuardada(const QString& s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return {};
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!s[i].isDigit()) return {};
    return QDate::fromString(s, Qt::ISODate);
}

// The cell's own value: the field as the grid's model holds it (its raw value
// under Qt::UserRole, as the rows model gives it), else what it displays.
QVariant valorCelda(const QAbstractItemModel& m, const QModelIndex& i) {
    QVariant v = m.data(i, Qt::UserRole);
    if (!v.isValid()) v = m.data(i, Qt::DisplayRole);
    return v;
}

struct ColumnaVisible {
    int logica;
    QString titulo;
    int ancho = 0;       // characters of its longest content
};

std::vector<ColumnaVisible> columnasVisibles(const QTableView* grilla) {
    std::vector<ColumnaVisible> columnas;
    const QAbstractItemModel* m = grilla->model();
    const QHeaderView* h = grilla->horizontalHeader();
    for (int visual = 0; visual < m->columnCount(); ++visual) {
        const int logica = h->logicalIndex(visual);
        if (logica < 0 || grilla->isColumnHidden(logica)) continue;
        const QString titulo = m->headerData(logica, Qt::Horizontal, Qt::DisplayRole).toString();
        columnas.push_back({logica, titulo, int(titulo.size())});
    }
    return columnas;
}

}  // namespace

QString TextoExcesoGrilla() {
    return QString::fromUtf8("El número de registros a exportar supera las %1 filas de una hoja de Excel")
        .arg(kMaximoFilasGrilla);
}

QString TextoLibroAbierto(const QString& ruta) {
    return QString::fromUtf8("El libro de Excel se abrió desde %1. Ese archivo se borra al cerrar el Sistema: "
                             "para conservarlo, guárdelo con otro nombre desde la hoja de cálculo.")
        .arg(QDir::toNativeSeparators(ruta));
}

QString TextoLibroGuardado(const QString& ruta) {
    return QString::fromUtf8("El libro de Excel se guardó en %1").arg(QDir::toNativeSeparators(ruta));
}

QString TextoLibroAbriendose(const QString& ruta) {
    return QString::fromUtf8("El libro de Excel se está abriendo desde %1. Si el programa de hojas de cálculo no "
                             "llega a abrirlo, el Sistema se lo dirá y le ofrecerá guardarlo. Una vez abierto, "
                             "para conservarlo, guárdelo con otro nombre desde la hoja de cálculo.")
        .arg(QDir::toNativeSeparators(ruta));
}

QString TextoLibroNoAbierto(const QString& ruta) {
    return QString::fromUtf8("No se pudo abrir el libro de Excel %1: el programa de hojas de cálculo terminó con "
                             "un error. Elija dónde guardarlo.")
        .arg(QDir::toNativeSeparators(ruta));
}

QString TituloGuardarLibro() { return QString::fromUtf8("No se pudo abrir el libro de Excel: elija dónde guardarlo"); }

QString TextoLibroNoGuardado() {
    return QString::fromUtf8("Exportación cancelada: el libro de Excel no se guardó.");
}

// A grid that reads its rows as it scrolls is read on, up to one row past
// what a sheet holds. A rows model's read that fails throws DbError.
static void leeHastaHoja(QAbstractItemModel* m) {
    auto* filas = qobject_cast<RowsModel*>(m);
    while (m && m->rowCount() <= kMaximoFilasGrilla && m->canFetchMore(QModelIndex())) {
        if (filas) filas->readOn();
        else m->fetchMore(QModelIndex());
    }
}

void EscribeGrillaExcel(const QTableView* grilla, const QColor& colorEncabezado, const QString& plantilla,
                        const QString& destino) {
    leeHastaHoja(grilla->model());
    const QAbstractItemModel& m = *grilla->model();
    std::vector<ColumnaVisible> columnas = columnasVisibles(grilla);
    const int filas = m.rowCount();

    // Libro1 is the delivered blank workbook: a missing or damaged one stops
    // the export with its own error, and the new workbook takes its sheet's name.
    const QString hoja = XlsxWorkbook::open(plantilla).activeSheetName();
    SheetWriter libro(destino, hoja);
    QStringList titulos;
    for (const ColumnaVisible& c : columnas) titulos << c.titulo;
    libro.writeHeadings(titulos, true, colorEncabezado);

    QVariantList valores;
    for (int j = 0; j < filas; ++j) {
        valores.clear();
        for (size_t k = 0; k < columnas.size(); ++k) {
            QVariant v = valorCelda(m, m.index(j, columnas[k].logica));
            int largo = 0;
            if (!v.isValid() || v.isNull()) {
                v = QVariant();
            } else if (SheetWriter::isNumber(v)) {
                if (k < kUltimaColumnaAjustada) largo = int(QString::number(v.toDouble(), 'g', 15).size());
            } else {
                const QString texto = v.toString();
                if (const QDate dia = fechaGuardada(texto); dia.isValid()) {
                    v = dia;     // a date cell, so that the column sorts by date
                    largo = int(qstrlen(SheetWriter::kDateFormat));
                } else {
                    v = texto;
                    largo = int(texto.size());
                }
            }
            if (largo > columnas[k].ancho) columnas[k].ancho = largo;
            valores << v;
        }
        libro.writeRow(valores);
    }
    for (size_t k = 0; k < columnas.size() && k < kUltimaColumnaAjustada; ++k)
        if (columnas[k].ancho > 0) libro.setColumnWidth(int(k) + 1, columnas[k].ancho * 1.1 + 2.0);
    libro.finish();
}

namespace {

// The save dialog for a workbook that no program opened: the user keeps it
// where they choose (offered again when the routine refuses the place), or
// says it is not kept. True when it was saved.
bool OfreceGuardar(QWidget* pantalla, const QString& libro) {
    QString propuesto = QDir::home().filePath(kPlantillaGrilla);
    for (;;) {
        const QString destino = ui::askSavePath(pantalla, TituloGuardarLibro(), propuesto,
                                                QString::fromUtf8("Libro de Excel (*.xlsx)"), QStringLiteral(".xlsx"));
        if (destino.isEmpty()) {
            seams::sistema(pantalla, TextoLibroNoGuardado());
            return false;
        }
        try {
            SafeFile::copy(libro, destino, SafeFile::Check::Xlsx);
            seams::sistema(pantalla, TextoLibroGuardado(destino));
            return true;
        } catch (const std::exception& e) {
            ui::showWriteFailure(pantalla, e);
            propuesto = destino;
        }
    }
}

// A workbook whose opener was still at work when the export ended.
struct AperturaPendiente {
    QPointer<QWidget> pantalla;
    QString libro;
    QString carpeta;
    bool avisando = false;               // "being opened" is still on screen
    std::optional<bool> veredicto;       // the opener's, come meanwhile
};

// The opener's late verdict. Opened: nothing to say, the program shows it
// and its folder goes at the program's end. Failed: told now, and the
// workbook, still in its folder, offered to be saved; then the folder goes.
void VeredictoTardio(const AperturaPendiente& a, bool abierto) {
    if (abierto) return;
    QWidget* padre = a.pantalla && a.pantalla->isVisible() ? a.pantalla.data() : QApplication::activeWindow();
    seams::sistema(padre, TextoLibroNoAbierto(a.libro), QMessageBox::Warning);
    OfreceGuardar(padre, a.libro);
    QDir(a.carpeta).removeRecursively();
}

}  // namespace

bool ExportaGrillaExcel(QTableView* grilla, const QColor& colorEncabezado) {
    QWidget* pantalla = grilla->window();
    QAbstractItemModel* m = grilla->model();
    qint64 filas = 0;
    try {
        ui::Reloj espera;
        leeHastaHoja(m);
        filas = m ? m->rowCount() : 0;
    } catch (const DbError& e) {
        // the rows cannot all be read: no workbook of a part of them
        seams::sistema(pantalla, QString::fromUtf8(kFallaLecturaGrilla) + e.message(), QMessageBox::Critical);
        return false;
    }
    if (filas == 0) {
        seams::sistema(pantalla, QString::fromUtf8(kSinDatosGrilla));
        return false;
    }
    if (filas > kMaximoFilasGrilla) {
        seams::sistema(pantalla, TextoExcesoGrilla());
        return false;
    }
    auto falla = [pantalla](const QString& texto) {
        seams::message(pantalla, texto, QMessageBox::Ok, QMessageBox::Critical);
        return false;
    };

    // A folder of its own (owner-only): the spreadsheet program reads the
    // workbook from it while the user works, so it goes when the program
    // ends, or later when that program still shows it then.
    QTemporaryDir carpeta(QDir::temp().filePath(QStringLiteral("kelto-grilla-%1-XXXXXX").arg(QCoreApplication::applicationPid())));
    if (!carpeta.isValid()) return falla(QString::fromUtf8("No se puede crear la carpeta temporal del libro"));
    const QString libro = carpeta.filePath(kPlantillaGrilla);
    try {
        ui::Reloj espera;
        EscribeGrillaExcel(grilla, colorEncabezado, appfolder::file(kPlantillaGrilla), libro);
    } catch (const FileError& e) {
        ui::showWriteFailure(pantalla, e);
        return false;
    } catch (const std::exception& e) {
        return falla(QString::fromUtf8(e.what()));
    }

    // Known before the opener starts, so that the folder is held for it.
    SafeFile::removeAtExit(carpeta.path());
    auto pendiente = std::make_shared<AperturaPendiente>();
    pendiente->pantalla = pantalla;
    pendiente->libro = libro;
    pendiente->carpeta = carpeta.path();
    // A verdict that comes while "being opened" is still on screen waits for
    // the user to close it.
    const desktop::Opening abre = seams::openWithDesktop(QUrl::fromLocalFile(libro), [pendiente](bool abierto) {
        if (pendiente->avisando) pendiente->veredicto = abierto;
        else VeredictoTardio(*pendiente, abierto);
    });
    switch (abre) {
    case desktop::Opening::Opened:
        carpeta.setAutoRemove(false);
        seams::sistema(pantalla, TextoLibroAbierto(libro));
        return true;
    case desktop::Opening::Pending:
        carpeta.setAutoRemove(false);
        pendiente->avisando = true;
        seams::sistema(pantalla, TextoLibroAbriendose(libro));
        pendiente->avisando = false;
        if (pendiente->veredicto) VeredictoTardio(*pendiente, *pendiente->veredicto);
        return true;
    case desktop::Opening::Failed:
        break;
    }
    // No program for workbooks on this desktop, or it failed: the user keeps
    // the file where they choose, or it goes with its folder.
    return OfreceGuardar(pantalla, libro);
}
