// The duplicate-check views and the existence checks that create them.
#include "apoyo.h"
#include "core/globales.h"
#include "maintenance/copias.h"
#include "maintenance/vistas.h"
#include "platform/appfolder.h"
#include "platform/settings.h"
#include "support/entorno.h"

#include <QtTest>

// Each slot builds an Entorno before touching gConexion and reads the messages the code shows
// through e.mensajes and e.textos. All slots share the one global connection, so each slot first
// drops the views it will count.
class tst_vistas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void definicionesComoLasDeLaBase();
    void vistasHallanDuplicados();
    void objectExists_data();
    void objectExists();
    void objectExistsTipoInvalido();
    void objectExistsHallaEnHermana();
    void vistaExistenteNoSeReemplaza();
    void tableExistsSinHermana();
    void tableExistsConHermana();
    void fExistTable();
};

// vistasPresentes walks this list in this order, so every expected list of views in the tests must
// follow the same order, not the order the code creates them in.
static const QStringList kTodas = {"DupliCarnet", "DupliApe", "DupliCaApe", "DupliCarnet2",
                                   "DupliApe2", "DupliCaApe2", "DosisMax"};

// IF EXISTS lets this run whatever views are present, so a test counts only what the code under
// test creates afterwards.
static void borraVistas() {
    for (const QString& v : kTodas) gConexion.execScript("DROP VIEW IF EXISTS " + v);
}

// Returns the names from kTodas that exist as views, in kTodas order. A name that exists as a
// table is not counted.
static QStringList vistasPresentes() {
    QStringList p;
    for (const QString& v : kTodas)
        if (gConexion.viewExists(v)) p << v;
    return p;
}

// Column names are compared in lower case, so the checks do not depend on the letter case written
// in a view's SQL.
static QStringList enMinusculas(QStringList l) {
    for (QString& s : l) s = s.toLower();
    return l;
}

// The views that the code creates are the delivered database's own.
void tst_vistas::definicionesComoLasDeLaBase() {
    Entorno e;
    // There must be exactly one definition for each of the seven names, no more and no fewer.
    QCOMPARE(VistasDuplicados().size(), kTodas.size());
    for (const DefinicionVista& v : VistasDuplicados()) {
        // Reads the SQL that the delivered database stores for the view. Nothing is dropped first,
        // so this is the delivered view and not one the code made.
        const QString entregada =
            gConexion.scalar("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?", {v.nombre}).toString();
        QVERIFY2(!entregada.isEmpty(), qPrintable(v.nombre));
        // simplified() collapses runs of whitespace, so the two texts may differ only in spacing
        // and line breaks.
        QCOMPARE(entregada.simplified(), v.sql.simplified());
    }
}

void tst_vistas::vistasHallanDuplicados() {
    Entorno e;
    borraVistas();
    // All seven are created from scratch, and all seven must then be present.
    CreaVistasDuplicados(kTodas);
    QCOMPARE(vistasPresentes(), kTodas);
    auto ins = gConexion.prepare("INSERT INTO Registro (NroCarnet, Nombre, Apellidos, NJornada, NroDosis) "
                                 "VALUES (?, ?, ?, ?, ?)");
    // The first two rows differ only in the letter case of the card number, and both are on
    // jornada 1. The third row shares the first row's card number but has another name and jornada
    // 2. The checks below expect one row from DupliCarnet and DupliCaApe and none from
    // DupliCarnet2.
    ins.run({"ABC0000001", "ANA", "PEREZ", 1, "1"});
    ins.run({"abc0000001", "ANA", "PEREZ", 1, "2"});
    ins.run({"ABC0000001", "LUIS", "ROJAS", 2, "1"});
    QCOMPARE(gConexion.query("SELECT * FROM DupliCarnet").size(), 1);
    QCOMPARE(gConexion.query("SELECT * FROM DupliCaApe").size(), 1);
    QCOMPARE(gConexion.query("SELECT * FROM DupliCarnet2").size(), 0);
    auto fila = gConexion.queryOne("SELECT * FROM DupliApe");
    QVERIFY(fila);
    // DupliApe must give exactly these three columns in this order.
    QCOMPARE(enMinusculas(fila->columns()), QStringList({"apellidos", "nombre", "njornada"}));
}

// Each row gives the object type, the name asked for and the views expected afterwards, in kTodas
// order.
void tst_vistas::objectExists_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QStringList>("creadas");
    QTest::newRow("DupliApe") << "Queries" << "DupliApe" << QStringList({"DupliCarnet", "DupliApe", "DupliCaApe"});
    QTest::newRow("DupliApe2") << "Queries" << "DupliApe2"
                               << QStringList({"DupliCarnet2", "DupliApe2", "DupliCaApe2"});
    QTest::newRow("DosisMax") << "Tables" << "DosisMax" << QStringList({"DosisMax"});
    // A Forms request for DosisMax is expected to create DosisMax, just as the Tables request
    // does.
    QTest::newRow("formulario") << "Forms" << "DosisMax" << QStringList({"DosisMax"});
    QTest::newRow("otro nombre") << "Tables" << "Otra" << QStringList();
    // Names are matched in their exact letter case: the lower-case name creates nothing.
    QTest::newRow("nombre en minúsculas") << "Queries" << "dupliape2" << QStringList();
}

// Without the sibling's database nothing is found, and the named group of
// views is created in ours.
void tst_vistas::objectExists() {
    QFETCH(QString, tipo);
    QFETCH(QString, nombre);
    QFETCH(QStringList, creadas);
    Entorno e;
    borraVistas();
    QVERIFY(!ObjectExists_20(tipo, nombre));
    QCOMPARE(vistasPresentes(), creadas);
    // A name that is simply not found shows no message.
    QVERIFY(e.mensajes.isEmpty());
}

void tst_vistas::objectExistsTipoInvalido() {
    Entorno e;
    borraVistas();
    // The type must be written exactly as "Tables", "Queries" or "Forms". Lower case is rejected
    // with a critical message box, and no view is created.
    QVERIFY(!ObjectExists_20("tables", "DupliApe"));
    QCOMPARE(e.textos(), QStringList({"Object Name \"tables\" is an invalid argument to function ObjectExists_20!"}));
    QCOMPARE(e.mensajes[0].title, QString("ObjectExists_20"));
    QCOMPARE(e.mensajes[0].icon, QMessageBox::Critical);
    QCOMPARE(vistasPresentes(), QStringList());
}

void tst_vistas::objectExistsHallaEnHermana() {
    Entorno e;
    const QByteArray clave = InstallationSettings::current().siblingPassword;
    // A sibling file keyed with the installation's sibling password, so that ObjectExists_20 can
    // open it.
    creaBase(appfolder::file(kArchivoHermana), clave, 3, false);
    borraVistas();
    QVERIFY(ObjectExists_20("Tables", "Personas"));
    QVERIFY(ObjectExists_20("Queries", "Pares"));
    // An object found in the sibling leaves our database without any of the views.
    QCOMPARE(vistasPresentes(), QStringList());
    QVERIFY(!ObjectExists_20("Tables", "Pares"));    // a view is not a table
}

void tst_vistas::vistaExistenteNoSeReemplaza() {
    Entorno e;
    borraVistas();
    // A view named DupliApe already exists with a body of our own.
    gConexion.execScript("CREATE VIEW DupliApe AS SELECT 1 AS Propia");
    QVERIFY(!ObjectExists_20("Queries", "DupliApe"));
    // The existing view keeps its single column Propia, so it was neither dropped nor replaced.
    QCOMPARE(gConexion.columnsOf("DupliApe"), QStringList({"Propia"}));
    // The rest of DupliApe's group is still created around the existing view.
    QCOMPARE(vistasPresentes(), QStringList({"DupliCarnet", "DupliApe", "DupliCaApe"}));
}

// The sibling's database that does not open goes to the caller; nothing is created.
void tst_vistas::tableExistsSinHermana() {
    Entorno e;
    borraVistas();
    // No sibling file exists here, so the open fails with DbError instead of returning false.
    QVERIFY_THROWS_EXCEPTION(DbError, TableExists("Quenvar", "DupliApe"));
    QCOMPARE(vistasPresentes(), QStringList());
}

// Whatever names it is given, the answer is the same; the views it creates
// are the wide ones that the card screens read.
void tst_vistas::tableExistsConHermana() {
    Entorno e;
    creaBase(appfolder::file(kArchivoHermana), InstallationSettings::current().siblingPassword, 3, false);
    borraVistas();
    QVERIFY(!TableExists("Quenvar", "DupliApe"));
    // Only DupliCarnet and DupliApe are created here, not DupliCaApe.
    QCOMPARE(vistasPresentes(), QStringList({"DupliCarnet", "DupliApe"}));
    QCOMPARE(enMinusculas(gConexion.columnsOf("DupliApe")), QStringList({"apellidos", "nombre", "njornada"}));
    QCOMPARE(enMinusculas(gConexion.columnsOf("DupliCarnet")), QStringList({"nrocarnet", "njornada"}));
    QVERIFY(!TableExists("Otra", "Personas"));

    Database hermana;
    hermana.open(appfolder::file(kArchivoHermana), InstallationSettings::current().siblingPassword);
    // A table named DupliApe is added to the sibling file, with no other change.
    hermana.execScript("CREATE TABLE DupliApe (x)");
    hermana.close();
    // After that table exists, the answer turns true even for names that exist nowhere.
    QVERIFY(TableExists("Cualquiera", "Nada"));
}

void tst_vistas::fExistTable() {
    Entorno e;
    // Registro is a table in the delivered database.
    QVERIFY(::fExistTable("Registro"));
    QVERIFY(!::fExistTable("registro"));      // letter case counts
    QVERIFY(!::fExistTable("DupliApe"));      // a view is not a table
    // The global connection is closed here. The check then throws instead of answering false.
    gConexion.close();
    QVERIFY_THROWS_EXCEPTION(DbError, ::fExistTable("Registro"));
}

QTEST_MAIN(tst_vistas)
#include "tst_vistas.moc"
