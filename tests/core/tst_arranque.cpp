// Start-up and the core's shared procedures over the delivered database.
#include "core/frmseguridad.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "platform/appfolder.h"
#include "platform/datasources.h"
#include "platform/settings.h"
#include "support/entorno.h"

#include <QFile>
#include <QLineEdit>
#include <QtTest>

// Qt Test runs each private slot as a test. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row and builds its own Entorno each time.
class tst_arranque : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void baseEntregadaCifrada();
    void claveEquivocadaNoAbre();
    void inicioProponeAdmin();
    void sinBaseMuestraFallaYNoCreaArchivo();
    void baseEntregadaVacia();
    void devuelveValor_data();
    void devuelveValor();
    void devuelveValorClaveConComilla();
    void creaDsnRegistraUnaVez();
    void creaDsnConexionCerrada();
    void validaDosis_data();
    void validaDosis();
};

void tst_arranque::baseEntregadaCifrada() {
    // Tests that open the database themselves, directly or through the login, pass false here;
    // tests that query gConexion at once use the default Entorno.
    Entorno e(false);
    QFile f(appfolder::file(kArchivoBaseDatos));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A plain SQLite file begins with this header text, so its absence from the first 16 bytes
    // shows the delivered file is not stored unencrypted.
    QVERIFY(!f.read(16).startsWith("SQLite format 3"));
    // The settings file is the owner's alone.
    QCOMPARE(QFile::permissions(appfolder::file(kSettingsFile)) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
}

void tst_arranque::claveEquivocadaNoAbre() {
    Entorno e(false);
    Database db;
    // The wrong key must throw DbError, and the same file must then open with the installation's
    // key and show Registro, so the failure came from the key and not from the file.
    QVERIFY_THROWS_EXCEPTION(DbError, db.open(appfolder::file(kArchivoBaseDatos), "no-es-la-clave"));
    db.open(appfolder::file(kArchivoBaseDatos), InstallationSettings::current().databasePassword);
    QVERIFY(db.tableExists("Registro"));
}

void tst_arranque::inicioProponeAdmin() {
    Entorno e(false);
    frmseguridad login;
    // A successful load leaves the global connection open, proposes admin as the user, sets
    // gPrimeraVez to "0" and raises no message box.
    QVERIFY(login.load());
    QVERIFY(gConexion.isOpen());
    QCOMPARE(login.txtusuario->text(), QString("admin"));
    QCOMPARE(gPrimeraVez, QString("0"));
    QVERIFY(e.mensajes.isEmpty());
}

void tst_arranque::sinBaseMuestraFallaYNoCreaArchivo() {
    Entorno e(false);
    // With the file gone, load must fail with one critical box titled Sistema that does not show
    // the database password, and must not create a new file at that path.
    QVERIFY(QFile::remove(appfolder::file(kArchivoBaseDatos)));
    frmseguridad login;
    QVERIFY(!login.load());
    QVERIFY(!gConexion.isOpen());
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(e.mensajes[0].title, QString("Sistema"));
    QCOMPARE(e.mensajes[0].icon, QMessageBox::Critical);
    QVERIFY(!e.mensajes[0].text.contains(QString::fromUtf8(InstallationSettings::current().databasePassword)));
    QVERIFY(!QFile::exists(appfolder::file(kArchivoBaseDatos)));
}

void tst_arranque::baseEntregadaVacia() {
    Entorno e;
    for (const char* t : {"T_Sistema", "Registro", "RegisEn", "RegisEli"})
        QCOMPARE(gConexion.scalar(QString("SELECT count(*) FROM ") + t).toInt(), 0);
    // The key is bound in lower case while the row reads back ADMIN, so the lookup must match
    // regardless of case.
    auto admin = gConexion.queryOne("SELECT * FROM T_Usuario WHERE CUsuario = ?", {"admin"});
    QVERIFY(admin);
    QCOMPARE(admin->text("CUsuario"), QString("ADMIN"));
    QVERIFY(admin->text("CCla_Usu").trimmed().isEmpty());
    QCOMPARE(admin->text("CApP_Usu"), QString("ADMIN"));
    QCOMPARE(admin->text("CApM_Usu"), QString("ADMIN"));
    QCOMPARE(admin->text("DNI"), QString("99999999"));
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Jornada WHERE BActivo = 1").toInt(), 1);
}

void tst_arranque::devuelveValor_data() {
    QTest::addColumn<QString>("valor");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QVariant>("esperado");
    // With tipo 2 the value is read as a number: " 0012" finds code 12, "777" finds no row and
    // gives 0, code 13's NULL name gives an empty string, and "abc" is looked up as 0 and also
    // gives 0. With tipo 1, "12" is looked up as text.
    QTest::newRow("número con blancos y ceros") << " 0012" << 2 << QVariant("DISA DOCE");
    QTest::newRow("sin fila da 0") << "777" << 2 << QVariant(0);
    QTest::newRow("nombre nulo da vacío") << "13" << 2 << QVariant(QString(""));
    QTest::newRow("letras se buscan como 0") << "abc" << 2 << QVariant(0);
    QTest::newRow("texto") << "12" << 1 << QVariant("DISA DOCE");
}

void tst_arranque::devuelveValor() {
    QFETCH(QString, valor);
    QFETCH(int, tipo);
    QFETCH(QVariant, esperado);
    Entorno e;
    gConexion.exec("INSERT INTO T_DISAS (CCod_DISA, CNom_DISA, DISCEST) VALUES (12, 'DISA DOCE', '1')");
    gConexion.exec("INSERT INTO T_DISAS (CCod_DISA, CNom_DISA, DISCEST) VALUES (13, NULL, '1')");
    const QVariant r = DevuelveValor("CCod_DISA", "CNom_DISA", "T_DISAS", valor, tipo);
    QCOMPARE(r.toString(), esperado.toString());
    // Besides the text, SinFila must give the same answer for the result and for the expected
    // value.
    QCOMPARE(SinFila(r), SinFila(esperado));
}

void tst_arranque::devuelveValorClaveConComilla() {
    Entorno e;
    gConexion.exec("INSERT INTO T_Vacunador (DNI, CNombre) VALUES ('12''4', 'CON COMILLA')");
    gConexion.exec("INSERT INTO T_Vacunador (DNI, CNombre) VALUES ('124', 'SIN COMILLA')");
    // The quote in the key must match literally, finding its own row and not '124'. A key shaped
    // to widen the condition finds nothing, and the unchanged count of two rows shows no statement
    // ran from it.
    QCOMPARE(DevuelveValor("DNI", "CNombre", "T_Vacunador", "12'4", 1).toString(), QString("CON COMILLA"));
    QVERIFY(SinFila(DevuelveValor("DNI", "CNombre", "T_Vacunador", "x' OR '1'='1", 1)));
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Vacunador").toInt(), 2);
}

void tst_arranque::creaDsnRegistraUnaVez() {
    Entorno e;
    CreaDSN();
    // The first call registers RUZOZUV against the data folder's database file and sets
    // gDsnCreado; a second call keeps gConectado at 1 and shows no message.
    QCOMPARE(gDsnCreado, 1);
    QVERIFY(datasources::isRegistered("RUZOZUV"));
    QCOMPARE(datasources::fileOf("RUZOZUV"), appfolder::file(kArchivoBaseDatos));
    CreaDSN();
    QCOMPARE(gConectado, 1);
    QVERIFY(e.mensajes.isEmpty());
}

void tst_arranque::creaDsnConexionCerrada() {
    Entorno e;
    gConexion.close();
    // With the connection closed beforehand, CreaDSN must show exactly one critical box with this
    // text.
    CreaDSN();
    QCOMPARE(e.textos(), QStringList{QString::fromUtf8("Error en la Conexión !!!")});
    QCOMPARE(e.mensajes[0].icon, QMessageBox::Critical);
}

void tst_arranque::validaDosis_data() {
    QTest::addColumn<QString>("dosis");
    QTest::addColumn<QDate>("fecha");
    QTest::addColumn<bool>("errada");
    QTest::addColumn<QString>("inicioMensaje");
    // Card C-1 holds dose 1 of 2010-03-01. A second dose on 2010-03-31 is 30 days later and
    // accepted, while 2010-03-30 is 29 days and refused. A third dose on 2011-01-01 is 306 days
    // later, inside 720; one on 2012-03-01 is 731 days, past it.
    QTest::newRow("segunda a los 30 días") << "2" << QDate(2010, 3, 31) << false << "";
    QTest::newRow("segunda a los 29 días") << "2" << QDate(2010, 3, 30) << true << "La diferencia entre";
    QTest::newRow("primera otra vez") << "1" << QDate(2010, 4, 30) << true << "La Dosis ingresada no corresponde";
    QTest::newRow("tercera dentro de 720") << "3" << QDate(2011, 1, 1) << false << "";
    QTest::newRow("tercera pasado 720") << "3" << QDate(2012, 3, 1) << true << "La diferencia entre";
}

void tst_arranque::validaDosis() {
    QFETCH(QString, dosis);
    QFETCH(QDate, fecha);
    QFETCH(bool, errada);
    QFETCH(QString, inicioMensaje);
    Entorno e;
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NroCarnet, Fecha, NroDosis) "
                   "VALUES (1, '000001', '2010-03-01', 'C-1', '2010-03-01', 1)");
    ValidaDosis("C-1", dosis, fecha);
    QCOMPARE(gDosisErrada, errada);
    if (errada) {
        QCOMPARE(e.mensajes.size(), 1);
        QVERIFY2(e.ultimoTexto().startsWith(inicioMensaje), qPrintable(e.ultimoTexto()));
    } else {
        QVERIFY(e.mensajes.isEmpty());
    }
    // This call runs after a row that may have been refused, so it shows that a call which finds
    // nothing wrong clears gDosisErrada again.
    ValidaDosis("otro", "1", fecha);   // a card with no dose recorded
    QVERIFY(!gDosisErrada);
}

// QTEST_MAIN builds the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_arranque)
#include "tst_arranque.moc"
