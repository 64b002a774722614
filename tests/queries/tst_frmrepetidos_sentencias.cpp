// The card screens' statements on a fixture: the consult by card, names and
// surnames (padding, substring, typed wildcards), the union of ministry
// establishments and outside institutions, and the duplicates per jornada.
#include "fixture_carnets.h"
#include "queries/carnets.h"
#include "support/entorno.h"

#include <QtTest>

using namespace carnets;

// Registering the enums lets them be QTest::addColumn types and read back with QFETCH.
Q_DECLARE_METATYPE(carnets::Modo)
Q_DECLARE_METATYPE(carnets::Por)
Q_DECLARE_METATYPE(carnets::Jornada)

namespace {

// "id/establishment" of each row, in the statement's order.
QStringList filas(const Sentencia& s) {
    QStringList out;
    // Runs the statement's SQL with its bound values, as the screens would.
    for (const Row& r : gConexion.query(s.sql, s.valores)) out << r.text("CDireccion") + "/" + r.text("CNom_Est");
    return out;
}

}  // namespace

class tst_frmrepetidos_sentencias : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rellenaCarnet_data();
    void rellenaCarnet();
    void filasDeLaSentencia_data();
    void filasDeLaSentencia();
    void sinSentencia_data();
    void sinSentencia();
    void columnasDeCadaPantalla();
    void vistaAusenteFalla();
};

void tst_frmrepetidos_sentencias::rellenaCarnet_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("relleno");
    QTest::addColumn<bool>("hayCarnet");
    // Blank and all-zero texts pad to "0000000" but do not count as a card.
    QTest::newRow("vacio") << "" << "0000000" << false;
    QTest::newRow("blancos") << "   " << "0000000" << false;
    QTest::newRow("ceros") << "0000000" << "0000000" << false;
    QTest::newRow("doce") << "12" << "0000012" << true;
    QTest::newRow("tres cifras") << "123" << "0000123" << true;
    QTest::newRow("siete") << "1234567" << "1234567" << true;
    // Surrounding blanks are dropped before padding: " 77 " becomes "0000077".
    QTest::newRow("con blancos") << " 77 " << "0000077" << true;
}

void tst_frmrepetidos_sentencias::rellenaCarnet() {
    QFETCH(QString, texto);
    QFETCH(QString, relleno);
    QFETCH(bool, hayCarnet);
    QCOMPARE(RellenaCarnet(texto), relleno);
    // Padding a padded value changes nothing, and CarnetNuevo joins the acronym to the padded
    // digits, "DVV" with "12" giving "DVV0000012".
    QCOMPARE(RellenaCarnet(relleno), relleno);
    QCOMPARE(HayCarnet(texto), hayCarnet);
    QCOMPARE(CarnetNuevo("DVV", texto), "DVV" + relleno);
}

void tst_frmrepetidos_sentencias::filasDeLaSentencia_data() {
    QTest::addColumn<Modo>("modo");
    QTest::addColumn<QStringList>("busqueda");      // acronym, digits, names, surnames
    QTest::addColumn<Por>("por");
    QTest::addColumn<Jornada>("jornada");
    QTest::addColumn<QStringList>("esperadas");

    // All consult rows pass these same values for por and jornada.
    const Por p = Por::Carnet;
    const Jornada j = Jornada::Primera;
    const QString cs = "C.S. VALLEVERDE CENTRO", vc = "VALLEVERDE CENTRO";
    const QString ess = "POLICLINICO DEL SEGURO VALLEVERDE";
    auto consulta = [&](const char* nombre, QStringList b, QStringList esperadas) {
        QTest::newRow(nombre) << Modo::Consultar << b << p << j << esperadas;
    };
    // the card compared whole with the acronym and the seven digits; card and
    // dose descending; the outside institution named by Institucion
    consulta("carnet sin rellenar", {"DVV", "12", "", ""}, {"A3/" + ess, "A2/" + vc, "A1/" + vc});
    consulta("carnet relleno", {"DVV", "0000012", "", ""}, {"A3/" + ess, "A2/" + vc, "A1/" + vc});
    // The acronym is part of the comparison, so DSZ with the digits 12 finds nothing.
    consulta("otro acronimo", {"DSZ", "12", "", ""}, {});
    // An all-zero card is ignored and only the name filters.
    consulta("ceros no son carnet", {"DVV", "0000000", "JUAN", ""},
             {"C3/" + vc, "C2/" + vc, "C1/" + vc});
    consulta("nombre al inicio", {"", "", "JUAN", ""}, {"C3/" + vc, "C2/" + vc, "C1/" + vc});
    // Lower-case "carlos" still finds the C rows.
    consulta("nombre al final", {"", "", "carlos", ""}, {"C3/" + vc, "C2/" + vc, "C1/" + vc});
    consulta("nombre en medio y apellidos", {"", "", "ARIAN", "DIAZ"}, {"B2/LOS SAUCES"});
    consulta("carnet nombres y apellidos", {"DSZ", "500", "MARIANA", "ROJAS D"}, {"B2/LOS SAUCES"});
    // Conditions combine: card 12 together with ROSA gives no row.
    consulta("carnet y nombres sin fila", {"DVV", "12", "ROSA", ""}, {});
    consulta("carnet y apellidos", {"DVV", "12", "", "LOPEZ"}, {"A3/" + ess, "A2/" + vc, "A1/" + vc});
    // typed wildcards are plain characters
    consulta("guion bajo", {"", "", "N_C", ""}, {"C1/" + vc});
    // "N_C" finds only C1 and "N\\C" only C3, so neither the underscore nor the backslash acts as
    // a pattern.
    consulta("barra invertida", {"", "", "N\\C", ""}, {"C3/" + vc});
    consulta("porcentaje", {"", "", "%", ""}, {});
    consulta("porcentaje en apellidos", {"", "", "", "QUI%"}, {});
    // two registrations alike in every shown column come once; a type
    // outside the labels keeps its plain name in the consult
    consulta("filas iguales una vez", {"", "", "ROSA", ""}, {"E1/POSTA MOVIL"});

    auto duplicados = [&](const char* nombre, Por por, Jornada jornada, QStringList esperadas) {
        // Every duplicates row passes the same search values; the duplicates statements further
        // down are built with no search at all.
        QTest::newRow(nombre) << Modo::Duplicados << QStringList{"DVV", "12", "ANA", ""} << por << jornada << esperadas;
    };
    // the first jornada counts a card whatever its doses; the rows of the
    // unknown establishment and district count but are not listed
    duplicados("carnet 1ra", Por::Carnet, Jornada::Primera, {"A2/" + cs, "A1/" + cs});
    duplicados("carnet 2da", Por::Carnet, Jornada::Segunda, {"B1/P.S. LOS SAUCES"});
    // The consult shows E1 under "POSTA MOVIL", but here its establishment comes out empty.
    duplicados("carnet 3ra sin etiqueta", Por::Carnet, Jornada::Tercera, {"E1/"});
    // "Todas": a first-jornada row whose card and dose are a group of the second
    duplicados("carnet todas", Por::Carnet, Jornada::Todas,
               {"B1/P.S. LOS SAUCES", "B2/P.S. LOS SAUCES", "A1/" + cs, "E1/"});
    duplicados("nombres 1ra", Por::Nombres, Jornada::Primera, {"A2/" + cs, "A1/" + cs});
    duplicados("nombres 2da", Por::Nombres, Jornada::Segunda, {"B1/P.S. LOS SAUCES"});
    duplicados("nombres todas", Por::Nombres, Jornada::Todas, {"A1/" + cs, "B1/P.S. LOS SAUCES", "E1/"});
    duplicados("carnet y nombres 1ra", Por::CarnetNombres, Jornada::Primera, {"A2/" + cs, "A1/" + cs});
    duplicados("carnet y nombres todas", Por::CarnetNombres, Jornada::Todas,
               {"B1/P.S. LOS SAUCES", "A1/" + cs, "E1/"});
}

void tst_frmrepetidos_sentencias::filasDeLaSentencia() {
    QFETCH(Modo, modo);
    QFETCH(QStringList, busqueda);
    QFETCH(Por, por);
    QFETCH(Jornada, jornada);
    QFETCH(QStringList, esperadas);
    // Each data row gets a fresh environment and fixture, so no row sees another's data.
    Entorno e;
    fixture::siembraConsultas();
    // both screens read the same rows
    for (Columnas columnas : {Columnas::Consulta, Columnas::Correccion}) {
        const Sentencia s =
            ArmaSentencia(columnas, modo, {busqueda[0], busqueda[1], busqueda[2], busqueda[3]}, por, jornada);
        // On failure the statement's own message is printed.
        QVERIFY2(s.valida(), qPrintable(s.mensaje));
        QCOMPARE(filas(s), esperadas);
    }
}

void tst_frmrepetidos_sentencias::sinSentencia_data() {
    QTest::addColumn<Modo>("modo");
    QTest::addColumn<QStringList>("busqueda");
    QTest::addColumn<Jornada>("jornada");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("sin valores") << Modo::Consultar << QStringList{"DVV", "", " ", "  "} << Jornada::Primera
                                 << QString::fromUtf8("Escriba valores para la Búsqueda...!!!");
    QTest::newRow("carnet de ceros") << Modo::Consultar << QStringList{"DVV", "0000000", "", ""} << Jornada::Primera
                                     << QString::fromUtf8("Escriba valores para la Búsqueda...!!!");
    QTest::newRow("sin modo") << Modo::Ninguno << QStringList{"DVV", "12", "", ""} << Jornada::Primera
                              << " Falta Elegir Tipo de Consulta...!!!";
    QTest::newRow("sin jornada") << Modo::Duplicados << QStringList{"DVV", "12", "", ""} << Jornada::Ninguna
                                 << QString::fromUtf8(" Falta Elegir el Nº de Jornada...!!!");
}

void tst_frmrepetidos_sentencias::sinSentencia() {
    QFETCH(Modo, modo);
    QFETCH(QStringList, busqueda);
    QFETCH(Jornada, jornada);
    QFETCH(QString, mensaje);
    const Sentencia s =
        ArmaSentencia(Columnas::Consulta, modo, {busqueda[0], busqueda[1], busqueda[2], busqueda[3]}, Por::Carnet, jornada);
    QVERIFY(!s.valida());
    QCOMPARE(s.mensaje, mensaje);
    // An invalid statement has no SQL; this test opens no Entorno, so none of these checks needs
    // the database.
    QVERIFY(s.sql.isEmpty());
}

// The query screen's duplicates carry no jornada; the correction screen's
// rows carry their keys in both modes.
void tst_frmrepetidos_sentencias::columnasDeCadaPantalla() {
    Entorno e;
    fixture::siembraConsultas();
    auto columnas = [](const Sentencia& s) {
        // prepare() gives the column names without running the statement, and lower-casing them
        // makes the comparison ignore case.
        QStringList c = gConexion.prepare(s.sql).columns();
        for (QString& n : c) n = n.toLower();
        return c;
    };
    const QStringList base = {"nroformula", "nrodosis", "nrocarnet", "nombre", "apellidos", "cdireccion", "sexo",
                              "cnomubi", "cnom_est", "fecha", "cdes_gpoe", "cdes_gri"};
    const Busqueda b{"DVV", "12", "", ""};
    QCOMPARE(columnas(SentenciaConsulta(Columnas::Consulta, b)), QStringList{"njornada"} + base);
    QCOMPARE(columnas(SentenciaDuplicados(Columnas::Consulta, Por::Carnet, Jornada::Todas)), base);
    // The correction screen puts its keys ccod_est, cformato and njornada in front of the same
    // base, in both modes.
    const QStringList correccion = QStringList{"ccod_est", "cformato", "njornada"} + base;
    QCOMPARE(columnas(SentenciaConsulta(Columnas::Correccion, b)), correccion);
    QCOMPARE(columnas(SentenciaDuplicados(Columnas::Correccion, Por::Nombres, Jornada::Segunda)), correccion);

    // the grid takes the columns by name in its own order
    const Sentencia segunda = SentenciaDuplicados(Columnas::Consulta, Por::Carnet, Jornada::Segunda);
    // OrdenaColumnas arranges the result in the grid's own column order, taking each column by
    // name.
    const ResultSet r = OrdenaColumnas(gConexion.query(segunda.sql, segunda.valores), ColumnasGrilla(Columnas::Consulta));
    QCOMPARE(r.columns.first(), "NJornada");
    QCOMPARE(r.size(), 1);
    // NJornada, which the duplicates statement lacks, still comes first in the grid's order,
    // holding an invalid value.
    QVERIFY(!r[0]["NJornada"].isValid());
    QCOMPARE(r[0].text("NroCarnet"), "DSZ0000500");
    QCOMPARE(r[0].text("CNomUbi"), "VALLEVERDE - VALLEVERDE - SAN ISIDRO DEL VALLE");
    QCOMPARE(r[0].text("CDes_GpoE"), QString::fromUtf8("19 A 29 AÑOS"));
    QCOMPARE(r[0].text("CDes_GRi"), "POBLACION GENERAL");
}

void tst_frmrepetidos_sentencias::vistaAusenteFalla() {
    Entorno e;
    gConexion.execScript("DROP VIEW DupliApe2");
    const Sentencia s = SentenciaDuplicados(Columnas::Consulta, Por::Nombres, Jornada::Tercera);
    // Building the statement does not touch the database; the missing DupliApe2 only shows when
    // the query runs, which throws DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, gConexion.query(s.sql, s.valores));
}

QTEST_MAIN(tst_frmrepetidos_sentencias)
#include "tst_frmrepetidos_sentencias.moc"
