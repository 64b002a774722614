// bench_seguimiento — the follow-up list over a large Registro, each against
// a reference measured in the same run:
//  (a) "&Ejecutar" for a network (statement, first rows into the grid's
//      model, the grid's columns arranged and painted, then the count of the
//      whole selection from the event loop) against the bare statement's
//      rows read one by one;
//  (b) the grid export of ~100,000 rows (the workbook made from Libro1 and
//      saved) against libxlsxwriter writing the same values from memory.
//
// Usage: bench_seguimiento [rows, default 1000000]
#include "core/globales.h"
#include "generador.h"
#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/rowcounter.h"
#include "platform/rowsmodel.h"
#include "platform/seams.h"
#include "queries/exportagrilla.h"
#include "queries/frmseguimiento.h"
#include "queries/seguimiento.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>
#include <xlsxwriter.h>

namespace {

using banco::leeArchivo;
using banco::mediana;

double ms(QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Registrations of every establishment, with random documents: a third are
// children, most with their first dose, some with the second dose of a child
// whose first came earlier.
void siembra(Database& db, int filas) {
    QList<qint64> est;
    for (const Row& r : db.query("SELECT CCod_Est FROM T_Establec WHERE CCod_Est <> 0")) est << r.number("CCod_Est");
    QStringList ubigeos;
    for (const Row& r : db.query("SELECT CCodUbi FROM T_Ubigeo")) ubigeos << r.text("CCodUbi");
    std::mt19937 rnd(11);
    banco::Documentos documentos(11);
    std::vector<quint32> esperan;     // children whose first dose is on record
    Transaction tr(db);
    Statement ins(db, "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, "
                      "CCod_Ubi, NroDosis, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor) "
                      "VALUES (?, ?, ?, ?, ?, '00', '01', ?, ?, ?, ?, ?, 0, 6, 1)");
    for (int i = 0; i < filas; ++i) {
        const int formulario = i / 20;
        const int clase = int(rnd() % 100);
        const bool nino = clase < 33;
        const bool segunda = nino && clase < 5 && !esperan.empty();
        quint32 dni;
        if (segunda) {
            const size_t k = rnd() % esperan.size();
            dni = esperan[k];
            esperan[k] = esperan.back();
            esperan.pop_back();
        } else {
            dni = documentos.numero();
            if (nino) esperan.push_back(dni);
        }
        const bool meses = nino && rnd() % 3 == 0;
        const int edad = nino ? (meses ? 6 + int(rnd() % 6) : 1 + int(rnd() % 9)) : 18 + int(rnd() % 70);
        ins.run({est[formulario % est.size()], QStringLiteral("%1").arg(formulario % 999999 + 1, 6, 10, QChar('0')),
                 formats::dbDate(QDate(2010, 5, 1 + (formulario / 7) % 20)), i % 20 + 1, QString::number(dni),
                 ubigeos[int(rnd() % ubigeos.size())], segunda ? 2 : 1, edad, meses ? "M" : "A",
                 rnd() % 2 ? "M" : "F"});
    }
    tr.commit();
}

// The reference: libxlsxwriter alone, in constant-memory mode, writing the
// same headings and values (already in memory, texts as UTF-8).
void escribeReferencia(const QString& ruta, const QList<QByteArray>& titulos, const std::vector<QVariantList>& filas,
                       const QString& temporal) {
    const QByteArray nombre = QFile::encodeName(ruta);
    const QByteArray tmp = QFile::encodeName(temporal);
    lxw_workbook_options o{};
    o.constant_memory = LXW_TRUE;
    o.tmpdir = const_cast<char*>(tmp.constData());
    lxw_workbook* wb = workbook_new_opt(nombre.constData(), &o);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Hoja1");
    lxw_format* negrita = workbook_add_format(wb);
    format_set_bold(negrita);
    format_set_font_color(negrita, 0x0000FF);
    for (int c = 0; c < titulos.size(); ++c) worksheet_write_string(ws, 0, lxw_col_t(c), titulos[c].constData(), negrita);
    lxw_row_t fila = 1;
    for (const QVariantList& valores : filas) {
        for (int c = 0; c < valores.size(); ++c) {
            const QVariant& v = valores[c];
            if (v.isNull()) continue;
            if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
                worksheet_write_number(ws, fila, lxw_col_t(c), v.toDouble(), nullptr);
            else
                worksheet_write_string(ws, fila, lxw_col_t(c), v.toByteArray().constData(), nullptr);
        }
        ++fila;
    }
    if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("reference workbook not written");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int filas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    seams::setMessageHandler([](const seams::Message& m) {
        std::printf("  message: %s\n", qPrintable(m.text));
        return QMessageBox::Ok;
    });
    try {
        appfolder::set(dir.path());
        QFile::copy(QStringLiteral(KELTO_ASSETS_DIR "/Libro1.xlsx"), dir.filePath("Libro1.xlsx"));
        gConexion.create(dir.filePath("RUZOZUV.db"), "bench-clave-14");
        gConexion.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/schema.sql")));
        gConexion.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/datos.sql")));
        gCodDisa = 11;
        QElapsedTimer t;
        t.start();
        siembra(gConexion, filas);
        std::printf("Registro: %d rows (inserted in %.0f ms)\n", filas, ms(t));

        // (a) "&Ejecutar" for network 01 against the bare statement
        frmseguimiento f;
        f.load();
        f.show();
        QApplication::processEvents();
        f.DataCombo3->setCurrentIndex(f.DataCombo3->findData("01"));
        const seguimiento::Sentencia s = seguimiento::ConsultaSeguimiento(f.Eleccion());
        std::vector<double> ratios, refs, ejecuciones;
        qint64 leidas = 0;
        auto referencia = [&] {
            t.restart();
            leidas = gConexion.forEachRow(s.sql, s.valores, [](const Row&) {});
            return ms(t);
        };
        auto ejecutar = [&] {
            t.restart();
            f.chameleonButton2->click();
            f.DataGrid1->repaint();
            QApplication::processEvents();
            while (f.conteo()->running()) QApplication::processEvents();
            return ms(t);
        };
        // one of each first, so that both find the database's pages in memory;
        // then the order alternates, so that neither always runs second
        referencia();
        ejecutar();
        for (int k = 0; k < 3; ++k) {
            double ref, ejecuta;
            if (k % 2 == 0) {
                ref = referencia();
                ejecuta = ejecutar();
            } else {
                ejecuta = ejecutar();
                ref = referencia();
            }
            refs.push_back(ref);
            ejecuciones.push_back(ejecuta);
            ratios.push_back(ejecuta / ref);
            std::printf("(a) run %d: Ejecutar %.1f ms (%d rows in the grid); bare statement %.1f ms (%lld rows); "
                        "ratio %.2f\n",
                        k + 1, ejecuta, f.modelo()->rowCount(), ref, leidas, ejecuta / ref);
        }
        std::printf("(a) best Ejecutar / best bare statement: %.2f\n",
                    *std::min_element(ejecuciones.begin(), ejecuciones.end()) / *std::min_element(refs.begin(), refs.end()));
        std::printf("(a) median ratio %.2f (limit 2)\n", mediana(ratios));

        // (b) the grid export of 100,000 rows against libxlsxwriter alone
        QTableView grilla;
        RowsModel modelo;
        grilla.setModel(&modelo);
        modelo.setRows(gConexion.query("SELECT NRODNI, Edad, TipoEdad, Sexo, CNomUbi, CNom_Est1, CDes_MRed, CDes_RED, "
                                       "DFechaVac, NroFormula FROM cninos LIMIT 100000"));
        modelo.setHeaders({QString::fromUtf8("Nº DNI"), "Edad", "Tipo Edad", "Sexo", "Residencia", "Establecimiento",
                           "Microred", "Red", "Fecha Vacunacion", "Nro Formulario"});
        QList<QByteArray> titulos;
        for (int c = 0; c < modelo.columnCount(); ++c)
            titulos << modelo.headerData(c, Qt::Horizontal).toString().toUtf8();
        // the values the reference writes: numbers as numbers, texts (dates as shown) as UTF-8
        std::vector<QVariantList> valores;
        valores.reserve(size_t(modelo.rowCount()));
        for (int j = 0; j < modelo.rowCount(); ++j) {
            QVariantList v;
            for (int c = 0; c < modelo.columnCount(); ++c) {
                const QVariant x = modelo.rowAt(j)[c];
                if (x.typeId() == QMetaType::LongLong || x.typeId() == QMetaType::Double || x.isNull()) v << x;
                else v << RowsModel::display(x).toUtf8();
            }
            valores.push_back(v);
        }
        ratios.clear();
        for (int k = 0; k < 3; ++k) {
            t.restart();
            escribeReferencia(dir.filePath("referencia.xlsx"), titulos, valores, dir.path());
            const double ref = ms(t);
            t.restart();
            EscribeGrillaExcel(&grilla, kEncabezadoAzul, dir.filePath("Libro1.xlsx"), dir.filePath("grilla.xlsx"));
            const double exporta = ms(t);
            ratios.push_back(exporta / ref);
            std::printf("(b) run %d: grid export of %d rows %.1f ms (%lld bytes); libxlsxwriter %.1f ms (%lld bytes); "
                        "ratio %.2f\n",
                        k + 1, modelo.rowCount(), exporta, QFileInfo(dir.filePath("grilla.xlsx")).size(), ref,
                        QFileInfo(dir.filePath("referencia.xlsx")).size(), exporta / ref);
        }
        std::printf("(b) median ratio %.2f (limit 2)\n", mediana(ratios));
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    gConexion.close();
    return 0;
}
