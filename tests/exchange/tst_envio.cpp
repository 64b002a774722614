// The send screen: its list follows the range and the option, and a send
// leaves at the chosen folder a package that opens with the exchange
// password (in our reader, in 7-Zip and in an outside dBase reader) holding
// every row of the range; only then are exactly those rows marked sent.
#include "app/registro_pantallas.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "core/pantallas.h"
#include "exchange/envio_pasos.h"
#include "exchange/frmEnvioRango.h"
#include "exchange/paquete.h"
#include "platform/dbf.h"
#include "platform/settings.h"
#include "platform/zip.h"
#include "support/entorno.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>
#include <optional>

namespace {

// A formulario of `filas` rows; the first row modified when asked.
void formulario(qint64 est, const QString& nro, const QDate& fecha, int filas, const QString& enviado = "0",
                bool modificado = false) {
    for (int i = 1; i <= filas; ++i) {
        const bool mod = modificado && i == 1;
        gConexion.exec(
            "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, CCod_Ubi, "
            "NroDosis, CCod_GpoE, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, CSuperDNI, FecReg, "
            "HoraReg, CUsuCreaDNI, CUsuModDNI, FecMod, HoraMod, CTipo_Punto, CCod_DisaPunto, CCod_REDPunto, "
            "CCod_MREDPunto, CCod_EstPunto, CCtrlEnvio) "
            "VALUES (?, ?, ?, ?, ?, '00', '01', '010101', 1, ' 05 ', 34, 'A', 'F', 0, 3, 2, ' 41234567', '42345678 ', "
            "'2010-05-03', '09:15:00', '40000001', ?, ?, ?, '4', 11, '01', '01', 1102, ?)",
            {est, nro, fecha.toString("yyyy-MM-dd"), i, QString("%1%2").arg(est % 100, 2, 10, QChar('0')).arg(i, 6, 10, QChar('0')),
             mod ? QVariant("40000002") : QVariant(), mod ? QVariant("2010-05-04") : QVariant("2010-05-04"),
             mod ? QVariant("11:00:00") : QVariant(), enviado});
    }
}

QString estado(qint64 est, const QString& nro, const QDate& fecha) {
    return gConexion
        .scalar("SELECT group_concat(CCtrlEnvio, '') FROM Registro WHERE CCod_Est = ? AND NroFormula = ? AND DFechaVac = ?",
                {est, nro, fecha.toString("yyyy-MM-dd")})
        .toString();
}

int pendientes() { return gConexion.scalar("SELECT count(*) FROM Registro WHERE CCtrlEnvio = '0'").toInt(); }

// Whether another connection to the file (a second copy of the program) can
// write now, without waiting.
bool otraPuedeEscribir() {
    Database otra;
    otra.open(gConexion.path(), InstallationSettings::current().databasePassword);
    otra.exec("PRAGMA busy_timeout = 0");
    try {
        Transaction t(otra);
        otra.exec("DELETE FROM RegisEli WHERE 0");
        t.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

QString sieteZip() { return QStandardPaths::findExecutable("7z"); }

// What a folder holds, hidden entries (a send's own folder) included.
QStringList contenido(const QString& carpeta) {
    return QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray lee(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class tst_envio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pantallaRegistrada();
    void cargaSinFormularios();
    void listaSigueElRango();
    void envioCompleto();
    void paqueteAbreFuera();
    void restosDeUnEnvioFallidoNoViajan();
    void destinoEnLaCarpetaDeTrabajo_data();
    void destinoEnLaCarpetaDeTrabajo();
    void destinoExistente_data();
    void destinoExistente();
    void empaqueFallidoNoMarcaNada_data();
    void empaqueFallidoNoMarcaNada();
    void copiaFallidaNoMarcaNada_data();
    void copiaFallidaNoMarcaNada();
    void marcaSoloLoPreparado();
    void cambiosDuranteLaPreguntaQuedanPendientes();
    void retenidosDuranteLaPregunta_data();
    void retenidosDuranteLaPregunta();
    void formularioSeMarcaEntero_data();
    void formularioSeMarcaEntero();
    void indiceDeLosPendientes();

private:
    // A level-4 installation with three formularios: two in May (one of them
    // already sent), one in June; and one of an establishment not in T_Establec.
    void prepara(Entorno& e);
    std::unique_ptr<frmEnvioRango> abre();
};

void tst_envio::prepara(Entorno& e) {
    e.configuraPunto(4, 11, "01", "01", 1102);
    e.ingresaUsuario("mnunez", "40000001");
    gConexion.exec("INSERT INTO Integrante (DNI, CNombre, CApP_Int, CApM_Int, CNom_Int, CCod_Est, BChkEnvio, codenviado) "
                   "VALUES ('42345678', 'PEÑA ÁVILA JOSÉ', 'PEÑA', 'ÁVILA', 'JOSÉ', '1102', 0, 0)");
    gConexion.exec("INSERT INTO T_Vacunador (DNI, CNombre, CApP_Int, CApM_Int, CNom_Int, CCod_Est, BChkEnvio, codenviado) "
                   "VALUES ('41234567', 'NÚÑEZ CÁRDENAS MARÍA', 'NÚÑEZ', 'CÁRDENAS', 'MARÍA', '1102', 0, 0)");
    gConexion.exec("INSERT INTO RegisEli VALUES (1102, '000003', '2010-04-20')");
    formulario(1102, "000001", QDate(2010, 5, 3), 4, "0", true);
    formulario(1102, "000001", QDate(2010, 5, 4), 2);          // same number, another day
    formulario(1102, "000002", QDate(2010, 5, 5), 3, "1");     // already sent
    formulario(9999, "000007", QDate(2010, 5, 6), 2);          // establishment unknown here
    formulario(1102, "000004", QDate(2010, 6, 2), 5);          // after the range
}

std::unique_ptr<frmEnvioRango> tst_envio::abre() {
    auto f = std::make_unique<frmEnvioRango>();
    f->load();
    f->show();
    return f;
}

// Opened by its name, as the main window's "B4" and menu item open it, the
// screen sends into the chosen folder.
void tst_envio::pantallaRegistrada() {
    Entorno e;
    prepara(e);
    pantallas::limpia();
    RegistraPantallas();
    QVERIFY(pantallas::existe("frmEnvioRango"));
    pantallas::muestra("frmEnvioRango");
    QCOMPARE(e.modales, QStringList{"frmEnvioRango"});
    auto* f = qobject_cast<frmEnvioRango*>(pantallas::instancia("frmEnvioRango"));
    QVERIFY(f);
    const QString destino = QDir(e.temporal()).filePath("usb");
    QDir().mkpath(destino);
    e.rutas << destino;
    f->Dir1->click();
    f->chameleonButton2->click();
    QCOMPARE(e.ultimoTexto(), QString("EL ENVIO DE LA INFORMACION HA CONCLUIDO...!!!"));
    QVERIFY(QFile::exists(QDir(destino).filePath("4110210052010.zip")));
    pantallas::olvidaInstancias();
    pantallas::limpia();
}

void tst_envio::cargaSinFormularios() {
    Entorno e;
    e.configuraPunto(4, 11, "01", "01", 1102);
    auto f = abre();
    QCOMPARE(f->windowTitle(), QString("ENVIO DE INFORMACION"));
    QCOMPARE(f->DTPicker2->date(), QDate(2008, 2, 7));
    QCOMPARE(f->DTPicker1->date(), QDate(2010, 5, 10));
    QVERIFY(f->OptEstado_0->isChecked());
    QCOMPARE(f->Label5->text(), QString::fromUtf8("No existe información para realizar el envio"));
    QVERIFY(f->txtzip->text().isEmpty());
    QVERIFY(!f->chameleonButton2->isEnabled());
    QVERIFY(!f->DataGrid1->isEnabled());
    QVERIFY(QDir(QDir(e.carpeta()).filePath("Envio")).exists());
    QVERIFY(QDir(QDir(e.carpeta()).filePath("VacuKELTO")).exists());
    QCOMPARE(f->txtarchivo->text(), QDir::toNativeSeparators(QDir(e.carpeta()).filePath("Envio")));
    QVERIFY(e.mensajes.isEmpty());
}

void tst_envio::listaSigueElRango() {
    Entorno e;
    prepara(e);
    auto f = abre();
    auto filas = [&] {
        QStringList out;
        auto* m = f->DataGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << QString("%1|%2|%3|%4").arg(m->index(r, 0).data().toString(), m->index(r, 1).data().toString(),
                                              m->index(r, 2).data().toString(), m->index(r, 3).data().toString());
        return out;
    };
    // pending, up to today (10 May): two rows for 000001 (two days), the unknown establishment by code
    QCOMPARE(filas(), (QStringList{"000001|4|VALLEVERDE CENTRO|03/05/2010", "000001|2|VALLEVERDE CENTRO|04/05/2010",
                                   "000007|2|9999|06/05/2010"}));
    QCOMPARE(f->Label5->text(), QString(" Formularios a enviarse "));
    QCOMPARE(f->txtzip->text(), QString("4110210052010"));
    QVERIFY(f->chameleonButton2->isEnabled());

    f->OptEstado_1->click();     // all: the sent one too
    QCOMPARE(filas().size(), 4);
    f->DTPicker2->setDate(QDate(2010, 5, 4));     // the start date narrows the list as well
    QCOMPARE(filas(), (QStringList{"000001|2|VALLEVERDE CENTRO|04/05/2010", "000002|3|VALLEVERDE CENTRO|05/05/2010",
                                   "000007|2|9999|06/05/2010"}));
    QCOMPARE(f->txtzip->text(), QString("4110210052010"));
    f->DTPicker1->setDate(QDate(2010, 6, 30));
    QCOMPARE(filas().size(), 4);
    QCOMPARE(f->txtzip->text(), QString("4110230062010"));
    f->DTPicker2->setDate(QDate(2010, 7, 1));
    QVERIFY(filas().isEmpty());
    QVERIFY(f->txtzip->text().isEmpty());
    QVERIFY(!f->chameleonButton2->isEnabled());
}

void tst_envio::envioCompleto() {
    Entorno e;
    prepara(e);
    const QString destino = QDir(e.temporal()).filePath("usb");
    QDir().mkpath(destino);
    e.rutas << destino;
    auto f = abre();
    f->Dir1->click();
    QCOMPARE(f->txtarchivo->text(), QDir::toNativeSeparators(destino));
    const int antes = pendientes();
    f->chameleonButton2->click();

    QCOMPARE(e.ultimoTexto(), QString("EL ENVIO DE LA INFORMACION HA CONCLUIDO...!!!"));
    QCOMPARE(e.mensajes.last().title, QString("Aviso"));
    QCOMPARE(e.mensajes.size(), 1);
    const QString zip = QDir(destino).filePath("4110210052010.zip");
    QVERIFY(QFile::exists(zip));
    // only the range's pending rows are marked: 4 + 2 + 2
    QCOMPARE(estado(1102, "000001", QDate(2010, 5, 3)), QString("1111"));
    QCOMPARE(estado(1102, "000001", QDate(2010, 5, 4)), QString("11"));
    QCOMPARE(estado(9999, "000007", QDate(2010, 5, 6)), QString("11"));
    QCOMPARE(estado(1102, "000004", QDate(2010, 6, 2)), QString("00000"));
    QCOMPARE(pendientes(), antes - 8);
    // scratch data gone; the screen waits for a new range
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM RegisEn").toInt(), 0);
    QVERIFY(contenido(QDir(e.carpeta()).filePath("VacuKELTO")).isEmpty());
    QVERIFY(!f->chameleonButton2->isEnabled());
    QVERIFY(!f->DataGrid1->isEnabled());
    QCOMPARE(f->DataGrid1->model()->rowCount(), 0);     // nothing of the list is pending any more
    QCOMPARE(f->DataGrid1->model()->columnCount(), 5);
    QCOMPARE(QDir(destino).entryList(QDir::Files | QDir::Hidden), QStringList{"4110210052010.zip"});

    // read back with our own reader
    const QByteArray clave = InstallationSettings::current().packagePassword;
    QCOMPARE(ZipArchive::entries(zip).size(), 6);
    const QString trabajo = QDir(e.temporal()).filePath("trabajo");
    QDir().mkpath(trabajo);
    const auto r = ZipArchive::extract(zip, trabajo, paquete::Archivos(), clave);
    QCOMPARE(r.extracted, paquete::Archivos());
    DbfTable regis(QDir(trabajo).filePath("REGIS.DBF"));
    QCOMPARE(regis.recordCount(), 8);
    int modificadas = 0;
    while (regis.next()) {
        QCOMPARE(regis.value("CCod_GpoE").toString(), QString("05"));       // without blanks around
        QCOMPARE(regis.value("CVacuDNI").toString(), QString("41234567"));
        QCOMPARE(regis.value("CSuperDNI").toString(), QString("42345678"));
        QCOMPARE(regis.value("FecReg").toDate(), QDate(2010, 5, 3));
        QCOMPARE(regis.value("CUsuCreaDN").toString(), QString("40000001"));
        if (regis.value("HoraMod").isValid()) {
            ++modificadas;
            QCOMPARE(regis.value("FecMod").toDate(), QDate(2010, 5, 4));
            QCOMPARE(regis.value("CUsuModDNI").toString(), QString("40000002"));
        } else {
            QVERIFY(!regis.value("FecMod").isValid());     // a row never modified carries no date
        }
    }
    QCOMPARE(modificadas, 1);
    DbfTable sistema(QDir(trabajo).filePath("SISTEMA.DBF"));
    QVERIFY(sistema.next());
    QCOMPARE(sistema.value("CCod_DISA").toLongLong(), 11);
    DbfTable elimina(QDir(trabajo).filePath("ELIMINA.DBF"));
    QCOMPARE(elimina.recordCount(), 1);
    for (const auto& m : e.mensajes) QVERIFY(!m.text.contains(QString::fromLatin1(clave)));
}

// 7-Zip opens the package with the exchange password, and an outside dBase
// reader sees the names with Ñ and accents.
void tst_envio::paqueteAbreFuera() {
    QVERIFY2(!sieteZip().isEmpty(), "7z is missing (scripts/dependencias.sh)");
    Entorno e;
    prepara(e);
    const QString destino = QDir(e.temporal()).filePath("usb");
    QDir().mkpath(destino);
    e.rutas << destino;
    auto f = abre();
    f->Dir1->click();
    f->chameleonButton2->click();
    QCOMPARE(e.ultimoTexto(), QString("EL ENVIO DE LA INFORMACION HA CONCLUIDO...!!!"));

    const QString fuera = QDir(e.temporal()).filePath("fuera");
    QProcess p;
    p.start(sieteZip(), {"x", "-y", "-p" + QString::fromLatin1(InstallationSettings::current().packagePassword),
                         "-o" + fuera, QDir(destino).filePath("4110210052010.zip")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QDir(fuera).entryList(QDir::Files, QDir::Name),
             (QStringList{"ELIMINA.DBF", "INTEGRAN.DBF", "REGIS.DBF", "SISTEMA.DBF", "USUARIO.DBF", "VACUNA.DBF"}));

    p.start("/usr/bin/python3", {"-c",
                                 "import sys, json\nfrom dbfread import DBF\n"
                                 "print(json.dumps({n: [dict(r) for r in DBF(sys.argv[1] + '/' + n)] "
                                 "for n in ['VACUNA.DBF', 'INTEGRAN.DBF', 'REGIS.DBF']}, default=str))",
                                 fuera});
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    QCOMPARE(o["VACUNA.DBF"].toArray()[0].toObject()["CNombre"].toString(), QString::fromUtf8("NÚÑEZ CÁRDENAS MARÍA"));
    QCOMPARE(o["INTEGRAN.DBF"].toArray()[0].toObject()["CApM_Int"].toString(), QString::fromUtf8("ÁVILA"));
    const QJsonArray regis = o["REGIS.DBF"].toArray();
    QCOMPARE(regis.size(), 8);
    QCOMPARE(regis[0].toObject()["NroFormula"].toString(), QString("000001"));
    QCOMPARE(regis[0].toObject()["DFechaVac"].toString(), QString("2010-05-03"));
}

// What an older version or the user left in the staging folder (an older
// package there, a REGIS.DBF in another letter case) neither travels in the
// package nor goes: a send works in a folder of its own.
void tst_envio::restosDeUnEnvioFallidoNoViajan() {
    Entorno e;
    prepara(e);
    const QDir staging(QDir(e.carpeta()).filePath("VacuKELTO"));
    QDir().mkpath(staging.path());
    {
        DbfTableWriter viejo(staging.filePath("regis.dbf"), {{"CCod_Est", 'N', 5}});
        for (int i = 0; i < 50; ++i) viejo.append({i});
        viejo.close();
        QFile zipViejo(staging.filePath("4110210052010.zip"));
        QVERIFY(zipViejo.open(QIODevice::WriteOnly));
        zipViejo.write("roto");
        QFile paquete(staging.filePath("4110203052010.zip"));     // one the user chose to keep here
        QVERIFY(paquete.open(QIODevice::WriteOnly));
        paquete.write("paquete de marzo");
    }
    const QByteArray regisViejo = lee(staging.filePath("regis.dbf"));
    gConexion.exec("INSERT INTO RegisEn (CCod_Est) VALUES (1)");     // left by an interrupted send
    auto f = abre();
    f->chameleonButton2->click();
    QCOMPARE(e.ultimoTexto(), QString("EL ENVIO DE LA INFORMACION HA CONCLUIDO...!!!"));
    const QString zip = QDir(QDir(e.carpeta()).filePath("Envio")).filePath("4110210052010.zip");
    const auto vistos = ZipArchive::verify(zip, InstallationSettings::current().packagePassword);
    QCOMPARE(vistos.size(), 6);
    QCOMPARE(vistos[1].name, QString("REGIS.DBF"));
    QCOMPARE(dbf::recordCountFromHeader(vistos[1].head), 8);
    QVERIFY(e.textos().size() == 1);    // nothing asked about leftovers
    QCOMPARE(contenido(staging.path()), (QStringList{"4110203052010.zip", "4110210052010.zip", "regis.dbf"}));
    QCOMPARE(lee(staging.filePath("regis.dbf")), regisViejo);
    QCOMPARE(lee(staging.filePath("4110210052010.zip")), QByteArray("roto"));
    QCOMPARE(lee(staging.filePath("4110203052010.zip")), QByteArray("paquete de marzo"));
}

// The staging folder itself, however it is named, is refused as the
// destination before anything is staged or packed: it is the program's
// working folder, not a place to deliver to.
void tst_envio::destinoEnLaCarpetaDeTrabajo_data() {
    QTest::addColumn<QString>("forma");
    QTest::newRow("la misma ruta") << "";
    QTest::newRow("con barra al final") << "/";
    QTest::newRow("con . y ..") << "/../VacuKELTO/.";
    QTest::newRow("por un enlace") << "enlace";
}

void tst_envio::destinoEnLaCarpetaDeTrabajo() {
    QFETCH(QString, forma);
    Entorno e;
    prepara(e);
    const QString staging = QDir(e.carpeta()).filePath("VacuKELTO");
    QString destino = staging + forma;
    if (forma == "enlace") {
        destino = QDir(e.temporal()).filePath("usb");
        QVERIFY(QFile::link(staging, destino));
    }
    auto f = abre();
    // what the folder holds stays as it is: here a file of the package's name
    const QString zip = QDir(staging).filePath("4110210052010.zip");
    {
        QFile previo(zip);
        QVERIFY(previo.open(QIODevice::WriteOnly));
        previo.write("de antes");
    }
    e.rutas << destino;
    f->Dir1->click();
    const int antes = pendientes();
    f->chameleonButton2->click();
    QCOMPARE(e.textos(), QStringList{QString::fromUtf8("No se puede grabar el archivo en la carpeta %1: es la carpeta de "
                                                       "trabajo del envío. Elija otra carpeta.")
                                         .arg(QDir::toNativeSeparators(destino))});
    QCOMPARE(e.mensajes.last().icon, QMessageBox::Warning);
    QCOMPARE(e.mensajes.last().title, QString("Aviso"));
    QCOMPARE(pendientes(), antes);
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM RegisEn").toInt(), 0);
    QCOMPARE(contenido(staging), QStringList{"4110210052010.zip"});
    QFile previo(zip);
    QVERIFY(previo.open(QIODevice::ReadOnly));
    QCOMPARE(previo.readAll(), QByteArray("de antes"));
    QVERIFY(f->chameleonButton2->isEnabled());
    QCOMPARE(f->DataGrid1->model()->rowCount(), 3);

    // another folder next to it is taken
    const QString otra = QDir(e.temporal()).filePath("otra");
    QVERIFY(QDir().mkpath(otra));
    e.rutas << otra;
    f->Dir1->click();
    f->chameleonButton2->click();
    QCOMPARE(e.ultimoTexto(), QString("EL ENVIO DE LA INFORMACION HA CONCLUIDO...!!!"));
    QVERIFY(QFile::exists(QDir(otra).filePath("4110210052010.zip")));
}

void tst_envio::destinoExistente_data() {
    QTest::addColumn<bool>("reemplaza");
    QTest::newRow("No") << false;
    QTest::newRow("Sí") << true;
}

void tst_envio::destinoExistente() {
    QFETCH(bool, reemplaza);
    Entorno e;
    prepara(e);
    const QString zip = QDir(QDir(e.carpeta()).filePath("Envio")).filePath("4110210052010.zip");
    auto f = abre();
    {
        QFile viejo(zip);
        QVERIFY(viejo.open(QIODevice::WriteOnly));
        viejo.write("el paquete de ayer");
    }
    e.respuestas = {reemplaza ? QMessageBox::Yes : QMessageBox::No};
    // the question never keeps a second copy of the program from saving
    std::optional<bool> libre;
    e.alMensaje = [&](const seams::Message& m) {
        if (m.buttons.testFlag(QMessageBox::Yes)) libre = otraPuedeEscribir();
    };
    const int antes = pendientes();
    f->chameleonButton2->click();
    QCOMPARE(libre, std::optional<bool>(true));
    QCOMPARE(e.mensajes.first().text,
             QString::fromUtf8("¿ Existe ya un archivo (Zip) con este nombre,Seguro(a) que desea remplazarlo? "));
    QCOMPARE(e.mensajes.first().icon, QMessageBox::Question);
    QVERIFY(contenido(QDir(e.carpeta()).filePath("VacuKELTO")).isEmpty());
    if (reemplaza) {
        QCOMPARE(e.ultimoTexto(), QString("EL ENVIO DE LA INFORMACION HA CONCLUIDO...!!!"));
        QCOMPARE(ZipArchive::verify(zip, InstallationSettings::current().packagePassword).size(), 6);
        QCOMPARE(pendientes(), antes - 8);
    } else {
        QCOMPARE(e.ultimoTexto(), QString("El proceso no se ha podido concluir"));
        QCOMPARE(e.mensajes.last().icon, QMessageBox::Warning);
        QCOMPARE(e.mensajes.last().title, QString("Aviso"));
        QFile viejo(zip);
        QVERIFY(viejo.open(QIODevice::ReadOnly));
        QCOMPARE(viejo.readAll(), QByteArray("el paquete de ayer"));
        QCOMPARE(pendientes(), antes);
        QVERIFY(f->chameleonButton2->isEnabled());
    }
}

// The archive cannot be made in the send's folder: the user is asked whether
// to try again, with the database free meanwhile; nothing is marked unless a
// later try delivers the package.
void tst_envio::empaqueFallidoNoMarcaNada_data() {
    QTest::addColumn<bool>("reintenta");
    QTest::newRow("No") << false;
    QTest::newRow("Sí, ya arreglado") << true;
}

void tst_envio::empaqueFallidoNoMarcaNada() {
    QFETCH(bool, reintenta);
    Entorno e;
    prepara(e);
    const QString staging = QDir(e.carpeta()).filePath("VacuKELTO");
    auto f = abre();
    // a folder where the archive goes, in the send's own folder, put there
    // as the six files are written (the bar at 40)
    QString estorbo;
    connect(f->ProgressBar1, &QProgressBar::valueChanged, f.get(), [&](int v) {
        if (v != 40 || !estorbo.isEmpty()) return;
        const QStringList corridas = contenido(staging);
        QCOMPARE(corridas.size(), 1);
        estorbo = QDir(QDir(staging).filePath(corridas[0])).filePath("4110210052010.zip");
        QVERIFY(QDir().mkpath(estorbo + "/dentro"));
    });
    e.respuestas = {reintenta ? QMessageBox::Yes : QMessageBox::No};
    std::optional<bool> libre;
    e.alMensaje = [&](const seams::Message& m) {
        if (!m.buttons.testFlag(QMessageBox::Yes)) return;
        libre = otraPuedeEscribir();
        if (reintenta) QDir(estorbo).removeRecursively();
    };
    const int antes = pendientes();
    f->chameleonButton2->click();
    QVERIFY(!estorbo.isEmpty());
    QCOMPARE(libre, std::optional<bool>(true));
    QCOMPARE(e.mensajes.first().buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY2(!e.mensajes.first().text.contains("/proc/"), qPrintable(e.mensajes.first().text));
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM RegisEn").toInt(), 0);
    QCOMPARE(contenido(staging), QStringList());     // the send's folder went, obstacle and all
    if (reintenta) {
        QCOMPARE(e.ultimoTexto(), QString("EL ENVIO DE LA INFORMACION HA CONCLUIDO...!!!"));
        QCOMPARE(pendientes(), antes - 8);
    } else {
        QCOMPARE(e.mensajes.size(), 1);
        QCOMPARE(pendientes(), antes);
    }
}

// A destination that cannot take the package: nothing is marked, the user is
// told why, and no partial archive stays there.
void tst_envio::copiaFallidaNoMarcaNada_data() {
    QTest::addColumn<QString>("caso");
    QTest::newRow("carpeta que ya no existe") << "sin carpeta";
    QTest::newRow("el nombre es una carpeta") << "carpeta con el nombre";
}

void tst_envio::copiaFallidaNoMarcaNada() {
    QFETCH(QString, caso);
    Entorno e;
    prepara(e);
    const QString destino = QDir(e.temporal()).filePath("usb");
    QDir().mkpath(destino);
    e.rutas << destino;
    auto f = abre();
    f->Dir1->click();
    if (caso == "sin carpeta") QVERIFY(QDir(destino).removeRecursively());
    else QVERIFY(QDir(destino).mkpath("4110210052010.zip/dentro"));
    const int antes = pendientes();
    f->chameleonButton2->click();
    QVERIFY2(e.ultimoTexto().startsWith("El proceso no se ha podido concluir\n"), qPrintable(e.ultimoTexto()));
    QVERIFY(e.ultimoTexto().size() > QString("El proceso no se ha podido concluir\n").size());
    QCOMPARE(pendientes(), antes);
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM RegisEn").toInt(), 0);
    if (caso != "sin carpeta")
        QCOMPARE(QDir(destino).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"4110210052010.zip"});
    QVERIFY(f->chameleonButton2->isEnabled());
}

// Rows saved while a send waits (a second copy of the program on the same
// data folder, the replace question open) are not in the package: they stay
// pending, and so does a formulario saved again since it was staged.
void tst_envio::marcaSoloLoPreparado() {
    Entorno e;
    prepara(e);
    const envio::Rango r{QDate(2008, 2, 7), QDate(2010, 5, 10), true};
    QCOMPARE(envio::EnvioR(gConexion, r), 8);
    formulario(1102, "000005", QDate(2010, 5, 7), 2);                           // new, in the range
    gConexion.exec("DELETE FROM Registro WHERE CCod_Est = 9999 AND NroFormula = '000007'");
    formulario(9999, "000007", QDate(2010, 5, 6), 2, "0", true);                // saved again, same key
    {
        envio::Marcado marca(gConexion);
        // held back: the formulario saved again, not the one entered after the staging
        QCOMPARE(marca.retenidos().size(), 1);
        QCOMPARE(marca.retenidos()[0].text("NroFormula"), QString("000007"));
        QCOMPARE(marca.retenidos()[0].text("CNom_EST"), QString("9999"));
        QCOMPARE(marca.retenidos()[0].text("registro"), QString("2"));
        QCOMPARE(marca.confirma(), 6);
    }
    QCOMPARE(estado(1102, "000001", QDate(2010, 5, 3)), QString("1111"));
    QCOMPARE(estado(1102, "000001", QDate(2010, 5, 4)), QString("11"));
    QCOMPARE(estado(1102, "000005", QDate(2010, 5, 7)), QString("00"));
    QCOMPARE(estado(9999, "000007", QDate(2010, 5, 6)), QString("00"));
    QCOMPARE(estado(1102, "000002", QDate(2010, 5, 5)), QString("111"));
    // a marking without a new staging marks nothing again
    QCOMPARE(envio::MarcaEnviados(gConexion), 0);
    QCOMPARE(estado(1102, "000005", QDate(2010, 5, 7)), QString("00"));
}

// While the send waits on its replace question, a second copy of the program
// saves formularios of the range again in the same second: the newest one
// deleted and entered again with one value changed takes back the same row
// ids, key and stamps; an older one entered again gets new rows; another
// older one has a document corrected where its rows stand. None of them is
// what the package carries, so each stays pending whole; an untouched one is
// marked.
void tst_envio::cambiosDuranteLaPreguntaQuedanPendientes() {
    Entorno e;
    prepara(e);
    formulario(1102, "000006", QDate(2010, 5, 7), 3);      // the newest, in the range
    auto f = abre();
    const QString zip = QDir(QDir(e.carpeta()).filePath("Envio")).filePath("4110210052010.zip");
    {
        QFile viejo(zip);
        QVERIFY(viejo.open(QIODevice::WriteOnly));
        viejo.write("el paquete de ayer");
    }
    const auto ids = [] {
        QStringList l;
        for (const Row& f : gConexion.query("SELECT rowid FROM Registro WHERE NroFormula = '000006' ORDER BY rowid"))
            l << f.text("rowid");
        return l;
    };
    const QStringList idsAntes = ids();
    e.respuestas = {QMessageBox::Yes};
    e.alMensaje = [&](const seams::Message& m) {
        if (!m.buttons.testFlag(QMessageBox::Yes)) return;
        Database otra;
        otra.open(gConexion.path(), InstallationSettings::current().databasePassword);
        // a save deletes the formulario and writes its rows again
        const auto guarda = [&](const QString& nro, const QString& fecha, const QString& cambio) {
            Transaction t(otra);
            otra.exec("DROP TABLE IF EXISTS temp.Copia");
            otra.exec("CREATE TEMP TABLE Copia AS SELECT * FROM Registro WHERE CCod_Est = 1102 AND NroFormula = ? "
                      "AND DFechaVac = ? ORDER BY rowid",
                      {nro, fecha});
            otra.exec("UPDATE temp.Copia SET " + cambio + " WHERE NCod_Reg = 2");
            otra.exec("DELETE FROM Registro WHERE CCod_Est = 1102 AND NroFormula = ? AND DFechaVac = ?", {nro, fecha});
            otra.exec("INSERT INTO Registro SELECT * FROM temp.Copia");
            t.commit();
        };
        guarda("000006", "2010-05-07", "Edad = 35");
        guarda("000001", "2010-05-03", "Sexo = 'M'");
        otra.exec("UPDATE Registro SET CSuperDNI = '42345679' WHERE CCod_Est = 1102 AND NroFormula = '000001' "
                  "AND DFechaVac = '2010-05-04'");
        // a formulario entered meanwhile never was part of this send
        otra.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CCtrlEnvio) "
                  "VALUES (1102, '000008', '2010-05-08', 1, '11000099', '0')");
    };
    f->chameleonButton2->click();
    // the send ended, and says which formularios it held back and why
    QCOMPARE(e.textos(),
             (QStringList{QString::fromUtf8("¿ Existe ya un archivo (Zip) con este nombre,Seguro(a) que desea remplazarlo? "),
                          "EL ENVIO DE LA INFORMACION HA CONCLUIDO...!!!",
                          QString::fromUtf8("3 formularios se modificaron mientras se realizaba el envío: quedaron "
                                            "pendientes y se enviarán en el próximo envío. Se muestran en la lista.")}));
    QCOMPARE(e.mensajes.last().icon, QMessageBox::Information);
    QCOMPARE(e.mensajes.last().title, QString("Aviso"));
    QStringList lista;
    for (int r = 0; r < f->DataGrid1->model()->rowCount(); ++r) {
        QStringList celdas;
        for (int c = 0; c < 4; ++c) celdas << f->DataGrid1->model()->index(r, c).data().toString();
        lista << celdas.join('|');
    }
    QCOMPARE(lista, (QStringList{"000001|4|VALLEVERDE CENTRO|03/05/2010", "000001|2|VALLEVERDE CENTRO|04/05/2010",
                                 "000006|3|VALLEVERDE CENTRO|07/05/2010"}));
    QCOMPARE(f->Label5->text(), QString::fromUtf8(" Formularios pendientes para el próximo envío "));
    QVERIFY(!f->chameleonButton2->isEnabled());
    QCOMPARE(estado(1102, "000008", QDate(2010, 5, 8)), QString("0"));
    QCOMPARE(ids(), idsAntes);
    QCOMPARE(gConexion.scalar("SELECT Edad FROM Registro WHERE NroFormula = '000006' AND NCod_Reg = 2").toInt(), 35);
    QCOMPARE(estado(1102, "000006", QDate(2010, 5, 7)), QString("000"));
    QCOMPARE(estado(1102, "000001", QDate(2010, 5, 3)), QString("0000"));
    QCOMPARE(estado(1102, "000001", QDate(2010, 5, 4)), QString("00"));
    QCOMPARE(estado(9999, "000007", QDate(2010, 5, 6)), QString("11"));
    QCOMPARE(estado(1102, "000002", QDate(2010, 5, 5)), QString("111"));
    // the package holds the rows as they were when the send took them
    QCOMPARE(ZipArchive::verify(zip, InstallationSettings::current().packagePassword).size(), 6);
}

// The list of formularios held back names exactly those that the package
// carried and that changed while the question waited, in the singular when
// there is one: a formulario entered meanwhile, even on one of the days the
// send took, never was part of it and is not held back (it stays pending,
// for the next send).
void tst_envio::retenidosDuranteLaPregunta_data() {
    QTest::addColumn<bool>("modificado");     // a formulario of the package saved again
    QTest::addColumn<bool>("nuevo");          // a new one entered on a day inside the range staged
    QTest::newRow("uno guardado de nuevo") << true << false;
    QTest::newRow("uno nuevo entre los días del envío") << false << true;
    QTest::newRow("los dos") << true << true;
}

void tst_envio::retenidosDuranteLaPregunta() {
    QFETCH(bool, modificado);
    QFETCH(bool, nuevo);
    Entorno e;
    prepara(e);     // staged: 000001 of 3 and 4 May, 000007 of 6 May
    auto f = abre();
    {
        QFile viejo(QDir(QDir(e.carpeta()).filePath("Envio")).filePath("4110210052010.zip"));
        QVERIFY(viejo.open(QIODevice::WriteOnly));
        viejo.write("el paquete de ayer");
    }
    e.respuestas = {QMessageBox::Yes};
    e.alMensaje = [&](const seams::Message& m) {
        if (!m.buttons.testFlag(QMessageBox::Yes)) return;
        Database otra;
        otra.open(gConexion.path(), InstallationSettings::current().databasePassword);
        if (modificado)
            otra.exec("UPDATE Registro SET CSuperDNI = '42345679' WHERE CCod_Est = 1102 AND NroFormula = '000001' "
                      "AND DFechaVac = '2010-05-04'");
        if (nuevo)
            otra.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CCtrlEnvio) "
                      "VALUES (1102, '000005', '2010-05-05', 1, '11000099', '0')");
    };
    f->chameleonButton2->click();
    QStringList textos{QString::fromUtf8("¿ Existe ya un archivo (Zip) con este nombre,Seguro(a) que desea remplazarlo? "),
                       "EL ENVIO DE LA INFORMACION HA CONCLUIDO...!!!"};
    if (modificado)
        textos << QString::fromUtf8("1 formulario se modificó mientras se realizaba el envío: quedó pendiente y se "
                                    "enviará en el próximo envío. Se muestra en la lista.");
    QCOMPARE(e.textos(), textos);
    QStringList lista;
    for (int r = 0; r < f->DataGrid1->model()->rowCount(); ++r) {
        QStringList celdas;
        for (int c = 0; c < 4; ++c) celdas << f->DataGrid1->model()->index(r, c).data().toString();
        lista << celdas.join('|');
    }
    QCOMPARE(lista, modificado ? QStringList{"000001|2|VALLEVERDE CENTRO|04/05/2010"} : QStringList());
    QCOMPARE(estado(1102, "000001", QDate(2010, 5, 4)), QString(modificado ? "00" : "11"));
    QCOMPARE(estado(1102, "000001", QDate(2010, 5, 3)), QString("1111"));
    QCOMPARE(estado(9999, "000007", QDate(2010, 5, 6)), QString("11"));
    QCOMPARE(estado(1102, "000005", QDate(2010, 5, 5)), QString(nuevo ? "0" : ""));
}

// The level above replaces a formulario whole with what a package brings,
// so a formulario is marked whole or not at all: one that gained or lost a
// row since the staging stays pending whole; one saved again exactly as it
// was (same rows, same values) is what the package carries, and is marked.
void tst_envio::formularioSeMarcaEntero_data() {
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<QString>("esperado");      // the newest formulario's rows after the marking
    QTest::addColumn<QString>("retenidos");     // the formularios held back, with their rows
    QTest::newRow("fila agregada") << "agrega" << "0000" << "000006:4";
    QTest::newRow("fila quitada") << "quita" << "00" << "000006:2";
    QTest::newRow("guardado igual") << "igual" << "111" << "";
    QTest::newRow("fila nueva, las demás intactas") << "nueva" << "0000" << "000006:4";
}

void tst_envio::formularioSeMarcaEntero() {
    QFETCH(QString, cambio);
    QFETCH(QString, esperado);
    QFETCH(QString, retenidos);
    Entorno e;
    prepara(e);
    formulario(1102, "000006", QDate(2010, 5, 7), 3);      // the newest, in the range
    QCOMPARE(envio::EnvioR(gConexion, {QDate(2008, 2, 7), QDate(2010, 5, 10), true}), 11);
    if (cambio == "nueva")      // a row added beside the staged ones, which stay as they were
        gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CCtrlEnvio) "
                       "VALUES (1102, '000006', '2010-05-07', 4, '11000004', '0')");
    gConexion.exec("CREATE TEMP TABLE Copia AS SELECT * FROM Registro WHERE NroFormula = '000006' ORDER BY rowid");
    if (cambio == "agrega") {
        gConexion.exec("INSERT INTO temp.Copia SELECT * FROM temp.Copia WHERE NCod_Reg = 3");
        gConexion.exec("UPDATE temp.Copia SET NCod_Reg = 4 WHERE rowid = 4");
    }
    if (cambio == "quita") gConexion.exec("DELETE FROM temp.Copia WHERE NCod_Reg = 3");
    if (cambio != "nueva") {
        gConexion.exec("DELETE FROM Registro WHERE NroFormula = '000006'");
        gConexion.exec("INSERT INTO Registro SELECT * FROM temp.Copia");
    }
    envio::Marcado marca(gConexion);
    QStringList quedan;
    for (const Row& f : marca.retenidos()) quedan << f.text("NroFormula") + ":" + f.text("registro");
    QCOMPARE(quedan.join(','), retenidos);
    marca.confirma();
    QCOMPARE(estado(1102, "000006", QDate(2010, 5, 7)), esperado);
    QCOMPARE(estado(1102, "000001", QDate(2010, 5, 3)), QString("1111"));
    QCOMPARE(estado(9999, "000007", QDate(2010, 5, 6)), QString("11"));
}

// The pending rows of a range are found through their index, which a
// database made before it gets when it is opened at start-up.
void tst_envio::indiceDeLosPendientes() {
    Entorno e;
    prepara(e);
    gConexion.exec("DROP INDEX IX_Registro_Envio");
    AbreConexion();
    QVERIFY(gConexion.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'IX_Registro_Envio'").toInt() == 1);
    QString plan;
    for (const Row& fila : gConexion.query("EXPLAIN QUERY PLAN SELECT rowid FROM Registro WHERE DFechaVac >= ? AND "
                                           "DFechaVac <= ? AND CCtrlEnvio = '0'",
                                           {"2010-05-01", "2010-05-10"}))
        plan += fila.text("detail");
    QVERIFY2(plan.contains("USING INDEX IX_Registro_Envio (DFechaVac>? AND DFechaVac<?)"), qPrintable(plan));
}

QTEST_MAIN(tst_envio)
#include "tst_envio.moc"
