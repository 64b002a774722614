// Every report file the program delivers loads and runs over the delivered
// database with a row of each layout of Registro: a field or column that its
// statement cannot give shows up here as an error, not on a user's screen.
#include "core/globales.h"
#include "platform/appfolder.h"
#include "platform/report.h"
#include "support/entorno.h"

#include <QDir>
#include <QtTest>

class tst_archivosreporte : public QObject {
    Q_OBJECT
private slots:
    void cadaArchivoCorre_data();
    void cadaArchivoCorre();
};

void tst_archivosreporte::cadaArchivoCorre_data() {
    QTest::addColumn<QString>("archivo");
    const QStringList archivos = QDir(KELTO_ASSETS_DIR).entryList({"*.rpt"}, QDir::Files, QDir::Name);
    QVERIFY(archivos.size() >= 20);
    for (const QString& a : archivos) QTest::newRow(qPrintable(a)) << a;
}

void tst_archivosreporte::cadaArchivoCorre() {
    QFETCH(QString, archivo);
    Entorno e;
    // One row of the current layout and one of the earlier card layout.
    gConexion.exec(
        "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, NroDosis, Edad, TipoEdad, "
        "Sexo, CCod_Ubi, CCod_INS, CCod_GRi, CCod_CoMor) VALUES "
        "(1102, '000010', '2010-05-10', 1, '01234567', '00', 1, 30, 'A', 'F', '010101', '01', 6, 1)");
    gConexion.exec(
        "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, NroDosis, Edad, TipoEdad, "
        "Sexo, CCod_Ubi, CCod_INS, CCod_GRi, CCod_CoMor, NroCarnet, Nombre, Apellidos, Fecha, NJornada, CFormato, "
        "NGrp1h, NGrp1m) VALUES "
        "(1104, '000011', '2010-05-11', 1, '', '00', 'P', 8, 'M', 'M', '010102', '01', 6, 1, 'DSZ0000001', 'ANA', "
        "'RIOS', '2010-05-11', 1, 1, 2, 3)");
    try {
        report::Run run(gConexion, report::Definition::load(appfolder::file(archivo)), QString(), {});
        QVERIFY(run.pageCount() >= 1);
        for (int p = 0; p < run.pageCount(); ++p) run.page(p);
    } catch (const report::ReportError& err) {
        QFAIL(qPrintable(archivo + ": " + err.message()));
    }
}

QTEST_MAIN(tst_archivosreporte)
#include "tst_archivosreporte.moc"
