// The grid export: what a grid shows read back from the workbook by a reader
// that is not ours (headings, colours, values, leading zeros, hidden columns,
// widths), the private file handed to the desktop, the save dialog when the
// desktop has no program for it or its opener fails (a real opener on the
// PATH, at once or after its wait), what the user is told of where the
// workbook is, the workbook kept while its opener may show it, the refusals,
// and a grid whose rows cannot all be read.
#include "core/globales.h"
#include "platform/appfolder.h"
#include "platform/desktop.h"
#include "platform/safefile.h"
#include "platform/xlsx.h"
#include "platform/rowsmodel.h"
#include "queries/exportagrilla.h"
#include "support/entorno.h"
#include "support/lecturafallida.h"
#include "../platform/lector_xlsx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QHeaderView>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A grid that reports any number of rows and makes each value when asked:
// large grids without holding them.
class GrillaGrande : public QAbstractTableModel {
public:
    explicit GrillaGrande(int filas) : m_filas(filas) {}
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : m_filas; }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& i, int role) const override {
        return role == Qt::DisplayRole ? QVariant(QString::number(i.row())) : QVariant();
    }
    QVariant headerData(int, Qt::Orientation, int role) const override {
        return role == Qt::DisplayRole ? QVariant("Fila") : QVariant();
    }
private:
    int m_filas;
};

// Readable and writable by its owner, by nobody else.
bool soloDelDueno(const QString& ruta) {
    const QFile::Permissions p = QFile::permissions(ruta);
    const QFile::Permissions otros = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                     QFile::WriteOther | QFile::ExeOther;
    return p.testFlag(QFile::ReadOwner) && p.testFlag(QFile::WriteOwner) && !(p & otros);
}

struct Exportacion {
    Entorno e;
    QTableView grilla;
    RowsModel modelo;
    QStringList abiertos;           // files handed to the desktop
    bool hayPrograma = true;        // the desktop has a program for workbooks
    QByteArray tmpdir = qgetenv("TMPDIR");

    Exportacion() {
        // temporary folders go into the test's own folder, where they are counted
        QDir().mkpath(temporales());
        qputenv("TMPDIR", QFile::encodeName(temporales()));
        grilla.setModel(&modelo);
        seams::setDesktopHandler([this](const QUrl& url) {
            abiertos << url.toLocalFile();
            return hayPrograma;
        });
    }
    ~Exportacion() {
        seams::setDesktopHandler({});
        if (tmpdir.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", tmpdir);
    }
    QString temporales() const { return QDir(e.temporal()).filePath("tmp"); }
    bool temporalesVacios() const { return QDir(temporales()).isEmpty(); }
    void llena(const QString& sql) {
        modelo.setRows(gConexion.query(sql));
    }
};

// A stand-in for the desktop's opener, xdg-open, first on the PATH (or no
// opener at all for an empty body): it notes the file it is given, then runs
// its body, in which SENAL names a file whose appearance it may wait for.
struct Abridor {
    QString bin, nota, senal;
    QByteArray path = qgetenv("PATH");
    Abridor(const QString& carpeta, QString cuerpo) {
        bin = QDir(carpeta).filePath("bin");
        nota = QDir(carpeta).filePath("abierto.txt");
        senal = QDir(carpeta).filePath("senal");
        QDir().mkpath(bin);
        if (!cuerpo.isEmpty()) {
            QFile abridor(QDir(bin).filePath("xdg-open"));
            abridor.open(QIODevice::WriteOnly);
            cuerpo.replace("SENAL", "'" + senal + "'");
            abridor.write(QString("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n%2\n").arg(nota, cuerpo).toUtf8());
            abridor.close();
            abridor.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(bin) + (cuerpo.isEmpty() ? QByteArray() : ":" + path));
    }
    ~Abridor() {
        qputenv("PATH", path);
        libera();
        desktop::setOpenerWaitMs(0);
        // no opener of the test outlives it
        (void)QTest::qWaitFor([] { return desktop::openersRunning() == 0; }, 20000);
    }
    // An opener that waits for the signal ends.
    void libera() const {
        QFile f(senal);
        f.open(QIODevice::WriteOnly);
    }
    // The file it was given.
    QString libro() const {
        QFile f(nota);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// Waits for the signal, then ends with a code.
QString esperaYTermina(int codigo) {
    return QString("while [ ! -e SENAL ]; do sleep 0.05; done\nexit %1").arg(codigo);
}

const char* kMuestra =
    "SELECT '01234567' AS NRODNI, 8 AS Edad, 'M' AS TipoEdad, NULL AS Sexo, '2010-05-10' AS DFechaVac, "
    "'000012' AS NroFormula, 2.5 AS Valor "
    "UNION ALL SELECT '00000009', 45, 'A', 'F', '2010-12-31', '000100', -1";

}  // namespace

class tst_exportagrilla : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void libroLeidoDeVuelta_data();
    void libroLeidoDeVuelta();
    void fechas_data();
    void fechas();
    void columnasOcultasNoDejanHueco();
    void masFilasQueElLimiteAntiguo();
    void archivoPrivado();
    void sinProgramaOfreceGuardar_data();
    void sinProgramaOfreceGuardar();
    void rechazos_data();
    void rechazos();
    void guardarRechazadoOfreceOtraVez();
    void libroAbiertoSeBorraAlTerminar();
    void extensionAgregadaPregunta();
    void abridorDelEscritorio_data();
    void abridorDelEscritorio();
    void abridorQueFallaDespues_data();
    void abridorQueFallaDespues();
    void libroDeUnAbridorQueSigue();
    void lecturaQueFalla();
};

void tst_exportagrilla::libroLeidoDeVuelta_data() {
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("argb");
    QTest::newRow("seguimiento, azul") << kEncabezadoAzul << "FF0000FF";
    QTest::newRow("carnets, rojo") << kEncabezadoRojo << "FFFF0000";
}

void tst_exportagrilla::libroLeidoDeVuelta() {
    QFETCH(QColor, color);
    QFETCH(QString, argb);
    Exportacion x;
    x.llena(kMuestra);
    x.modelo.setHeaders({QString::fromUtf8("Nº DNI"), "Edad", "Tipo Edad", "Sexo", "Fecha Vacunacion",
                         "Nro Formulario", "Valor"});
    QVERIFY(ExportaGrillaExcel(&x.grilla, color));
    QCOMPARE(x.abiertos.size(), 1);
    // the user is told where the workbook is, and that it goes with the program
    QCOMPARE(x.e.textos(), QStringList{TextoLibroAbierto(x.abiertos.first())});
    QCOMPARE(x.e.mensajes.first().title, QString("Sistema"));

    const QJsonObject libro = lector::lee(x.abiertos.first());
    QVERIFY2(!libro.isEmpty(), "openpyxl could not read the workbook");
    // the template's sheet, its name kept
    QCOMPARE(libro["activa"].toString(), QString("Hoja1"));
    const QStringList titulos{QString::fromUtf8("Nº DNI"), "Edad", "Tipo Edad", "Sexo", "Fecha Vacunacion",
                              "Nro Formulario", "Valor"};
    for (int k = 0; k < titulos.size(); ++k) {
        const QString ref = XlsxWorkbook::columnName(k + 1) + "1";
        const QJsonObject c = lector::celda(libro, ref);
        QCOMPARE(c["valor"].toString(), titulos[k]);
        QVERIFY2(c["negrita"].toBool(), qPrintable(ref));
        QCOMPARE(c["color"].toString(), argb);
    }
    struct Esperado { const char* ref; QJsonValue valor; const char* tipo; };
    const Esperado esperados[] = {
        {"A2", "01234567", "s"}, {"B2", 8, "n"},     {"C2", "M", "s"},          {"E2", "2010-05-10T00:00:00", "d"},
        {"F2", "000012", "s"},   {"G2", 2.5, "n"},   {"A3", "00000009", "s"},   {"B3", 45, "n"},
        {"D3", "F", "s"},        {"E3", "2010-12-31T00:00:00", "d"}, {"F3", "000100", "s"}, {"G3", -1, "n"},
    };
    for (const Esperado& es : esperados) {
        const QJsonObject c = lector::celda(libro, es.ref);
        if (es.valor.isDouble()) QCOMPARE(c["valor"].toDouble(), es.valor.toDouble());
        else QCOMPARE(c["valor"].toString(), es.valor.toString());
        QCOMPARE(c["tipo"].toString(), QString(es.tipo));
        // dates shown as the grid shows them, every other value as it is
        QCOMPARE(c["formato"].toString(), QString(es.tipo == QString("d") ? "dd/mm/yyyy" : "General"));
        QVERIFY2(!c["negrita"].toBool(), es.ref);
    }
    // a Null leaves its cell empty; nothing is written beyond the grid
    QVERIFY(!libro["celdas"].toObject().contains("D2"));
    QCOMPARE(libro["celdas"].toObject().size(), 7 + 13);
    QVERIFY(libro["ordenado"].toBool());
    // columns fitted to their longest content
    const QJsonObject anchos = libro["anchos"].toObject();
    QVERIFY(anchos["A"].toDouble() >= 8);
    QVERIFY(anchos["E"].toDouble() >= QString("Fecha Vacunacion").size());
    QVERIFY(anchos["E"].toDouble() > anchos["D"].toDouble());
}

// A column of stored dates: each a date cell shown dd/mm/yyyy, so that the
// column sorts by date; an empty or Null date leaves its cell empty; what
// a sheet's dates cannot hold, or is no real date, stays a text.
void tst_exportagrilla::fechas_data() {
    QTest::addColumn<QString>("guardada");     // SQL for the stored value
    QTest::addColumn<QString>("valor");        // as openpyxl reads it; "" for an empty cell
    QTest::addColumn<QString>("tipo");
    QTest::newRow("fecha") << "'2010-05-10'" << "2010-05-10T00:00:00" << "d";
    QTest::newRow("fin de año") << "'2010-12-31'" << "2010-12-31T00:00:00" << "d";
    QTest::newRow("año bisiesto") << "'2012-02-29'" << "2012-02-29T00:00:00" << "d";
    QTest::newRow("primer día de las fechas") << "'1900-01-01'" << "1900-01-01T00:00:00" << "d";
    QTest::newRow("Null") << "NULL" << "" << "";
    QTest::newRow("vacía") << "''" << "" << "";
    QTest::newRow("antes de 1900") << "'1899-12-31'" << "31/12/1899" << "s";
    QTest::newRow("fecha imposible") << "'2010-02-31'" << "2010-02-31" << "s";
    QTest::newRow("texto con barras") << "'10/05/2010'" << "10/05/2010" << "s";
}

void tst_exportagrilla::fechas() {
    QFETCH(QString, guardada);
    QFETCH(QString, valor);
    QFETCH(QString, tipo);
    Exportacion x;
    // the date between two others, so that an empty cell still leaves a row
    x.llena("SELECT '2010-05-09' AS F UNION ALL SELECT " + guardada + " UNION ALL SELECT '2010-05-11'");
    QCOMPARE(x.modelo.rowCount(), 3);
    QVERIFY(ExportaGrillaExcel(&x.grilla, kEncabezadoAzul));
    const QJsonObject libro = lector::lee(x.abiertos.value(0));
    QVERIFY2(!libro.isEmpty(), "openpyxl could not read the workbook");
    QCOMPARE(lector::valor(libro, "A2").toString(), QString("2010-05-09T00:00:00"));
    QCOMPARE(lector::valor(libro, "A4").toString(), QString("2010-05-11T00:00:00"));
    const QJsonObject c = lector::celda(libro, "A3");
    if (valor.isEmpty()) {
        QVERIFY2(c.isEmpty(), qPrintable(QJsonDocument(c).toJson()));
        return;
    }
    QCOMPARE(c["valor"].toString(), valor);
    QCOMPARE(c["tipo"].toString(), tipo);
    QCOMPARE(c["formato"].toString(), QString(tipo == "d" ? "dd/mm/yyyy" : "General"));
}

void tst_exportagrilla::columnasOcultasNoDejanHueco() {
    Exportacion x;
    x.llena(kMuestra);
    x.grilla.setColumnHidden(0, true);
    x.grilla.setColumnHidden(3, true);
    // the order the grid shows, not the model's
    x.grilla.horizontalHeader()->moveSection(5, 1);
    QVERIFY(ExportaGrillaExcel(&x.grilla, kEncabezadoAzul));
    const QJsonObject libro = lector::lee(x.abiertos.value(0));
    QVERIFY(!libro.isEmpty());
    const QStringList esperados{"NroFormula", "Edad", "TipoEdad", "DFechaVac", "Valor"};
    for (int k = 0; k < esperados.size(); ++k)
        QCOMPARE(lector::valor(libro, XlsxWorkbook::columnName(k + 1) + "1").toString(), esperados[k]);
    QVERIFY(!libro["celdas"].toObject().contains("F1"));
    QCOMPARE(lector::valor(libro, "A2").toString(), QString("000012"));
    QCOMPARE(lector::valor(libro, "B3").toInt(), 45);
}

void tst_exportagrilla::masFilasQueElLimiteAntiguo() {
    // well beyond 32,766 rows, every row comes through in the grid's order
    Exportacion x;
    x.llena("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
            "SELECT printf('%08d', i) AS NRODNI, i AS Orden FROM n");
    QVERIFY(ExportaGrillaExcel(&x.grilla, kEncabezadoAzul));
    XlsxWorkbook libro = XlsxWorkbook::open(x.abiertos.value(0));
    QCOMPARE(libro.lastRow(), 40001);
    QCOMPARE(libro.cell(2, 1).toString(), QString("00000001"));
    QCOMPARE(libro.cell(32768, 1).toString(), QString("00032767"));
    QCOMPARE(libro.cell(40001, 1).toString(), QString("00040000"));
    QCOMPARE(libro.cell(40001, 2).toInt(), 40000);
}

void tst_exportagrilla::archivoPrivado() {
    Exportacion x;
    x.llena(kMuestra);
    QVERIFY(ExportaGrillaExcel(&x.grilla, kEncabezadoAzul));
    const QFileInfo libro(x.abiertos.value(0));
    QVERIFY(libro.isFile());
    QCOMPARE(libro.fileName(), QString("Libro1.xlsx"));
    QVERIFY(soloDelDueno(libro.filePath()));
    QVERIFY(!libro.permissions().testFlag(QFile::ExeOwner));
    QVERIFY(soloDelDueno(libro.absolutePath()));
    // the template itself is untouched
    XlsxWorkbook plantilla = XlsxWorkbook::open(appfolder::file(kPlantillaGrilla));
    QCOMPARE(plantilla.lastRow(), 0);
}

void tst_exportagrilla::sinProgramaOfreceGuardar_data() {
    QTest::addColumn<bool>("elige");
    QTest::newRow("guarda donde elige") << true;
    QTest::newRow("cancela") << false;
}

void tst_exportagrilla::sinProgramaOfreceGuardar() {
    QFETCH(bool, elige);
    Exportacion x;
    x.hayPrograma = false;
    x.llena(kMuestra);
    const QString destino = QDir(x.e.temporal()).filePath("seguimiento.xlsx");
    if (elige) x.e.rutas << destino;
    QCOMPARE(ExportaGrillaExcel(&x.grilla, kEncabezadoAzul), elige);
    QCOMPARE(x.e.dialogos.size(), 1);
    QCOMPARE(x.e.dialogos.first().kind, seams::FileDialogKind::Save);
    QCOMPARE(x.e.dialogos.first().caption, TituloGuardarLibro());
    QVERIFY(x.e.dialogos.first().filter.contains("*.xlsx"));
    // where it was saved, or that it was not kept
    QCOMPARE(x.e.textos(), QStringList{elige ? TextoLibroGuardado(destino) : TextoLibroNoGuardado()});
    // the temporary workbook does not outlive an export the desktop could not open
    QVERIFY(!QFile::exists(x.abiertos.value(0)));
    QVERIFY(x.temporalesVacios());
    QCOMPARE(QFile::exists(destino), elige);
    if (elige) {
        QVERIFY(soloDelDueno(destino));
        XlsxWorkbook libro = XlsxWorkbook::open(destino);
        QCOMPARE(libro.cell(2, 1).toString(), QString("01234567"));
    }
}

void tst_exportagrilla::rechazos_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<int>("icono");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("grilla vacía") << "vacia" << QString::fromUtf8(kSinDatosGrilla)
                                  << int(QMessageBox::Information) << "Sistema";
    QTest::newRow("sin modelo") << "sinmodelo" << QString::fromUtf8(kSinDatosGrilla)
                                << int(QMessageBox::Information) << "Sistema";
    QTest::newRow("más filas que una hoja") << "grande" << TextoExcesoGrilla() << int(QMessageBox::Information)
                                            << "Sistema";
    QTest::newRow("falta la plantilla") << "sinplantilla" << "No se encuentra el archivo"
                                        << int(QMessageBox::Critical) << "Vacunación";
    QTest::newRow("plantilla dañada") << "danada" << "no es un libro de Excel" << int(QMessageBox::Critical)
                                      << "Vacunación";
}

void tst_exportagrilla::rechazos() {
    QFETCH(QString, caso);
    QFETCH(QString, mensaje);
    QFETCH(int, icono);
    QFETCH(QString, titulo);
    Exportacion x;
    seams::setApplicationTitle(QString::fromUtf8("Vacunación"));
    GrillaGrande grande(int(kMaximoFilasGrilla) + 1);
    QTableView sinModelo;
    QTableView* grilla = &x.grilla;
    if (caso == "vacia") x.llena("SELECT '0001' AS NRODNI WHERE 0");
    else if (caso == "sinmodelo") grilla = &sinModelo;
    else if (caso == "grande") x.grilla.setModel(&grande);
    else x.llena(kMuestra);
    if (caso == "sinplantilla") QVERIFY(QFile::remove(appfolder::file(kPlantillaGrilla)));
    if (caso == "danada") {
        QFile f(appfolder::file(kPlantillaGrilla));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("no es un libro");
    }

    QVERIFY(!ExportaGrillaExcel(grilla, kEncabezadoAzul));
    seams::setApplicationTitle(QString());
    QCOMPARE(x.e.mensajes.size(), 1);
    QVERIFY2(x.e.mensajes.first().text.contains(mensaje), qPrintable(x.e.mensajes.first().text));
    QCOMPARE(int(x.e.mensajes.first().icon), icono);
    QCOMPARE(x.e.mensajes.first().title, titulo);
    // nothing reached the desktop, and no workbook was left behind
    QVERIFY(x.abiertos.isEmpty());
    QVERIFY(x.e.dialogos.isEmpty());
    QVERIFY(x.temporalesVacios());
}

// A save the routine refuses (here: over the database, through a link) is
// told and the dialog offered again; the workbook reaches the second choice.
void tst_exportagrilla::guardarRechazadoOfreceOtraVez() {
    Exportacion x;
    x.hayPrograma = false;
    x.llena(kMuestra);
    const QString base = appfolder::file(kArchivoBaseDatos);
    QFile f(base);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    f.close();
    const QString enlace = QDir(x.e.temporal()).filePath("enlace.xlsx");
    QVERIFY(QFile::link(base, enlace));
    const QString destino = QDir(x.e.temporal()).filePath("bueno.xlsx");
    x.e.rutas << enlace << destino;
    QVERIFY(ExportaGrillaExcel(&x.grilla, kEncabezadoAzul));
    QCOMPARE(x.e.dialogos.size(), 2);
    QCOMPARE(x.e.textos(), (QStringList{"No se puede guardar el archivo " + QDir::toNativeSeparators(enlace) +
                                            ": es un archivo del sistema en su carpeta de datos. Elija otro nombre u "
                                            "otra carpeta",
                                        TextoLibroGuardado(destino)}));
    QCOMPARE(x.e.mensajes[0].title, QString("Sistema"));
    QCOMPARE(x.e.mensajes[0].icon, QMessageBox::Critical);
    QCOMPARE(QFile::symLinkTarget(enlace), base);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), antes);
    QCOMPARE(XlsxWorkbook::open(destino).cell(2, 1).toString(), QString("01234567"));
    QVERIFY(soloDelDueno(destino));
    QVERIFY(x.temporalesVacios());
}

// The workbook handed to the desktop stays while the program runs and goes
// with its folder when the program ends (here: a copy of this process that
// ends at once).
void tst_exportagrilla::libroAbiertoSeBorraAlTerminar() {
    Exportacion x;
    x.llena(kMuestra);
    QVERIFY(ExportaGrillaExcel(&x.grilla, kEncabezadoAzul));
    const QString carpeta = QFileInfo(x.abiertos.value(0)).absolutePath();
    QVERIFY(QFileInfo::exists(x.abiertos.value(0)));
    const pid_t hijo = fork();
    if (hijo == 0) {
        alarm(20);
        std::exit(0);
    }
    QVERIFY(hijo > 0);
    int estado = 0;
    QCOMPARE(waitpid(hijo, &estado, 0), hijo);
    QVERIFY(WIFEXITED(estado));
    QVERIFY(!QFileInfo::exists(carpeta));
    QVERIFY(x.temporalesVacios());
}

// ".xlsx" added to a typed name that exists asks the replace question; No
// keeps the file and ends the export as a cancel, the workbook removed.
void tst_exportagrilla::extensionAgregadaPregunta() {
    Exportacion x;
    x.hayPrograma = false;
    x.llena(kMuestra);
    const QString existente = QDir(x.e.temporal()).filePath("seguimiento.xlsx");
    QFile f(existente);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("anterior");
    f.close();
    x.e.rutas << QDir(x.e.temporal()).filePath("seguimiento");
    x.e.respuestas << QMessageBox::No;
    QVERIFY(!ExportaGrillaExcel(&x.grilla, kEncabezadoAzul));
    QCOMPARE(x.e.textos(), (QStringList{QString::fromUtf8("Ya existe el archivo seguimiento.xlsx. ¿Desea reemplazarlo?"),
                                        TextoLibroNoGuardado()}));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("anterior"));
    QVERIFY(x.temporalesVacios());
}

// The desktop's real opener, xdg-open, found on the PATH (here a stand-in
// that notes the file it is given and ends as a real one would): its verdict
// within the wait decides between the workbook opened and the save dialog;
// an opener still at work when the wait ends is not taken for one that
// opened, and is listened to afterwards.
void tst_exportagrilla::abridorDelEscritorio_data() {
    QTest::addColumn<QString>("guion");      // the opener's body; empty: there is no opener
    QTest::addColumn<QString>("veredicto");  // abierto, falla, or pendiente
    QTest::newRow("sin programa para libros") << "exit 3" << "falla";
    QTest::newRow("el programa falla") << "exit 4" << "falla";
    QTest::newRow("sin abridor") << QString() << "falla";
    QTest::newRow("abre y termina") << "exit 0" << "abierto";
    // an opener that runs the program in its place returns when it closes:
    // being opened, then opened when it ends well
    QTest::newRow("sigue abierto y luego abre") << esperaYTermina(0) << "pendiente";
}

void tst_exportagrilla::abridorDelEscritorio() {
    QFETCH(QString, guion);
    QFETCH(QString, veredicto);
    Exportacion x;
    seams::setDesktopHandler({});
    x.llena(kMuestra);
    Abridor a(x.e.temporal(), guion);
    desktop::setOpenerWaitMs(veredicto == "pendiente" ? 300 : 0);

    QElapsedTimer reloj;
    reloj.start();
    QCOMPARE(ExportaGrillaExcel(&x.grilla, kEncabezadoAzul), veredicto != "falla");
    // a stalled opener holds the export no longer than the wait
    QVERIFY(reloj.elapsed() < 20000);
    const QString libro = a.libro();
    if (!guion.isEmpty()) QCOMPARE(QFileInfo(libro).fileName(), QString("Libro1.xlsx"));
    if (veredicto == "abierto") {
        QVERIFY(QFileInfo::exists(libro));
        QCOMPARE(x.e.textos(), QStringList{TextoLibroAbierto(libro)});
        QVERIFY(!SafeFile::folderHeld(QFileInfo(libro).absolutePath()));
    }
    if (veredicto == "pendiente") {
        // not said to be open: being opened, and where
        QCOMPARE(x.e.textos(), QStringList{TextoLibroAbriendose(libro)});
        QCOMPARE(desktop::openersRunning(), 1);
        QVERIFY(SafeFile::folderHeld(QFileInfo(libro).absolutePath()));
        a.libera();
        QTRY_COMPARE(desktop::openersRunning(), 0);
        // it opened: nothing more to say, and the workbook stays for the program
        QTest::qWait(50);
        QCOMPARE(x.e.textos().size(), 1);
        QVERIFY(QFileInfo::exists(libro));
        QVERIFY(!SafeFile::folderHeld(QFileInfo(libro).absolutePath()));
    }
    // a failed opening offers the save dialog (cancelled here), and says the
    // export was not kept
    QCOMPARE(x.e.dialogos.size(), veredicto == "falla" ? 1 : 0);
    if (veredicto == "falla") {
        QCOMPARE(x.e.dialogos.first().kind, seams::FileDialogKind::Save);
        QCOMPARE(x.e.textos(), QStringList{TextoLibroNoGuardado()});
        QVERIFY(x.temporalesVacios());
    }
}

void tst_exportagrilla::abridorQueFallaDespues_data() {
    QTest::addColumn<QString>("guion");
    QTest::addColumn<int>("espera");          // the opener's wait, ms; 0: as delivered
    QTest::addColumn<bool>("alAvisar");       // it fails while "being opened" is on screen
    QTest::addColumn<bool>("guarda");
    // an opener that finds no working program after longer than its wait
    QTest::newRow("falla a los 6 s, guarda") << "sleep 6\nexit 3" << 0 << false << true;
    QTest::newRow("falla más tarde, cancela") << esperaYTermina(4) << 300 << false << false;
    QTest::newRow("falla mientras se avisa, guarda") << esperaYTermina(3) << 300 << true << true;
}

// An opener that fails after its wait: told then, and the workbook, still
// there, offered to be saved; its folder goes once the dialog is answered. A
// failure that comes while the user still reads "being opened" is told
// after that box is closed, not over it.
void tst_exportagrilla::abridorQueFallaDespues() {
    QFETCH(QString, guion);
    QFETCH(int, espera);
    QFETCH(bool, alAvisar);
    QFETCH(bool, guarda);
    Exportacion x;
    seams::setDesktopHandler({});
    x.llena(kMuestra);
    Abridor a(x.e.temporal(), guion);
    desktop::setOpenerWaitMs(espera);
    const QString destino = QDir(x.e.temporal()).filePath("seguimiento.xlsx");
    if (guarda) x.e.rutas << destino;
    int textosAlCerrarElAviso = -1;
    if (alAvisar) {
        x.e.alMensaje = [&](const seams::Message& m) {
            if (!m.text.startsWith("El libro de Excel se está abriendo")) return;
            a.libera();
            QVERIFY(QTest::qWaitFor([] { return desktop::openersRunning() == 0; }, 10000));
            QTest::qWait(50);     // its verdict is delivered meanwhile
            textosAlCerrarElAviso = int(x.e.mensajes.size());
        };
    }

    QVERIFY(ExportaGrillaExcel(&x.grilla, kEncabezadoAzul));
    const QString libro = a.libro();
    const QString carpeta = QFileInfo(libro).absolutePath();
    QCOMPARE(x.e.textos().value(0), TextoLibroAbriendose(libro));
    if (alAvisar) {
        // nothing else was shown while the box was open
        QCOMPARE(textosAlCerrarElAviso, 1);
    } else {
        QCOMPARE(x.e.textos().size(), 1);
        QVERIFY(x.e.dialogos.isEmpty());
        QVERIFY(QFileInfo::exists(libro));
        QVERIFY(SafeFile::folderHeld(carpeta));
        a.libera();
    }
    QTRY_VERIFY_WITH_TIMEOUT(x.e.mensajes.size() == 3, 20000);
    QCOMPARE(x.e.textos(), (QStringList{TextoLibroAbriendose(libro), TextoLibroNoAbierto(libro),
                                        guarda ? TextoLibroGuardado(destino) : TextoLibroNoGuardado()}));
    QCOMPARE(x.e.mensajes[1].title, QString("Sistema"));
    QCOMPARE(x.e.mensajes[1].icon, QMessageBox::Warning);
    QCOMPARE(x.e.dialogos.size(), 1);
    QCOMPARE(x.e.dialogos.first().caption, TituloGuardarLibro());
    QCOMPARE(QFile::exists(destino), guarda);
    if (guarda) QCOMPARE(XlsxWorkbook::open(destino).cell(2, 1).toString(), QString("01234567"));
    QVERIFY(!QFileInfo::exists(carpeta));
    QVERIFY(x.temporalesVacios());
}

namespace {
// The program's end, as a copy of this process that exits at once.
bool terminaUnaCopia() {
    const pid_t hijo = fork();
    if (hijo == 0) {
        alarm(20);
        std::exit(0);
    }
    int estado = 0;
    return hijo > 0 && waitpid(hijo, &estado, 0) == hijo && WIFEXITED(estado);
}
}  // namespace

// A workbook whose opener is still at work may be on screen in its program:
// the program's end leaves it, and a later start's sweep removes it only
// once that opener has ended.
void tst_exportagrilla::libroDeUnAbridorQueSigue() {
    Exportacion x;
    seams::setDesktopHandler({});
    x.llena(kMuestra);
    Abridor a(x.e.temporal(), esperaYTermina(0));
    desktop::setOpenerWaitMs(300);
    QVERIFY(ExportaGrillaExcel(&x.grilla, kEncabezadoAzul));
    const QString libro = a.libro();
    QCOMPARE(x.e.textos(), QStringList{TextoLibroAbriendose(libro)});

    QVERIFY(terminaUnaCopia());
    QVERIFY(QFileInfo::exists(libro));

    // the next start, this program gone: its folder is named after a process
    // that no longer runs
    QProcess ido;
    ido.start("true");
    QVERIFY(ido.waitForStarted());
    const qint64 muerto = ido.processId();
    QVERIFY(ido.waitForFinished());
    QDir temporales(x.temporales());
    const QString carpeta = QFileInfo(libro).absolutePath();
    const QString dejada = temporales.filePath(QFileInfo(carpeta).fileName().replace(
        QString("-%1-").arg(QCoreApplication::applicationPid()), QString("-%1-").arg(muerto)));
    QVERIFY(dejada != carpeta);
    QVERIFY(temporales.rename(carpeta, dejada));
    SafeFile::removeLeftovers();
    QVERIFY(QFileInfo::exists(QDir(dejada).filePath("Libro1.xlsx")));

    a.libera();
    QTRY_COMPARE(desktop::openersRunning(), 0);
    SafeFile::removeLeftovers();
    QVERIFY(!QFileInfo::exists(dejada));
    QCOMPARE(x.e.textos().size(), 1);
}

// A grid that reads its rows as it scrolls, whose statement fails at row
// 301 when the export reads on: the failure is told in the "Sistema" box, no
// workbook of a part of the rows is written or opened, and the next query
// exports whole.
void tst_exportagrilla::lecturaQueFalla() {
    Exportacion x;
    lecturafallida::registra(gConexion);
    lecturafallida::valor() = "301";
    auto sinFalla = qScopeGuard([] { lecturafallida::valor().clear(); });
    const QString sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                        "SELECT printf('%08d', i) AS NRODNI, i AS Orden FROM n WHERE falla_lectura(i)";
    x.modelo.setQuery(gConexion, sql);
    QCOMPARE(x.modelo.rowCount(), RowsModel::kLote);
    QVERIFY(!ExportaGrillaExcel(&x.grilla, kEncabezadoAzul));
    QCOMPARE(x.e.mensajes.size(), 1);
    QCOMPARE(x.e.mensajes.first().title, QString("Sistema"));
    QCOMPARE(x.e.mensajes.first().icon, QMessageBox::Critical);
    QVERIFY2(x.e.ultimoTexto().startsWith(QString::fromUtf8(kFallaLecturaGrilla)), qPrintable(x.e.ultimoTexto()));
    QVERIFY2(x.e.ultimoTexto().contains(lecturafallida::kTexto), qPrintable(x.e.ultimoTexto()));
    QVERIFY(!x.modelo.readError().isEmpty());
    QVERIFY(x.abiertos.isEmpty());
    QVERIFY(x.e.dialogos.isEmpty());
    QVERIFY(x.temporalesVacios());

    lecturafallida::valor().clear();
    x.e.limpiaMensajes();
    x.modelo.setQuery(gConexion, sql);
    QVERIFY(ExportaGrillaExcel(&x.grilla, kEncabezadoAzul));
    QCOMPARE(XlsxWorkbook::open(x.abiertos.value(0)).lastRow(), 1001);
}

QTEST_MAIN(tst_exportagrilla)
#include "tst_exportagrilla.moc"
