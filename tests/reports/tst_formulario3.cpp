// The age-group tally into formulario3: its groups and sums at every level,
// and the table's rewrite as one piece of work.
#include "core/globales.h"
#include "reports/formulario3.h"
#include "support/entorno.h"

#include <QtTest>

namespace {

using Nivel = FiltraNivel::Nivel;

// Registrations of the earlier card layout: establishment (or institution),
// district of residence, institution type, day and the counted people.
void siembra() {
    // Establishment 1107 gets the same name as 1102, so two establishments of one name meet in one
    // tally.
    gConexion.exec("INSERT INTO T_Establec (CCod_Est, CNom_EST, CCodTEst, CCOD_DISA, CCOD_RED, CCOD_MRED, ESTCEST) "
                   "VALUES (1107, 'VALLEVERDE CENTRO', '03', 11, '01', '01', '1')");
    // Rows 999999, June, 8888, 0 and 2401 appear in no expected row. ESS0001 is counted only under
    // Otros. The two May 10 rows of 1102 add up to 1h=2+1=3 and 1m=1.
    gConexion.exec(
        "INSERT INTO Registro (CCod_Est, CCod_Ubi, CCod_INS, Fecha, NGrp1h, NGrp1m, NGrp2m, NGrp3h, NGrp4h) VALUES "
        "(1102, '010101', '01', '2010-05-10', 2, 1, NULL, NULL, NULL),"
        "(1102, '010101', '01', '2010-05-10', 1, NULL, NULL, NULL, NULL),"
        "(1102, '010101', '01', '2010-05-11', NULL, 6, NULL, NULL, NULL),"
        "(1102, '010101', '01', '2010-05-12', NULL, NULL, NULL, NULL, NULL),"
        "(1102, '999999', '01', '2010-05-10', 9, 9, NULL, NULL, NULL),"
        "(1102, '010101', '01', '2010-06-01', 9, 9, NULL, NULL, NULL),"
        "(1107, '010101', '01', '2010-05-10', 4, NULL, NULL, NULL, NULL),"
        "(1101, '010102', '01', '2010-05-10', NULL, NULL, 4, NULL, NULL),"
        "(1103, '010101', '01', '2010-05-10', NULL, NULL, NULL, 1, NULL),"
        "(1201, '010201', '01', '2010-05-10', 5, NULL, NULL, NULL, NULL),"
        "(2401, '020101', '01', '2010-05-10', 8, NULL, NULL, NULL, NULL),"
        "(8888, '010101', '01', '2010-05-10', 8, NULL, NULL, NULL, NULL),"
        "(0, '010101', '01', '2010-05-10', 8, NULL, NULL, NULL, NULL),"
        "('ESS0001', '010101', '02', '2010-05-10', NULL, NULL, NULL, NULL, 7)");
}

// formulario3 as lines "name / district / the sums that are not empty".
QStringList tabla() {
    // Rows are ordered by name, district and rowid, so two rows with equal names keep a stable
    // order.
    QStringList lineas;
    const ResultSet filas = gConexion.query("SELECT * FROM formulario3 ORDER BY CNom_EST, CNomUbi, rowid");
    for (const Row& f : filas) {
        QStringList sumas;
        // Group g and sex h or m name a column, e.g. g=1 and "h" read SumadeNGrp1h and print
        // "1h=3". Values that are not valid are left out.
        for (int g = 1; g <= 5; ++g)
            for (const char* s : {"h", "m"}) {
                const QVariant v = f.value(QString("SumadeNGrp%1%2").arg(g).arg(s));
                if (v.isValid()) sumas << QString("%1%2=%3").arg(g).arg(s, v.toString());
            }
        lineas << f.text("CNom_EST") + " / " + f.text("CNomUbi") + " / " + sumas.join(' ');
    }
    return lineas;
}

// The name and district shared by the centro rows. A row whose sums are all empty prints as
// exactly this prefix.
const QString kCentro = "VALLEVERDE CENTRO / VALLEVERDE - VALLEVERDE - VALLEVERDE / ";

}  // namespace

class tst_formulario3 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void niveles_data();
    void niveles();
    void sinFilasVaciaLaTabla();
    void fallaAMitadDejaLaTabla();
};

void tst_formulario3::niveles_data() {
    QTest::addColumn<int>("nivel");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("microred");
    QTest::addColumn<QString>("establecimiento");
    QTest::addColumn<QDate>("hasta");
    QTest::addColumn<QStringList>("filas");
    const QString hospital = "REGIONAL DE VALLEVERDE / VALLEVERDE - VALLEVERDE - SAN ISIDRO DEL VALLE / 2m=4";
    const QString instituto = QString::fromUtf8("DE SALUD DEL NIÑO / VALLEVERDE - VALLEVERDE - VALLEVERDE / 3h=1");
    const QString rioClaro = "DE APOYO RIO CLARO / VALLEVERDE - RIO CLARO - RIO CLARO / 1h=5";
    // one row per establishment, district and day; two establishments of one
    // name stay two rows; a group of empty values keeps empty sums
    const QStringList centro{kCentro + "1h=3 1m=1", kCentro + "1m=6", kCentro, kCentro + "1h=4"};
    const QDate fin(2010, 5, 31);
    QTest::newRow("direccion") << int(Nivel::Directorate) << "" << "" << "" << fin
                               << QStringList{rioClaro, instituto, hospital} + centro;
    QTest::newRow("red") << int(Nivel::Red) << "01" << "" << "" << fin << QStringList{instituto, hospital} + centro;
    QTest::newRow("otra red") << int(Nivel::Red) << "02" << "" << "" << fin << QStringList{rioClaro};
    QTest::newRow("microred") << int(Nivel::MicroRed) << "01" << "01" << "" << fin
                              << QStringList{instituto, hospital} + centro;
    // Establishment 1102 alone keeps the first three centro rows: May 10, May 11 and the empty May
    // 12.
    QTest::newRow("establecimiento") << int(Nivel::Establecimiento) << "01" << "01" << "1102" << fin
                                     << centro.mid(0, 3);
    // hospitals and institutes alike
    QTest::newRow("hospitales") << int(Nivel::Hospitales) << "" << "" << "" << fin
                                << QStringList{rioClaro, instituto, hospital};
    QTest::newRow("un instituto") << int(Nivel::Hospital) << "" << "" << "1103" << fin << QStringList{instituto};
    QTest::newRow("hospital de otra direccion") << int(Nivel::Hospital) << "" << "" << "2401" << fin << QStringList{};
    QTest::newRow("institucion") << int(Nivel::Otros) << "" << "" << "ESS0001" << fin
                                 << QStringList{"POLICLINICO DEL SEGURO VALLEVERDE / "
                                                "VALLEVERDE - VALLEVERDE - VALLEVERDE / 4h=7"};
    // Only May 10 of 1102: 1h=3 1m=1.
    QTest::newRow("un solo dia") << int(Nivel::Establecimiento) << "01" << "01" << "1102" << QDate(2010, 5, 10)
                                 << QStringList{kCentro + "1h=3 1m=1"};
}

void tst_formulario3::niveles() {
    QFETCH(int, nivel);
    QFETCH(QString, red);
    QFETCH(QString, microred);
    QFETCH(QString, establecimiento);
    QFETCH(QDate, hasta);
    QFETCH(QStringList, filas);
    Entorno e;
    e.configuraPunto(1, 11);
    siembra();
    // A row from an earlier tally must be gone after the call.
    gConexion.exec("INSERT INTO formulario3 (CNom_EST, CNomUbi) VALUES ('ANTERIOR', 'ANTERIOR')");
    FiltraNivel::Eleccion el{Nivel(nivel), red, microred, establecimiento};
    // The tally always starts on May 10; only hasta changes between rows.
    const ResultSet tally = LlenaFormulario3(gConexion, el, QDate(2010, 5, 10), hasta);
    QStringList esperado = filas, hay = tabla();
    esperado.sort();
    hay.sort();
    QCOMPARE(hay, esperado);
    // The returned tally has one row for each table row, with its sums named HombreN and MujerN.
    QCOMPARE(tally.size(), filas.size());
    if (!tally.isEmpty())
        QCOMPARE(tally.columns, (QStringList{"CNom_EST", "CNomUbi", "Hombre1", "Mujer1", "Hombre2", "Mujer2",
                                             "Hombre3", "Mujer3", "Hombre4", "Mujer4", "Hombre5", "Mujer5"}));
}

// Nothing to tally: the table holds no rows of an earlier tally.
void tst_formulario3::sinFilasVaciaLaTabla() {
    Entorno e;
    e.configuraPunto(1, 11);
    siembra();
    // The first tally fills the table. The 2011 one, which finds nothing, must leave it empty
    // instead of keeping May's rows.
    LlenaFormulario3(gConexion, {Nivel::Directorate, {}, {}, {}}, QDate(2010, 5, 1), QDate(2010, 5, 31));
    QVERIFY(!tabla().isEmpty());
    const ResultSet tally =
        LlenaFormulario3(gConexion, {Nivel::Directorate, {}, {}, {}}, QDate(2011, 5, 1), QDate(2011, 5, 31));
    QVERIFY(tally.isEmpty());
    QCOMPARE(tabla(), QStringList{});
}

// A failure while the rows are written leaves the table as it was.
void tst_formulario3::fallaAMitadDejaLaTabla() {
    Entorno e;
    e.configuraPunto(1, 11);
    siembra();
    gConexion.exec("INSERT INTO formulario3 (CNom_EST, CNomUbi, SumadeNGrp1h) VALUES ('ANTERIOR', 'X', 1)");
    // The trigger aborts the write partway, once a VALLEVERDE CENTRO row is inserted.
    gConexion.exec("CREATE TEMP TRIGGER falla BEFORE INSERT ON main.formulario3 "
                   "WHEN NEW.CNom_EST = 'VALLEVERDE CENTRO' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    QVERIFY_THROWS_EXCEPTION(DbError, LlenaFormulario3(gConexion, {Nivel::Directorate, {}, {}, {}},
                                                       QDate(2010, 5, 1), QDate(2010, 5, 31)));
    // The rewrite fails as a whole, so the earlier row remains and no new row is left.
    QCOMPARE(tabla(), QStringList{"ANTERIOR / X / 1h=1"});
    gConexion.exec("DROP TRIGGER temp.falla");
    LlenaFormulario3(gConexion, {Nivel::Directorate, {}, {}, {}}, QDate(2010, 5, 1), QDate(2010, 5, 31));
    // Once the trigger is dropped, the tally succeeds: three rows of other establishments plus
    // four centro rows make 7.
    QCOMPARE(tabla().size(), 7);
}

QTEST_MAIN(tst_formulario3)
#include "tst_formulario3.moc"
