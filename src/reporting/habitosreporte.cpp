/*
 * Builds the report lists with labels computed in SQL and fills a list so that its change signal
 * fires once after every refill. It also runs a report file through the preview window, or writes
 * the Excel listing that replaces it. The three list fillers share LlenaCombo and read the
 * installation's directorate gCodDisa over gConexion; a screen fills the networks first and passes
 * the chosen codes down to the micro-network and establishment fillers. ExportaListadoExcel shows
 * every outcome in a message box and gives the caller only a true or false.
 */
#include "reporting/habitosreporte.h"

#include "core/globales.h"
#include "core/jerarquia.h"
#include "core/modulo.h"
#include "platform/appfolder.h"
#include "platform/formats.h"
#include "platform/listing.h"
#include "platform/reloj.h"
#include "platform/reportpreview.h"
#include "platform/seams.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>

// Each label is built inside the query, so its second column is already the text the list shows; a
// status column equal to '1' marks the entry active and any other value inactive.
QString ArmaEtiquetaCombo(NivelLista nivel) {
    switch (nivel) {
    case NivelLista::Red:
        return "CASE WHEN REDCEST = '1' THEN CDes_RED || ' - [Activo]' ELSE CDes_RED || ' - [Inactivo]' END AS CDes_RED1";
    case NivelLista::MicroRed:
        return "CASE WHEN MRECEST = '1' THEN CDes_MRed || ' - [Activo]' ELSE CDes_MRed || ' - [Inactivo]' END "
               "AS CDes_MRed1";
    case NivelLista::Establecimiento:
        return jerarquia::EtiquetaEstablecimiento(jerarquia::Etiqueta::ConEstado) + " AS CNom_Est1";
    }
    return {};
}

void LlenaCombo(QComboBox* lista, const ResultSet& filas, bool eligePrimera) {
    LlenaLista(lista, filas);
    // The first row is chosen with signals blocked, so choosing it fires no change of its own; the
    // single emit that follows tells the cascade of the refill whether or not a row ended up
    // chosen.
    if (eligePrimera && lista->count() > 0) {
        const QSignalBlocker quieto(lista);
        lista->setCurrentIndex(0);
    }
    // a refill is a change of the list, as the data-bound lists raised it
    emit lista->currentIndexChanged(lista->currentIndex());
}

QString CodigoTexto(const QComboBox* lista) {
    // An invalid code, meaning no row is chosen, becomes the empty text rather than the variant's
    // string form.
    const QVariant c = CodigoElegido(lista);
    return c.isValid() ? c.toString() : QString();
}

void LlenaRedes(QComboBox* redes, bool eligePrimera) {
    LlenaCombo(redes,
               gConexion.query("SELECT CCod_RED, " + ArmaEtiquetaCombo(NivelLista::Red) +
                                   " FROM T_Red WHERE CCod_DISA = ? ORDER BY CCod_RED",
                               {gCodDisa}),
               eligePrimera);
}

void LlenaMicroRedes(QComboBox* microredes, const QString& red, bool eligePrimera) {
    LlenaCombo(microredes,
               gConexion.query("SELECT CCod_MREC, " + ArmaEtiquetaCombo(NivelLista::MicroRed) +
                                   " FROM T_MicroRed WHERE CCod_DISA = ? AND CCod_RED = ? ORDER BY CCod_MREC",
                               {gCodDisa, red}),
               eligePrimera);
}

void LlenaEstablecimientos(QComboBox* establecimientos, const QString& red, const QString& microred,
                           bool eligePrimera, bool conTodos) {
    // With conTodos the row of code 0 is taken whatever its directorate, network and
    // micro-network; the three bound values still fill the three placeholders inside the
    // parentheses.
    const QString donde = "CCOD_DISA = ? AND CCOD_RED = ? AND CCOD_MRED = ?";
    LlenaCombo(establecimientos,
               gConexion.query("SELECT CCod_Est, " + ArmaEtiquetaCombo(NivelLista::Establecimiento) +
                                   " FROM T_Establec WHERE " + (conTodos ? "CCod_Est = 0 OR (" + donde + ")" : donde) +
                                   " ORDER BY CNom_EST",
                               {gCodDisa, red, microred}),
               eligePrimera);
}

QString MuestraNombreDisa(bool conPrefijo) {
    const QVariant v = DevuelveValor("CCod_DISA", "CNom_DISA", "T_DISAS", gCodDisa.toString(), 2);
    // no row: an empty name, never the lookup's 0
    const QString nombre = SinFila(v) ? QString() : v.toString();
    return conPrefijo ? "DISA/DIRESA " + nombre : nombre;
}

void EjecutaReporte(QWidget* parent, const QString& archivo, const QString& formula,
                    const report::Parameters& parametros) {
    const report::Definition def = report::Definition::load(appfolder::file(archivo));
    // The run is moved into the preview, which owns it from then on.
    auto run = std::make_unique<report::Run>(gConexion, def, formula, parametros);
    report::showPreview(std::move(run), parent);
}

bool ExportaListadoExcel(QWidget* parent, const ListadoExcel& l, QLabel* LblMensaje, QProgressBar* ProBar) {
    if (LblMensaje) LblMensaje->setVisible(true);
    if (ProBar) {
        ProBar->setRange(0, 100);
        ProBar->setVisible(true);
    }
    const QString ruta = appfolder::file(l.archivo);
    try {
        ui::Reloj reloj;
        listing::Request r;
        r.sql = l.sql;
        r.values = l.valores;
        r.headings = l.encabezados;
        r.dateColumn = l.columnaFecha;
        r.path = ruta;
        r.maxRecords = kMaximoRegistrosExcel;
        // The callback holds a copy of the pointer, so a null bar is checked on every call;
        // repaint draws each step at once, while the write keeps the thread busy.
        r.progress = [ProBar](int p) {
            if (!ProBar) return;
            ProBar->setValue(p);
            ProBar->repaint();
        };
        const listing::Outcome o = listing::write(gConexion, r);
        // The Reloj is released before any message box is shown; on an exception it goes out of
        // scope with the try block instead.
        reloj.suelta();
        // More rows than kMaximoRegistrosExcel (1000000) ends in this message and false, so no
        // success message follows.
        if (o == listing::Outcome::TooMany) {
            seams::sistema(parent, QString::fromUtf8(
                                       "El número de registros a exportar a superado la version del EXCEL 2007"));
            return false;
        }
    } catch (const std::exception& e) {
        // Any std::exception from the write is shown in a critical box with its text and turns
        // into false.
        seams::sistema(parent, QString::fromUtf8(e.what()), QMessageBox::Critical);
        return false;
    }
    seams::sistema(parent, "el archivo excel se encuentra generado en " + QDir::toNativeSeparators(ruta));
    return true;
}

QString TextoFormula(const QString& texto) { return report::quoted(texto); }
QString FechaFormula(const QDate& fecha) { return formats::hashDate(fecha); }
