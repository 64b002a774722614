// Packages packed with AES by another zip tool (7-Zip writes the "AE-2" form,
// with a CRC of 0): the receive takes them; a wrong password is told as the
// wrong password, and a package changed on its way as damaged, never as a
// wrong password; a traditional-encryption package is still taken.
#include "core/globales.h"
#include "exchange/envio_pasos.h"
#include "exchange/frmRecepcion.h"
#include "exchange/paquete.h"
#include "exchange/selectorarchivo.h"
#include "platform/settings.h"
#include "support/entorno.h"
#include "zip7z.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The six files of a real send of an establishment of network 01: formulario
// 000001 of 3 May with three rows.
void archivosDeUnEnvio(const QString& carpeta) {
    // This environment only exists inside this function, so the sending point it sets up is
    // separate from the receiving environment the test builds afterwards.
    Entorno e;
    e.configuraPunto(4, 11, "01", "01", 1102);
    e.ingresaUsuario("mnunez", "40000001");
    for (int i = 1; i <= 3; ++i)
        gConexion.exec(
            "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, CCod_Ubi, "
            "NroDosis, CCod_GpoE, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, CSuperDNI, FecReg, "
            "HoraReg, CUsuCreaDNI, CTipo_Punto, CCod_DisaPunto, CCod_REDPunto, CCod_MREDPunto, CCod_EstPunto) "
            "VALUES (1102, '000001', '2010-05-03', ?, ?, '00', '01', '010101', 1, '05', 34, 'A', 'F', 0, 3, 2, "
            "'41234567', '42345678', '2010-05-03', '09:15:00', '40000001', '4', 11, '01', '01', 1102)",
            {i, QString("4500000%1").arg(i)});
    // Three rows are inserted, one per loop pass, with distinct row numbers and documents, so
    // staging the range 1 to 10 May must take exactly three rows before enviar writes the send's
    // files into carpeta.
    QVERIFY(envio::EnvioR(gConexion, {QDate(2010, 5, 1), QDate(2010, 5, 10), true}) == 3);
    envio::enviar(gConexion, carpeta);
}

// Counts the rows of formulario 000001 of 3 May. The test expects 3 after an accepted package and
// 0 after a refused one, so a refused receive must leave none of its rows behind.
int filas() {
    return gConexion
        .scalar("SELECT count(*) FROM Registro WHERE CCod_Est = 1102 AND NroFormula = '000001' AND DFechaVac = '2010-05-03'")
        .toInt();
}

}  // namespace

class tst_archivoaes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // Every row packs its archive with the external 7z, so a missing tool fails the whole test
        // up front.
        QVERIFY2(!QStandardPaths::findExecutable("7z").isEmpty(), "7z is missing (p7zip-full, scripts/dependencias.sh)");
    }
    void recibePaqueteDeOtraHerramienta_data();
    void recibePaqueteDeOtraHerramienta();
};

void tst_archivoaes::recibePaqueteDeOtraHerramienta_data() {
    QTest::addColumn<QString>("metodo");
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensaje");     // "" when received; "@" stands for the archive's name
    QTest::newRow("AES-256, recibido") << "AES256" << "bien" << "";
    // A wrong password must be reported as such, while the damaged rows below must never get this
    // text.
    QTest::newRow("AES-256, otra contraseña") << "AES256" << "clave" << "Password Invalido del archivo ha desempaquetar";
    QTest::newRow("AES-256, un byte cambiado")
        << "AES256" << "byte" << "El archivo @ está dañado (REGIS.DBF). Pida una nueva copia del archivo.";
    // a damaged AES field is told once, without asking to try again
    for (const char* dano : {"corto", "largo", "cortado", "fuerza", "version", "fabricante", "sal"})
        QTest::newRow(qPrintable(QStringLiteral("AES-256, campo AES %1").arg(dano)))
            << "AES256" << QStringLiteral("campo:%1").arg(dano)
            << "El archivo @ está dañado (REGIS.DBF). Pida una nueva copia del archivo.";
    // ZipCrypto rows check that a traditional-encryption package is still taken alongside AES.
    QTest::newRow("tradicional, recibido") << "ZipCrypto" << "bien" << "";
    QTest::newRow("tradicional, otra contraseña")
        << "ZipCrypto" << "clave" << "Password Invalido del archivo ha desempaquetar";
}

void tst_archivoaes::recibePaqueteDeOtraHerramienta() {
    QFETCH(QString, metodo);
    QFETCH(QString, caso);
    QFETCH(QString, mensaje);
    QTemporaryDir fuera;
    const QString carpeta = QDir(fuera.path()).filePath("envio");
    QVERIFY(QDir().mkpath(carpeta));
    archivosDeUnEnvio(carpeta);
    // The archive sits in fuera, beside the envio folder. Pointing the selector at fuera lists it,
    // and the lookup by exact name must find exactly one item.
    const QString zip = QDir(fuera.path()).filePath("4110210052010.zip");

    Entorno e;
    e.configuraPunto(2, 11, "01");
    e.ingresaUsuario("ADMIN", "10000000");
    // The right password is read only after the receiving point is configured. The "clave" case
    // packs with a different one instead.
    const QByteArray clave = InstallationSettings::current().packagePassword;
    EmpaquetaCon7z(carpeta, zip, paquete::Archivos(), metodo, caso == "clave" ? QByteArray("OtraClave123") : clave);
    if (caso == "byte") VolteaByteCifrado(zip, "REGIS.DBF", 16);
    // section(':', 1) keeps what follows the colon, so "campo:sal" passes "sal" as the damage to
    // apply to REGIS.DBF.
    if (caso.startsWith("campo:")) DanaCampoAes(zip, "REGIS.DBF", caso.section(':', 1));

    frmRecepcion f;
    f.load();
    f.show();
    QVERIFY(f.selector->setCarpeta(fuera.path()));
    const auto items = f.File1->findItems(QFileInfo(zip).fileName(), Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    // Clicking the centre of the item's rectangle selects it as a user would, and then
    // chameleonButton2 starts the receive.
    QTest::mouseClick(f.File1->viewport(), Qt::LeftButton, {}, f.File1->visualItemRect(items[0]).center());
    f.chameleonButton2->click();

    if (mensaje.isEmpty()) {
        QCOMPARE(filas(), 3);
        // A received package must not have shown any message that mentions the password.
        for (const auto& m : e.mensajes) QVERIFY2(!m.text.contains("Password"), qPrintable(m.text));
    } else {
        // Exactly one message is expected. For example, with "@" replaced, the damaged-package
        // text reads "El archivo 4110210052010.zip está dañado (REGIS.DBF)…".
        QCOMPARE(e.textos(), QStringList{QString(mensaje).replace("@", QFileInfo(zip).fileName())});
        QCOMPARE(filas(), 0);
    }
}

// QTEST_MAIN runs each private slot, and every row of the _data function runs the matching test
// once.
QTEST_MAIN(tst_archivoaes)
#include "tst_archivoaes.moc"
