// The receive: a package sent by a level-4 installation is taken in whole by
// its network's installation (and a second time changes nothing); a package
// that is not this installation's, or that is damaged in any way, is refused
// with its message and leaves the database exactly as it was; a package of
// an older writer (traditional zip encryption, folder parts, another
// language driver, text dates, other field order) is read.
#include "app/registro_pantallas.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "core/pantallas.h"
#include "exchange/archivozip.h"
#include "exchange/envio_pasos.h"
#include "exchange/frmRecepcion.h"
#include "exchange/paquete.h"
#include "exchange/recepcion.h"
#include "exchange/selectorarchivo.h"
#include "exchange/tabladbf.h"
#include "platform/appfolder.h"
#include "platform/dbf.h"
#include "platform/settings.h"
#include "platform/zip.h"
#include "registration/grabacion.h"
#include "support/entorno.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>
#include <zip.h>

namespace {

// The installation's package password. Archives packed here use it, and the "clave" refusal shows
// that an archive packed with another password is refused.
QByteArray clave() { return InstallationSettings::current().packagePassword; }

// Every table's schema and rows, in a fixed order: two dumps are equal only
// when nothing in the database changed.
QString volcado() {
    // sqlite_master holds the file's tables, indexes, views and triggers, but not the connection's
    // temporary tables. So temporary tables never enter the dump, and tablasTemporales checks them
    // instead.
    QString out;
    const ResultSet tablas = gConexion.query(
        "SELECT name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name");
    // Each object's CREATE text goes in. Only tables then add their rows, ordered by rowid, so two
    // dumps of the same data line up.
    for (const Row& t : tablas) {
        out += t.text("sql") + "\n";
        if (!t.text("sql").startsWith("CREATE TABLE")) continue;
        gConexion.forEachRow("SELECT * FROM \"" + t.text("name") + "\" ORDER BY rowid", {}, [&](const Row& r) {
            QStringList v;
            // Null is written as <null>, so a Null and an empty text give different dumps.
            for (const QVariant& x : r.values()) v << (x.isNull() ? QStringLiteral("<null>") : x.toString());
            out += v.join('|') + "\n";
        });
    }
    return out;
}

// ---- Packages written here, file by file ----------------------------------

using Filas = QList<QVariantList>;

// Builds a REGIS row with its 29 values in the list's field order. Code, number, day and row
// number come first. Index 4 holds the document, "4500" plus the row number in four digits (row 2
// gives "45000002"), and index 5 the child order. Sexo is at 12 and FecReg at 18, and the three
// modification fields at 21 to 23 are Null. The sending point comes last: level 4, DISA 11,
// network and micro-network "01", establishment 1102.
QVariantList filaRegis(const QString& nro, const QDate& fecha, int reg, qint64 est = 1102) {
    return {est, nro, fecha, reg, QString("4500%1").arg(reg, 4, 10, QChar('0')), "00", "01", "010101", 1, "05", 34,
            "A", "F", 0, 3, 2, "41234567", "42345678", QDate(2010, 5, 3), "09:15:00", "40000001", QVariant(),
            QVariant(), QVariant(), "4", 11, "01", "01", 1102};
}

// The package content each test starts from: one row per table, except REGIS. Its three rows make
// up formulario 000001 of 3 May (rows 1 and 2) and 000002 of 4 May (row 1).
struct Contenido {
    QMap<QString, Filas> filas;   // by table name
    Contenido() {
        // SISTEMA's sender: DISA 11 at index 0, network and micro-network "01" at 2 and 3, level
        // "4" at 4 and establishment 1102 at 5. preparaRed's installation accepts this sender.
        filas["SISTEMA"] = {{11, "DVV", "01", "01", "4", 1102, "", "10/05/2010", "1", 2}};
        filas["INTEGRAN"] = {{"42345678", "PEÑA ÁVILA JOSÉ", "PEÑA", "ÁVILA", "JOSÉ", "1102", 0, 0}};
        filas["VACUNA"] = {{"41234567", "NÚÑEZ CÁRDENAS MARÍA", "NÚÑEZ", "CÁRDENAS", "MARÍA", "1102", 0, 0}};
        // USUARIO: login at index 0, hash at 1, document at 6.
        filas["USUARIO"] = {{"mnunez", "hash-de-mnunez", "NUÑEZ", "ROJAS", "MARIA", "NUÑEZ ROJAS MARIA", "40000001",
                             QDate(2010, 5, 1), 1}};
        // The deletion names formulario 000009 of 20 April, which preparaRed creates locally, so
        // applying it can be seen.
        filas["ELIMINA"] = {{1102, "000009", QDate(2010, 4, 20)}};
        filas["REGIS"] = {filaRegis("000001", QDate(2010, 5, 3), 1), filaRegis("000001", QDate(2010, 5, 3), 2),
                          filaRegis("000002", QDate(2010, 5, 4), 1)};
    }
};

// The six files of the package in the folder, each as the send writes it.
void escribeArchivos(const QString& carpeta, const Contenido& c) {
    // A file is written for every table in the list, so a table missing from the content still
    // gets a file with no rows.
    for (const TablaDbf& t : paquete::Tablas()) {
        const Filas filas = c.filas.value(t.tabla);
        QList<DbfField> campos;
        for (int i = 0; i < t.campos.size(); ++i) {
            const CampoDbf& cd = t.campos[i];
            int ancho = cd.ancho;
            // Text fields are widened to their longest value. A test can then put a value longer
            // than the list's width into the file uncut and see the receive refuse it.
            if (cd.tipo == 'C')
                for (const QVariantList& f : filas) ancho = qMax<int>(ancho, int(f.value(i).toString().size()));
            campos << DbfField{cd.campo, cd.tipo, ancho, cd.decimales};
        }
        // DbfTableWriter writes the header from campos, and close() finishes the file.
        DbfTableWriter w(QDir(carpeta).filePath(t.archivo), campos);
        for (const QVariantList& f : filas) w.append(f);
        w.close();
    }
}

// Full paths of the named files in the folder, in the given order.
QStringList rutas(const QString& carpeta, const QStringList& nombres) {
    QStringList out;
    for (const QString& n : nombres) out << QDir(carpeta).filePath(n);
    return out;
}

// A package named `nombre` in the folder `destino`, from the content.
QString empaqueta(const QString& destino, const QString& nombre, const Contenido& c,
                  const QStringList& sin = {}) {
    // The staging folder sits beside the archive and is not removed, so a test can read a file
    // back from it after packing.
    const QString staging = QDir(destino).filePath("staging-" + nombre);
    QDir().mkpath(staging);
    escribeArchivos(staging, c);
    QStringList archivos = paquete::Archivos();
    // Files named in sin are left out of the archive.
    for (const QString& s : sin) archivos.removeAll(s);
    const QString zip = QDir(destino).filePath(nombre);
    // ZipArchive::create packs the files under the installation's password.
    ZipArchive::create(zip, rutas(staging, archivos), clave());
    return zip;
}

// An archive with entries of any name, AES with the password.
void archivoCrudo(const QString& ruta, const QList<QPair<QString, QByteArray>>& entradas) {
    int err = 0;
    // The archive is built with libzip directly, so entry names go in as given, including a name
    // like "../INTEGRAN.DBF".
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(z);
    const QByteArray k = clave();
    // zip_source_buffer gets freep 0, so libzip does not own the bytes and reads them only at
    // zip_close. The copies must stay alive until then.
    QList<QByteArray*> copias;
    for (const auto& [nombre, bytes] : entradas) {
        copias << new QByteArray(bytes);
        zip_source_t* s = zip_source_buffer(z, copias.last()->constData(), zip_uint64_t(copias.last()->size()), 0);
        const zip_int64_t i = zip_file_add(z, nombre.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        QVERIFY(i >= 0);
        // Each entry is encrypted with AES-256 under the installation's password.
        QCOMPARE(zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_AES_256, k.constData()), 0);
    }
    QCOMPARE(zip_close(z), 0);
    // Freed only after zip_close has read them.
    qDeleteAll(copias);
}

QByteArray lee(const QString& ruta) {
    QFile f(ruta);
    // Returns an empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escribe(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    // Truncate, so shorter content leaves no tail of the old file.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The receiving installation: network 01 of directorate 11, with a local
// formulario that the package replaces, one that its deletion removes, and a
// counter of 120.
void preparaRed(Entorno& e) {
    // A level-2 installation in DISA 11, network "01": the network of the level-4 point that
    // Contenido and idaYVuelta send from.
    e.configuraPunto(2, 11, "01");
    // A counter of 120, below the 250 that idaYVuelta's package carries, so a rise shows.
    gConexion.exec("UPDATE T_Sistema SET NNro_Formulario = 120");
    // The administrator account with document 10000000. cuentasProtegidas reads that document
    // back.
    e.ingresaUsuario("ADMIN", "10000000");
    // Inserts rows of a local formulario, all with CCtrlEnvio '1' and documents of "4600" plus the
    // row number, apart from the package's "4500" and "4700" ones.
    const auto local = [](const QString& nro, const QDate& fecha, int filas) {
        for (int i = 1; i <= filas; ++i)
            gConexion.exec(
                "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, NroDosis, Edad, "
                "TipoEdad, Sexo, FecReg, HoraReg, CCtrlEnvio) VALUES (1102, ?, ?, ?, ?, '00', 1, 20, 'A', 'M', "
                "'2010-05-01', '08:00:00', '1')",
                {nro, fecha.toString("yyyy-MM-dd"), i, QString("4600%1").arg(i, 4, 10, QChar('0'))});
    };
    // A 12-row local 000001. A received 000001 with fewer rows must replace it whole, not merge
    // into it.
    local("000001", QDate(2010, 5, 3), 12);
    local("000009", QDate(2010, 4, 20), 2);
    // A formulario no package names, which every receive must leave alone.
    local("000123", QDate(2010, 5, 3), 1);
}

int filas(const QString& nro, const QDate& fecha, qint64 est = 1102) {
    // The day is matched as yyyy-MM-dd text, the form the rows are inserted in.
    return gConexion
        .scalar("SELECT count(*) FROM Registro WHERE CCod_Est = ? AND NroFormula = ? AND DFechaVac = ?",
                {est, nro, fecha.toString("yyyy-MM-dd")})
        .toInt();
}

// Any of the six package tables, in the database file or among the connection's temporary tables.
bool tablasTemporales() {
    // ExisteTabla also looks among the connection's temporary tables, which volcado cannot see.
    for (const QString& t : recepcion::Paquete().eliminacion)
        if (intercambio::ExisteTabla(gConexion, t)) return true;
    return false;
}

// The database file's bytes, as the disk holds them.
QByteArray archivoBase() {
    // The raw bytes let a test show that a refused receive wrote nothing to the file, not even
    // changes undone later.
    QFile f(QDir(appfolder::path()).filePath("RUZOZUV.db"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes `bytes` over one field of one record of a dBase file, as another
// program could have left it (a day that does not exist, letters in a number).
void parcheaCampo(const QString& ruta, int registro, const QString& campo, const QByteArray& bytes) {
    QByteArray b = lee(ruta);
    // Bytes 8–9 and 10–11 of the header hold, low byte first, the header's length and one record's
    // length.
    const int cabecera = quint8(b[8]) | (quint8(b[9]) << 8);
    const int largo = quint8(b[10]) | (quint8(b[11]) << 8);
    // Starting at 1 skips each record's deletion flag.
    int desplazamiento = 1;
    // Field descriptors are 32 bytes each from offset 32, up to the 0x0D byte that closes them.
    // The name sits in the first 11 bytes and the width at byte 16.
    for (int d = 32; d + 32 <= cabecera && b[d] != '\r'; d += 32) {
        const QString nombre = QString::fromLatin1(b.mid(d, 11).constData());
        const int ancho = quint8(b[d + 16]);
        if (nombre.compare(campo, Qt::CaseInsensitive) == 0) {
            // The bytes are padded on the left with blanks to the field's width: "X9" in a
            // five-byte field becomes "   X9".
            QByteArray valor = bytes.rightJustified(ancho, ' ');
            // Records count from 0, and record r starts at header length + r × record length.
            b.replace(cabecera + registro * largo + desplazamiento, ancho, valor);
            escribe(ruta, b);
            return;
        }
        // Fields are packed with no gap, so each starts right after the widths before it.
        desplazamiento += ancho;
    }
    QFAIL(qPrintable("no field " + campo));
}

// What the working folder holds, hidden entries (a receive's own folder) included.
QStringList enTrabajo() {
    // Entries are sorted by name, so a test can compare the list as a whole.
    return QDir(QDir(appfolder::path()).filePath("Trabajo"))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

// Test cases for the receive screen and its import. abre and recibe drive the screen as a user
// would.
class tst_recepcion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nombreDelArchivo_data();
    void nombreDelArchivo();
    void pantallaYEleccion();
    void idaYVuelta();
    void rechazos_data();
    void rechazos();
    void paqueteDeOtroEscritor();
    void paqueteSinFormularios();
    void cuentasProtegidas();
    void documentoRepetidoGanaLaUltimaFila_data();
    void documentoRepetidoGanaLaUltimaFila();
    void grabarBorraLaEliminacion();
    void sinDocumentoIdaYVuelta();
    void sinDocumentoEnBlanco();
    void reglaDelNodo_data();
    void reglaDelNodo();
    void tablasSoloDeLaConexion();
    void contadorSoloDeNumerosDeSeisCifras();

private:
    std::unique_ptr<frmRecepcion> abre();
    // Picks the archive in the screen's lists and presses "&Recepcionar".
    void recibe(frmRecepcion& f, const QString& zip);
};

// Makes the receive screen, loads it and shows it, so its widgets report as visible. The caller
// owns the screen.
std::unique_ptr<frmRecepcion> tst_recepcion::abre() {
    auto f = std::make_unique<frmRecepcion>();
    f->load();
    f->show();
    return f;
}

void tst_recepcion::recibe(frmRecepcion& f, const QString& zip) {
    // The archive's folder must open, and the archive must be listed exactly once.
    QVERIFY(f.selector->setCarpeta(QFileInfo(zip).absolutePath()));
    const auto items = f.File1->findItems(QFileInfo(zip).fileName(), Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    // The click selects the archive as a user would. That runs the screen's name check, which
    // enables the button only for a valid name.
    QTest::mouseClick(f.File1->viewport(), Qt::LeftButton, {}, f.File1->visualItemRect(items[0]).center());
    QVERIFY(f.chameleonButton2->isEnabled());
    f.chameleonButton2->click();
}

void tst_recepcion::nombreDelArchivo_data() {
    // The root is the text before the first dot, and it is set even when the name is refused. It
    // is empty when there is no dot or nothing before it. A name is valid only when it ends in a
    // single ".zip", in any letter case.
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<QString>("raiz");
    QTest::newRow("minusculas") << "paquete.zip" << true << "paquete";
    QTest::newRow("mayusculas") << "PAQ.ZIP" << true << "PAQ";
    QTest::newRow("dos puntos") << "datos.viejo.zip" << false << "datos";
    QTest::newRow("solo extension") << ".zip" << false << "";
    QTest::newRow("sin punto zip") << "zip" << false << "";
    QTest::newRow("sin punto") << "paquete" << false << "";
    QTest::newRow("rar") << "paquete.rar" << false << "paquete";
    QTest::newRow("zipx") << "paquete.zipx" << false << "paquete";
}

void tst_recepcion::nombreDelArchivo() {
    QFETCH(QString, nombre);
    QFETCH(bool, valido);
    QFETCH(QString, raiz);
    // Starting from "x" shows that NombreValido writes the root on every path, refusals included.
    QString r = "x";
    QCOMPARE(archivozip::NombreValido(nombre, &r), valido);
    QCOMPARE(r, raiz);
}

// Opened as the main window's "B5" opens it: the folders made, the button
// enabled, a press before any pick told, and each pick judged.
void tst_recepcion::pantallaYEleccion() {
    Entorno e;
    preparaRed(e);
    // The screen registry is cleared and filled again, so the test reaches the screen as the main
    // window does.
    pantallas::limpia();
    RegistraPantallas();
    QVERIFY(pantallas::existe("frmRecepcion"));
    pantallas::muestra("frmRecepcion");
    // e.modales records screens shown modally, and only this one opened.
    QCOMPARE(e.modales, QStringList{"frmRecepcion"});
    auto* f = qobject_cast<frmRecepcion*>(pantallas::instancia("frmRecepcion"));
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), QString("RECEPCION DE INFORMACION"));
    // Showing the screen made the Recepcion and Trabajo folders in the installation's folder.
    const QString recepcion = QDir(e.carpeta()).filePath("Recepcion");
    QVERIFY(QDir(recepcion).exists());
    QVERIFY(QDir(QDir(e.carpeta()).filePath("Trabajo")).exists());
    // with no archive taken yet, the picker starts in the home folder
    QCOMPARE(f->selector->carpeta(), QDir::cleanPath(QDir::homePath()));
    // The button starts enabled, and both path fields are hidden.
    QVERIFY(f->chameleonButton2->isEnabled());
    QVERIFY(!f->txtarchivo->isVisible() && !f->txtzip->isVisible());

    // A press before any pick only writes to the status line. No message box opens.
    f->chameleonButton2->click();
    QCOMPARE(f->lblproceso->text(), QString("Falta Seleccionar el Archivo a Descomprimir"));
    QVERIFY(e.mensajes.isEmpty());

    // Three files whose content is never read, since only names are judged.
    for (const char* n : {"4110210052010.zip", "datos.viejo.zip", "PAQ.ZIP"}) escribe(QDir(recepcion).filePath(n), "x");
    f->selector->setCarpeta(recepcion);
    const auto pulsa = [&](const QString& n) {
        const auto items = f->File1->findItems(n, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QTest::mouseClick(f->File1->viewport(), Qt::LeftButton, {}, f->File1->visualItemRect(items[0]).center());
    };
    // "4110210052010" reads as level 4, establishment 1102, day 10 May 2010, a valid package name.
    // Its root goes into txtzip.
    pulsa("4110210052010.zip");
    QCOMPARE(f->lblproceso->text(), QString::fromUtf8("Formato Válido"));
    QCOMPARE(f->txtzip->text(), QString("4110210052010"));
    // A refused name disables the button, and a valid pick afterwards enables it again.
    pulsa("datos.viejo.zip");
    QCOMPARE(f->lblproceso->text(), QString::fromUtf8("NO es Formato Válido"));
    QVERIFY(!f->chameleonButton2->isEnabled());
    pulsa("PAQ.ZIP");
    QVERIFY(f->chameleonButton2->isEnabled());
    QCOMPARE(f->txtzip->text(), QString("PAQ"));
    // a subfolder is entered from the folder list, and ".." leaves it
    QDir().mkpath(QDir(recepcion).filePath("usb"));
    f->selector->setCarpeta(recepcion);
    auto sub = f->Dir1->findItems("usb", Qt::MatchExactly);
    QCOMPARE(sub.size(), 1);
    // Emitting itemActivated acts as a double click or Enter on the entry.
    emit f->Dir1->itemActivated(sub[0]);
    QCOMPARE(f->selector->carpeta(), QDir(recepcion).filePath("usb"));
    // The path field shows the folder with native separators.
    QCOMPARE(f->txtarchivo->text(), QDir::toNativeSeparators(QDir(recepcion).filePath("usb")));
    emit f->Dir1->itemActivated(f->Dir1->item(0));
    QCOMPARE(f->selector->carpeta(), recepcion);
    // Forgetting the instances and clearing the registry keeps this screen out of later tests.
    pantallas::olvidaInstancias();
    pantallas::limpia();
}

// A level-4 installation sends; its network's installation receives.
void tst_recepcion::idaYVuelta() {
    QTemporaryDir fuera;
    QString zip;
    {
        Entorno e;
        // Level 4 in DISA 11, network and micro-network "01", establishment 1102: a point inside
        // the receiving network.
        e.configuraPunto(4, 11, "01", "01", 1102);
        e.ingresaUsuario("mnunez", "40000001");
        // A supervisor with a Null maternal surname and two blanks in CNombre. The network must
        // keep that name as written.
        gConexion.exec("INSERT INTO Integrante (DNI, CNombre, CApP_Int, CApM_Int, CNom_Int, CCod_Est, BChkEnvio, codenviado) "
                       "VALUES ('42345678', 'PEÑA  JOSÉ', 'PEÑA', NULL, 'JOSÉ', '1102', 0, 0)");
        // A vaccinator with BChkEnvio 1. The receiver already holds the same document as "VIEJO".
        gConexion.exec("INSERT INTO T_Vacunador (DNI, CNombre, CApP_Int, CApM_Int, CNom_Int, CCod_Est, BChkEnvio, codenviado) "
                       "VALUES ('41234567', 'NÚÑEZ CÁRDENAS MARÍA', 'NÚÑEZ', 'CÁRDENAS', 'MARÍA', '1102', 1, 0)");
        // A logged deletion of 000009, which preparaRed's installation holds locally.
        gConexion.exec("INSERT INTO RegisEli VALUES (1102, '000009', '2010-04-20')");
        // Ten rows: 1–6 in 000001 and 7–10 in 000250. Only row 1 carries modification data, and
        // row 2 has a Null child order.
        for (int i = 1; i <= 10; ++i)
            gConexion.exec(
                "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, CCod_Ubi, "
                "NroDosis, CCod_GpoE, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, CSuperDNI, FecReg, "
                "HoraReg, CUsuCreaDNI, CUsuModDNI, FecMod, HoraMod, CTipo_Punto, CCod_DisaPunto, CCod_REDPunto, "
                "CCod_MREDPunto, CCod_EstPunto) VALUES (1102, ?, '2010-05-03', ?, ?, ?, '01', '010101', 1, '05', 34, 'A', "
                "'F', 0, 3, 2, '41234567', '42345678', '2010-05-03', '09:15:00', '40000001', ?, ?, ?, '4', 11, '01', "
                "'01', 1102)",
                {i <= 6 ? "000001" : "000250", i, QString("4700%1").arg(i, 4, 10, QChar('0')), i == 2 ? QVariant() : QVariant("00"),
                 i == 1 ? QVariant("40000001") : QVariant(), i == 1 ? QVariant("2010-05-04") : QVariant(),
                 i == 1 ? QVariant("11:00:00") : QVariant()});
        // The send covers 1 to 10 May, and all ten rows fall in range.
        const envio::Rango rango{QDate(2010, 5, 1), QDate(2010, 5, 10), true};
        // EnvioR returns the ten rows chosen for sending.
        QCOMPARE(envio::EnvioR(gConexion, rango), 10);
        const QString staging = QDir(e.carpeta()).filePath("VacuKELTO");
        QDir().mkpath(staging);
        // enviar writes the package files into the staging folder, and EmpaquetaEnvio packs them
        // with the password under the level-4 name.
        envio::enviar(gConexion, staging);
        zip = QDir(fuera.path()).filePath("4110210052010.zip");
        envio::EmpaquetaEnvio(staging, zip, clave());
    }

    Entorno e;
    preparaRed(e);
    // A stale copy of the vaccinator, at establishment 9999, for the package to overwrite.
    gConexion.exec("INSERT INTO T_Vacunador (DNI, CNombre, CApP_Int, CApM_Int, CNom_Int, CCod_Est, BChkEnvio, codenviado) "
                   "VALUES ('41234567', 'VIEJO', 'VIEJO', '', '', '9999', 0, 0)");
    auto f = abre();
    recibe(*f, zip);
    // Exactly one message: the success report.
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(e.mensajes[0].title, QString("Sistema"));
    QVERIFY2(e.ultimoTexto().startsWith("LA INFORMACION FUE INGRESADA CORRECTAMENTE..."), qPrintable(e.ultimoTexto()));
    // Two formularios (000001 and 000250) and one deletion.
    QVERIFY(e.ultimoTexto().contains("Formularios recibidos: 2"));
    QVERIFY(e.ultimoTexto().contains("Eliminaciones aplicadas: 1"));
    QCOMPARE(f->lblproceso->text(), QString::fromUtf8("Recepción terminada"));

    // the local formulario of 12 rows holds the 6 received, pending here
    QCOMPARE(filas("000001", QDate(2010, 5, 3)), 6);
    QCOMPARE(filas("000250", QDate(2010, 5, 3)), 4);
    QCOMPARE(filas("000123", QDate(2010, 5, 3)), 1);     // another formulario
    QCOMPARE(filas("000009", QDate(2010, 4, 20)), 0);    // deleted below, deleted here
    // No received row keeps a CCtrlEnvio other than '0'.
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro WHERE CCtrlEnvio <> '0' AND NroFormula IN ('000001', '000250')").toInt(), 0);
    const auto r1 = gConexion.queryOne("SELECT * FROM Registro WHERE NroFormula = '000001' AND NCod_Reg = 1");
    // Row 1's modification fields arrive as sent.
    QCOMPARE(r1->text("CUsuModDNI"), QString("40000001"));
    QCOMPARE(r1->text("FecMod"), QString("2010-05-04"));
    QCOMPARE(r1->text("HoraMod"), QString("11:00:00"));
    QCOMPARE(r1->text("CTipo_Punto"), QString("4"));
    QCOMPARE(r1->number("CCod_EstPunto"), 1102);
    QCOMPARE(r1->text("FecReg"), QString("2010-05-03"));
    const auto r2 = gConexion.queryOne("SELECT * FROM Registro WHERE NroFormula = '000001' AND NCod_Reg = 2");
    // Row 2 was sent with a Null child order and arrives as "00".
    QCOMPARE(r2->text("CNroDNIOrd"), QString("00"));
    // Null modification fields stay Null.
    QVERIFY(r2->value("CUsuModDNI").isNull());
    QVERIFY(r2->value("FecMod").isNull());
    // the deletion is logged to travel up; the counter rose to 250
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM RegisEli WHERE CCod_Est = 1102 AND NroFormula = '000009'").toInt(), 1);
    QCOMPARE(gConexion.scalar("SELECT NNro_Formulario FROM T_Sistema").toInt(), 250);
    // people by document: the vaccinator updated, the supervisor added with two blanks, the user added
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Vacunador WHERE DNI = '41234567'").toInt(), 1);
    // The name, establishment 1102 and BChkEnvio 1 all come from the package, replacing the stale
    // row.
    QCOMPARE(gConexion.scalar("SELECT CNombre || '|' || CCod_Est || '|' || BChkEnvio FROM T_Vacunador WHERE DNI = '41234567'").toString(),
             QString::fromUtf8("NÚÑEZ CÁRDENAS MARÍA|1102|1"));
    // The two blanks in CNombre survive the round trip.
    QCOMPARE(gConexion.scalar("SELECT CNombre FROM Integrante WHERE DNI = '42345678'").toString(), QString::fromUtf8("PEÑA  JOSÉ"));
    QCOMPARE(gConexion.scalar("SELECT CUsuario FROM T_Usuario WHERE DNI = '40000001'").toString(), QString("mnunez"));
    // scratch files and tables gone
    QVERIFY(!tablasTemporales());
    QCOMPARE(enTrabajo(), QStringList());

    // the same package again changes nothing
    const QString antes = volcado();
    e.limpiaMensajes();
    // The selection is still in place, so a second press receives the same archive again.
    f->chameleonButton2->click();
    QVERIFY(e.ultimoTexto().startsWith("LA INFORMACION FUE INGRESADA CORRECTAMENTE..."));
    QCOMPARE(volcado(), antes);
}

void tst_recepcion::rechazos_data() {
    // Each row's mensaje must appear somewhere in the last message's text.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensaje");
    // A DISA in the catalogue is refused by its name.
    QTest::newRow("otra DISA") << "disa" << " No se puede recibir el archivo, por que pertenece a la DISA/DIRESA DIRECCION REGIONAL DE SALUD SIERRAZUL";
    // A code not in the catalogue is shown as the number, followed by a line break.
    QTest::newRow("DISA fuera del catalogo") << "disa987" << "pertenece a la DISA/DIRESA 987\n";
    QTest::newRow("red hermana") << "red" << "pertenece a otro punto de digitación (Red 02";
    QTest::newRow("clave errada") << "clave" << "Password Invalido del archivo ha desempaquetar";
    QTest::newRow("falta un archivo") << "falta" << "El archivo zipeado no contiene los archivos esperados";
    QTest::newRow("zip slip") << "slip" << "contiene un nombre no permitido";
    QTest::newRow("entrada sin cifrar") << "claro" << "sin contraseña";
    QTest::newRow("dbf truncado") << "truncado" << "La información no fue ingresada";
    // Messages number rows from 1, so a change to REGIS row index 1 is reported as "fila 2".
    QTest::newRow("numero de formulario") << "nro" << "REGIS.DBF, fila 2, campo NroFormula";
    QTest::newRow("documento") << "dni" << "REGIS.DBF, fila 3, campo CNroDNI";
    QTest::newRow("sexo") << "sexo" << "REGIS.DBF, fila 1, campo Sexo";
    QTest::newRow("fecha de registro") << "fecreg" << "REGIS.DBF, fila 1, campo FecReg";
    QTest::newRow("dosis") << "dosis" << "REGIS.DBF, fila 2, campo NroDosis";
    QTest::newRow("texto ancho") << "ubigeo" << "REGIS.DBF, fila 1, campo CCod_Ubi";
    QTest::newRow("eliminacion") << "elimina" << "ELIMINA.DBF, fila 1, campo NroFormula";
    QTest::newRow("usuario sin documento") << "usuario" << "USUARIO.DBF, fila 1, campo DNI";
    QTest::newRow("sistema vacio") << "sistema" << " No se puede recibir el archivo, por que pertenece a la DISA/DIRESA \nLa información";
    QTest::newRow("establecimiento de 33 bits")
        << "est32" << "REGIS.DBF, fila 1, campo CCod_Est, tiene un dato no válido (\"4294968400\")";
    QTest::newRow("origen de 33 bits")
        << "estpunto" << "REGIS.DBF, fila 3, campo CCod_EstPu, tiene un dato no válido (\"2147483648\"";
    QTest::newRow("apellido de 33")
        << "apellido" << "INTEGRAN.DBF, fila 1, campo CApP_Int, tiene un dato no válido (\"PEÑAPEÑAPEÑAPEÑAPEÑAPEÑAPEÑAPEÑAX\": "
                         "admite hasta 25 caracteres, tiene 33)";
    QTest::newRow("nombres de 51")
        << "nombres" << "VACUNA.DBF, fila 1, campo CNom_Int, tiene un dato no válido";
    QTest::newRow("login de 18") << "login" << "USUARIO.DBF, fila 1, campo CUsuario, tiene un dato no válido (\"usuario-de-18-letr\"";
    QTest::newRow("grupo de edad de 3") << "grupo" << "REGIS.DBF, fila 2, campo CCod_GpoE, tiene un dato no válido (\"051\"";
    QTest::newRow("dia inexistente, como se lee")
        << "dia" << "REGIS.DBF, fila 1, campo DFechaVac, tiene un dato no válido (\"31/02/2010\")";
    QTest::newRow("letras en un numero, como se leen")
        << "letras" << "REGIS.DBF, fila 2, campo NroDosis, tiene un dato no válido (\"X9\")";
    // A row copied whole is reported with both file rows and the formulario's key, the day as
    // dd/MM/yyyy.
    QTest::newRow("fila copiada")
        << "copia" << "REGIS.DBF, filas 1 y 4, repiten la fila 1 del formulario 000001 (establecimiento 1102, día 03/05/2010).";
    // Row 2, copied with a different document, still repeats row number 2 of the same formulario.
    QTest::newRow("numero de fila repetido con otra persona")
        << "nreg" << "REGIS.DBF, filas 2 y 4, repiten la fila 2 del formulario 000001 (establecimiento 1102, día 03/05/2010).";
}

// Each refusal is told, nothing changes, and the scratch data is gone.
void tst_recepcion::rechazos() {
    QFETCH(QString, caso);
    QFETCH(QString, mensaje);
    Entorno e;
    preparaRed(e);
    // The dump taken first must come back unchanged after the refusal.
    const QString antes = volcado();
    QTemporaryDir fuera;
    Contenido c;
    // Changes one REGIS value: fila is a zero-based row, and campo an index in filaRegis's order.
    auto regis = [&](int fila, int campo, const QVariant& v) { c.filas["REGIS"][fila][campo] = v; };
    QString zip = QDir(fuera.path()).filePath("4110210052010.zip");
    // Index 0 of SISTEMA is the sender's DISA.
    if (caso == "disa") c.filas["SISTEMA"][0][0] = 24;
    if (caso == "disa987") c.filas["SISTEMA"][0][0] = 987;
    // Index 2 is the network, and "02" is a sister of the receiving "01".
    if (caso == "red") c.filas["SISTEMA"][0][2] = "02";
    if (caso == "nro") regis(1, 1, "00001A");
    if (caso == "dni") regis(2, 4, "4500123");
    if (caso == "sexo") regis(0, 12, "X");
    // FecReg, at index 18, set to Null.
    if (caso == "fecreg") regis(0, 18, QVariant());
    if (caso == "dosis") regis(1, 8, 3);
    if (caso == "ubigeo") regis(0, 7, "0101011");
    if (caso == "elimina") c.filas["ELIMINA"][0][1] = "9";
    if (caso == "usuario") c.filas["USUARIO"][0][6] = QVariant();
    // With SISTEMA empty, the sender's DISA reads as nothing.
    if (caso == "sistema") c.filas["SISTEMA"].clear();
    if (caso == "est32") regis(0, 0, 4294968400LL);
    if (caso == "estpunto") regis(2, 28, 2147483648LL);
    if (caso == "apellido") c.filas["INTEGRAN"][0][2] = QString::fromUtf8("PEÑAPEÑAPEÑAPEÑAPEÑAPEÑAPEÑAPEÑAX");
    if (caso == "nombres") c.filas["VACUNA"][0][4] = QString(51, 'M');
    if (caso == "login") c.filas["USUARIO"][0][0] = "usuario-de-18-letr";
    if (caso == "grupo") regis(1, 9, "051");
    // A fourth row, copied from the first.
    if (caso == "copia") c.filas["REGIS"] << c.filas["REGIS"][0];
    if (caso == "nreg") {
        c.filas["REGIS"] << c.filas["REGIS"][1];
        // The copy of row index 1 gets another document at index 4 but keeps its row number.
        c.filas["REGIS"][3][4] = "45009999";
    }

    if (caso == "clave") {
        const QString staging = QDir(fuera.path()).filePath("s");
        QDir().mkpath(staging);
        escribeArchivos(staging, c);
        // Packed with a different password.
        ZipArchive::create(zip, rutas(staging, paquete::Archivos()), "otra-clave-xx");
    } else if (caso == "falta") {
        // ELIMINA.DBF is left out of the archive.
        empaqueta(fuera.path(), "4110210052010.zip", c, {"ELIMINA.DBF"});
        // a file that an older version (or the user) left in the working
        // folder is neither taken for the missing one nor removed
        QDir().mkpath(QDir(e.carpeta()).filePath("Trabajo"));
        // The leftover copy comes from the staging folder that empaqueta keeps.
        escribe(QDir(QDir(e.carpeta()).filePath("Trabajo")).filePath("elimina.dbf"), lee(QDir(fuera.path()).filePath("staging-4110210052010.zip/ELIMINA.DBF")));
    } else if (caso == "slip" || caso == "claro") {
        const QString staging = QDir(fuera.path()).filePath("s");
        QDir().mkpath(staging);
        escribeArchivos(staging, c);
        QList<QPair<QString, QByteArray>> entradas;
        for (const QString& a : paquete::Archivos()) entradas << qMakePair(a, lee(QDir(staging).filePath(a)));
        if (caso == "slip") {
            // The first entry's name climbs out of the folder it is unpacked into.
            entradas[0].first = "../INTEGRAN.DBF";
            archivoCrudo(zip, entradas);
        } else {
            // Five encrypted entries first. Then the archive is reopened and INTEGRAN.DBF added
            // with no encryption set.
            archivoCrudo(zip, entradas.mid(1));
            int err = 0;
            zip_t* z = zip_open(QFile::encodeName(zip).constData(), 0, &err);
            QVERIFY(z);
            // The buffer is freed only after zip_close, when libzip reads it.
            auto* b = new QByteArray(entradas[0].second);
            QVERIFY(zip_file_add(z, "INTEGRAN.DBF", zip_source_buffer(z, b->constData(), zip_uint64_t(b->size()), 0), 0) >= 0);
            QCOMPARE(zip_close(z), 0);
            delete b;
        }
    } else if (caso == "truncado") {
        const QString staging = QDir(fuera.path()).filePath("s");
        QDir().mkpath(staging);
        escribeArchivos(staging, c);
        const QString regisDbf = QDir(staging).filePath("REGIS.DBF");
        const QByteArray b = lee(regisDbf);
        // REGIS.DBF loses its last 200 bytes.
        escribe(regisDbf, b.left(b.size() - 200));
        ZipArchive::create(zip, rutas(staging, paquete::Archivos()), clave());
        e.respuestas << QMessageBox::No;     // no second try
    } else if (caso == "dia" || caso == "letras") {
        const QString staging = QDir(fuera.path()).filePath("s");
        QDir().mkpath(staging);
        escribeArchivos(staging, c);
        const QString regisDbf = QDir(staging).filePath("REGIS.DBF");
        // Row index 0 gets an impossible day, reported as "31/02/2010".
        if (caso == "dia") parcheaCampo(regisDbf, 0, "DFechaVac", "20100231");
        else parcheaCampo(regisDbf, 1, "NroDosis", "X9");
        ZipArchive::create(zip, rutas(staging, paquete::Archivos()), clave());
    } else {
        // Every other case changes only the content.
        empaqueta(fuera.path(), "4110210052010.zip", c);
    }

    // The database file's bytes before the receive.
    const QByteArray bytes = archivoBase();
    QVERIFY(!bytes.isEmpty());
    auto f = abre();
    recibe(*f, zip);
    QVERIFY(!e.mensajes.isEmpty());
    QVERIFY2(e.ultimoTexto().contains(mensaje), qPrintable(e.ultimoTexto()));
    // The refusal is the last message and carries the Critical icon.
    QCOMPARE(e.mensajes.last().icon, QMessageBox::Critical);
    QCOMPARE(volcado(), antes);
    QVERIFY(archivoBase() == bytes);     // not one byte of the file written
    QVERIFY(!tablasTemporales());
    // In Trabajo, only the leftover file of the "falta" case remains.
    QCOMPARE(enTrabajo(), caso == "falta" ? QStringList{"elimina.dbf"} : QStringList());
    // the status line ends on the refusal, not on the last step
    if (caso != "clave" && caso != "slip" && caso != "claro") {
        // The status line's tooltip holds the whole refusal.
        QCOMPARE(f->lblproceso->toolTip(), e.ultimoTexto());
        const QString visto = f->lblproceso->text();
        // The label may show the refusal cut with an ellipsis (U+2026). Without it, and trimmed,
        // the shown text must still begin the refusal and be longer than 20 characters.
        QVERIFY2(visto.size() > 20 && e.ultimoTexto().trimmed().startsWith(QString(visto).remove(QChar(0x2026)).trimmed()),
                 qPrintable(visto));
    }
}

// An archive written with traditional encryption by zip, the files under a
// folder, with dBase files in code page 850, fields in another order and
// letter case, an extra field, dates written as text and a deleted record.
void tst_recepcion::paqueteDeOtroEscritor() {
    // The zip program is used to make a traditionally encrypted archive.
    const QString zipExe = QStandardPaths::findExecutable("zip");
    QVERIFY2(!zipExe.isEmpty(), "zip is missing (scripts/dependencias.sh)");
    Entorno e;
    preparaRed(e);
    QTemporaryDir fuera;
    const QString carpeta = QDir(fuera.path()).filePath("VacuKELTO");
    QDir().mkpath(carpeta);
    Contenido c;
    // All six files are written normally, and REGIS is then rewritten by hand.
    escribeArchivos(carpeta, c);

    // REGIS again, by hand: fields reversed, lower case, an extra one, FecReg as text.
    const TablaDbf& t = paquete::Tabla("REGIS");
    QList<DbfField> campos;
    QList<int> orden;
    // Walks the list backwards, so orden[j] is the list index of the file's field j.
    for (int i = t.campos.size() - 1; i >= 0; --i) {
        const CampoDbf& cd = t.campos[i];
        const bool fecReg = cd.campo == "FecReg";
        // Names go in lower case, FecReg as 10-character text, and other widths at least 8.
        campos << DbfField{cd.campo.toLower(), fecReg ? 'C' : cd.tipo, fecReg ? 10 : qMax(cd.ancho, 8), cd.decimales};
        orden << i;
    }
    // An unlisted field that the receive must skip.
    campos << DbfField{"OBSERVA", 'C', 20};
    {
        DbfTableWriter w(QDir(carpeta).filePath("REGIS.DBF"), campos);
        for (int k = 0; k < 3; ++k) {
            QVariantList fila = filaRegis(k < 2 ? "000001" : "000002", QDate(2010, 5, k < 2 ? 3 : 4), k + 1);
            QVariantList v;
            // Each FecReg goes in as the text "03/05/2010".
            for (int i : orden) v << (t.campos[i].campo == "FecReg" ? QVariant("03/05/2010") : fila[i]);
            v << "nota";
            w.append(v);
        }
        // a deleted record, with a row that would be refused
        QVariantList fila = filaRegis("XXXXXX", QDate(2010, 5, 5), 9);
        QVariantList v;
        for (int i : orden) v << (t.campos[i].campo == "FecReg" ? QVariant("03/05/2010") : fila[i]);
        v << "borrado";
        w.append(v);
        w.close();
    }
    QByteArray regis = lee(QDir(carpeta).filePath("REGIS.DBF"));
    const int cabecera = quint8(regis[8]) | (quint8(regis[9]) << 8);
    const int largo = quint8(regis[10]) | (quint8(regis[11]) << 8);
    // Record 3 (the fourth) starts at header length + 3 × record length. A '*' in its first byte
    // marks it deleted.
    regis[cabecera + 3 * largo] = '*';
    escribe(QDir(carpeta).filePath("REGIS.DBF"), regis);

    // INTEGRAN in code page 850: Ñ is 0xA5 there, Á 0xB5, É 0x90
    QByteArray integ = lee(QDir(carpeta).filePath("INTEGRAN.DBF"));
    // Byte 29 of a dBase header is the language driver byte, set here for the code page 850 bytes
    // written below.
    integ[29] = char(0x02);
    const int cab = quint8(integ[8]) | (quint8(integ[9]) << 8);
    // From the header's end onward, the Latin-1 codes of Ñ, Á and É are swapped for their code
    // page 850 ones.
    for (int i = cab; i < integ.size(); ++i) {
        if (quint8(integ[i]) == 0xD1) integ[i] = char(0xA5);
        else if (quint8(integ[i]) == 0xC1) integ[i] = char(0xB5);
        else if (quint8(integ[i]) == 0xC9) integ[i] = char(0x90);
    }
    escribe(QDir(carpeta).filePath("INTEGRAN.DBF"), integ);

    const QString zip = QDir(fuera.path()).filePath("4110210052010.zip");
    QProcess p;
    p.setWorkingDirectory(fuera.path());
    // -P gives zip's traditional encryption. zip runs from the parent folder, so the entries carry
    // the VacuKELTO/ prefix.
    QStringList args{"-q", "-P", QString::fromLatin1(clave()), zip};
    for (const QString& a : paquete::Archivos()) args << "VacuKELTO/" + a;
    p.start(zipExe, args);
    // Waits up to 30 seconds for zip to finish.
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);

    auto f = abre();
    recibe(*f, zip);
    QVERIFY2(e.ultimoTexto().startsWith("LA INFORMACION FUE INGRESADA CORRECTAMENTE..."), qPrintable(e.ultimoTexto()));
    // Two rows of 000001 replace the twelve local ones.
    QCOMPARE(filas("000001", QDate(2010, 5, 3)), 2);
    QCOMPARE(filas("000002", QDate(2010, 5, 4)), 1);
    // The deleted record was not taken.
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro WHERE NroFormula = 'XXXXXX'").toInt(), 0);
    // The text "03/05/2010" is stored as 2010-05-03.
    QCOMPARE(gConexion.scalar("SELECT min(FecReg) || max(FecReg) FROM Registro WHERE NroFormula = '000001'").toString(),
             QString("2010-05-032010-05-03"));
    // The code page 850 name reads back as the original.
    QCOMPARE(gConexion.scalar("SELECT CNombre FROM Integrante WHERE DNI = '42345678'").toString(),
             QString::fromUtf8("PEÑA ÁVILA JOSÉ"));
}

// Deletions only: applied, logged and counted; the people and the counter stay.
void tst_recepcion::paqueteSinFormularios() {
    Entorno e;
    preparaRed(e);
    QTemporaryDir fuera;
    Contenido c;
    // No REGIS rows at all.
    c.filas["REGIS"].clear();
    // A second deletion: 000001 of 3 May, which preparaRed holds with 12 rows.
    c.filas["ELIMINA"] << QVariantList{1102, "000001", QDate(2010, 5, 3)};
    const QString zip = empaqueta(fuera.path(), "4110210052010.zip", c);
    auto f = abre();
    recibe(*f, zip);
    // The whole message: no data, and the two deletions applied.
    QCOMPARE(e.ultimoTexto(), QString("NO EXISTE DATOS...\nEliminaciones aplicadas: 2"));
    QCOMPARE(filas("000001", QDate(2010, 5, 3)), 0);
    QCOMPARE(filas("000009", QDate(2010, 4, 20)), 0);
    // Both deletions are logged.
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM RegisEli").toInt(), 2);
    // With no formularios received, the counter stays at 120.
    QCOMPARE(gConexion.scalar("SELECT NNro_Formulario FROM T_Sistema").toInt(), 120);
    // The package's vaccinator is not taken.
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Vacunador WHERE DNI = '41234567'").toInt(), 0);
}

// The administrator's account, and a login that another person holds here,
// are never taken from a package; both are counted.
void tst_recepcion::cuentasProtegidas() {
    Entorno e;
    preparaRed(e);
    // A second local account, document 20000000, which the package also carries.
    e.ingresaUsuario("jperez", "20000000");
    // Hash and name joined, to show later that the administrator's account is untouched.
    const QString adminAntes =
        gConexion.scalar("SELECT CCla_Usu || CNom_Usu FROM T_Usuario WHERE CUsuario = 'ADMIN'").toString();
    QTemporaryDir fuera;
    Contenido c;
    const QVariantList base = c.filas["USUARIO"][0];
    const QString dniAdmin = gConexion.scalar("SELECT DNI FROM T_Usuario WHERE CUsuario = 'ADMIN'").toString();
    // A copy of the base account, with the login at index 0 and the document at index 6 replaced.
    auto usuario = [&](const QString& login, const QString& dni) {
        QVariantList u = base;
        u[0] = login;
        u[6] = dni;
        return u;
    };
    c.filas["USUARIO"] = {usuario("admin", "30000000"),     // the administrator's login
                          usuario("otro", dniAdmin),        // the administrator's document
                          usuario("JPEREZ", "30000001"),    // a login held by another document
                          usuario("jperez", "20000000"),    // the same person: updated
                          usuario("nuevo", "30000002")};
    const QString zip = empaqueta(fuera.path(), "4110210052010.zip", c);
    auto f = abre();
    recibe(*f, zip);
    // The report ends with the three refused accounts in package order. "admin" and "JPEREZ" match
    // local logins whatever their letter case.
    QVERIFY2(e.ultimoTexto().endsWith(QString::fromUtf8(
                 "Cuentas de usuario no recibidas: 3\n"
                 "- admin (DNI 30000000): es la cuenta del administrador, que nunca se toma de un paquete\n"
                 "- otro (DNI %1): su documento es el del administrador de esta instalación\n"
                 "- JPEREZ (DNI 30000001): ese usuario ya pertenece a otra persona en esta instalación")
                                             .arg(dniAdmin)),
             qPrintable(e.ultimoTexto()));
    QCOMPARE(gConexion.scalar("SELECT CCla_Usu || CNom_Usu FROM T_Usuario WHERE CUsuario = 'ADMIN'").toString(), adminAntes);
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Usuario WHERE CUsuario = 'ADMIN'").toInt(), 1);
    // The same person's account is updated with the package's hash.
    QCOMPARE(gConexion.scalar("SELECT CCla_Usu FROM T_Usuario WHERE DNI = '20000000'").toString(), QString("hash-de-mnunez"));
    // The refused accounts were not added under their documents.
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Usuario WHERE DNI IN ('30000000', '30000001')").toInt(), 0);
    QCOMPARE(gConexion.scalar("SELECT CUsuario FROM T_Usuario WHERE DNI = '30000002'").toString(), QString("nuevo"));
}

// A document repeated among the supervisors, vaccinators or accounts counts
// nobody twice: the package is taken, its rows are applied one at a time in
// file order, and what stays is the last row of each document, whether the
// document was new here or known already, and with blanks around it.
void tst_recepcion::documentoRepetidoGanaLaUltimaFila_data() {
    QTest::addColumn<bool>("conocidos");
    QTest::newRow("documentos nuevos aqui") << false;
    QTest::newRow("documentos ya conocidos aqui") << true;
}

void tst_recepcion::documentoRepetidoGanaLaUltimaFila() {
    QFETCH(bool, conocidos);
    Entorno e;
    preparaRed(e);
    // With conocidos set, both people tables and T_Usuario already hold each document, so the last
    // row must overwrite a known person rather than add one.
    if (conocidos) {
        for (const char* t : {"Integrante", "T_Vacunador"})
            gConexion.exec(QStringLiteral("INSERT INTO %1 (DNI, CNombre, CApP_Int, CApM_Int, CNom_Int, CCod_Est, "
                                          "BChkEnvio, codenviado) SELECT DNI, 'VIEJO', 'VIEJO', '', '', '9999', 0, 0 "
                                          "FROM (SELECT '42345678' AS DNI UNION ALL SELECT '41234567')")
                               .arg(QLatin1String(t)));
        gConexion.exec("INSERT INTO T_Usuario (CUsuario, CCla_Usu, CApP_Usu, CApM_Usu, CNombre, CNom_Usu, DNI, DFecha, "
                       "Activo) VALUES ('mnunez', 'hash-viejo', 'VIEJO', '', 'VIEJO', 'VIEJO', '40000001', '2009-01-01', 0)");
    }
    QTemporaryDir fuera;
    Contenido c;
    // DNI, CNombre (rebuilt by the merge), paternal, maternal, given names, establishment, two flags
    c.filas["INTEGRAN"] = {{"42345678", "PEÑA ÁVILA JOSÉ", "PEÑA", "ÁVILA", "JOSÉ", "1102", 0, 0},
                           {"43000000", "SOTO  LUIS", "SOTO", "", "LUIS", "1102", 0, 0},
                           {"42345678", "ROJAS  ANA", "ROJAS", "", "ANA", "1205", 1, 1}};
    c.filas["VACUNA"] = {{"41234567", "NÚÑEZ CÁRDENAS MARÍA", "NÚÑEZ", "CÁRDENAS", "MARÍA", "1102", 0, 0},
                         {" 41234567", "QUISPE MAMANI ROSA", "QUISPE", "MAMANI", "ROSA", "1301", 1, 0},
                         {"41234567", "TORRES LUNA JUANA", "TORRES", "LUNA", "JUANA", "1402", 0, 1}};
    const QVariantList cuenta = c.filas["USUARIO"][0];
    QVariantList otra = cuenta;
    // A second account for document 40000001, written with a leading blank, under login mnunezr
    // with its own hash and maternal surname.
    otra[0] = "mnunezr";
    otra[1] = "hash-segundo";
    otra[3] = "RAMOS";
    otra[6] = " 40000001";
    c.filas["USUARIO"] << otra;
    const QString zip = empaqueta(fuera.path(), "4110210052010.zip", c);
    auto f = abre();
    recibe(*f, zip);
    QVERIFY2(e.ultimoTexto().startsWith("LA INFORMACION FUE INGRESADA CORRECTAMENTE...\nFormularios recibidos: 2\n"),
             qPrintable(e.ultimoTexto()));
    QVERIFY2(!e.ultimoTexto().contains("Cuentas de usuario no recibidas"), qPrintable(e.ultimoTexto()));

    // the formularios are all there
    QCOMPARE(filas("000001", QDate(2010, 5, 3)), 2);
    QCOMPARE(filas("000002", QDate(2010, 5, 4)), 1);
    QCOMPARE(filas("000009", QDate(2010, 4, 20)), 0);

    // one local row per document, holding its last row
    const auto persona = [](const char* tabla, const char* dni) {
        const ResultSet r = gConexion.query(
            QStringLiteral("SELECT CApP_Int, CApM_Int, CNom_Int, CNombre, CCod_Est, BChkEnvio, codenviado FROM %1 "
                           "WHERE trim(DNI) = ?")
                .arg(QLatin1String(tabla)),
            {QString::fromLatin1(dni)});
        QStringList v;
        for (const Row& x : r) {
            QStringList campos;
            for (const QVariant& c : x.values()) campos << c.toString();
            v << campos.join('|');
        }
        return v;
    };
    // CNombre joins the paternal surname, maternal surname and given names with blanks, so an
    // empty maternal surname leaves two blanks: "ROJAS  ANA".
    QCOMPARE(persona("Integrante", "42345678"), QStringList{"ROJAS||ANA|ROJAS  ANA|1205|1|1"});
    QCOMPARE(persona("Integrante", "43000000"), QStringList{"SOTO||LUIS|SOTO  LUIS|1102|0|0"});
    QCOMPARE(persona("T_Vacunador", "41234567"), QStringList{QString::fromUtf8("TORRES|LUNA|JUANA|TORRES LUNA JUANA|1402|0|1")});
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Usuario WHERE trim(DNI) = '40000001'").toInt(), 1);
    // An exact DNI match, so the stored document carries no blank.
    QCOMPARE(gConexion.scalar("SELECT CUsuario || '|' || CCla_Usu || '|' || CApM_Usu FROM T_Usuario WHERE DNI = '40000001'")
                 .toString(),
             QString("mnunezr|hash-segundo|RAMOS"));
    // The earlier login is gone, replaced by the last row's account.
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Usuario WHERE CUsuario = 'mnunez'").toInt(), 0);

    // the same package again leaves the same tables
    const QString antes = volcado();
    e.limpiaMensajes();
    f->chameleonButton2->click();
    QVERIFY(e.ultimoTexto().startsWith("LA INFORMACION FUE INGRESADA CORRECTAMENTE..."));
    QCOMPARE(volcado(), antes);
}

// A formulario written again leaves RegisEli, on receive and on save.
void tst_recepcion::grabarBorraLaEliminacion() {
    Entorno e;
    preparaRed(e);
    // A logged deletion of 000002 of 4 May, which the package's REGIS carries again.
    gConexion.exec("INSERT INTO RegisEli VALUES (1102, '000002', '2010-05-04')");
    QTemporaryDir fuera;
    Contenido c;
    c.filas["ELIMINA"] = {{1102, "000001", QDate(2010, 5, 3)}};     // deleted below, then written again
    const QString zip = empaqueta(fuera.path(), "4110210052010.zip", c);
    auto f = abre();
    recibe(*f, zip);
    QVERIFY(e.ultimoTexto().startsWith("LA INFORMACION FUE INGRESADA CORRECTAMENTE..."));
    // The two package rows of 000001.
    QCOMPARE(filas("000001", QDate(2010, 5, 3)), 2);
    // Both entries are gone: the one for 000001, deleted and then written again by the package,
    // and the older one for 000002.
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM RegisEli WHERE NroFormula IN ('000001', '000002')").toInt(), 0);
}

// A formulario saved with a row without a document, and one made only of such
// rows, travel through the real send and are received at the network: the
// document is stored as the empty text, never Null, and the child order "00".
void tst_recepcion::sinDocumentoIdaYVuelta() {
    QTemporaryDir fuera;
    QString zip;
    {
        Entorno e;
        e.configuraPunto(4, 11, "01", "01", 1102);
        e.ingresaUsuario("mnunez", "40000001");
        gConexion.exec("INSERT INTO Integrante (DNI, CNombre, CApP_Int, CApM_Int, CNom_Int, CCod_Est, BChkEnvio, codenviado) "
                       "VALUES ('42345678', 'PEÑA JOSÉ', 'PEÑA', '', 'JOSÉ', '1102', 0, 0)");
        gConexion.exec("INSERT INTO T_Vacunador (DNI, CNombre, CApP_Int, CApM_Int, CNom_Int, CCod_Est, BChkEnvio, codenviado) "
                       "VALUES ('41234567', 'NÚÑEZ MARÍA', 'NÚÑEZ', '', 'MARÍA', '1102', 0, 0)");
        struct Fila { const char* nro; int reg; QVariant dni; QVariant orden; };
        // In 000001, one row with a document and one with an empty document. In 000002, empty
        // documents with an empty and a Null child order.
        const QList<Fila> filas = {{"000001", 1, "47000001", "00"}, {"000001", 2, "", "00"},
                                   {"000002", 1, "", ""}, {"000002", 2, "", QVariant()}};
        for (const Fila& f : filas)
            gConexion.exec(
                "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, CCod_Ubi, "
                "NroDosis, CCod_GpoE, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, CSuperDNI, FecReg, "
                "HoraReg, CUsuCreaDNI, CTipo_Punto, CCod_DisaPunto, CCod_REDPunto, CCod_MREDPunto, CCod_EstPunto) "
                "VALUES (1102, ?, '2010-05-03', ?, ?, ?, '01', '010101', 1, '05', 34, 'A', 'F', 0, 3, 2, '41234567', "
                "'42345678', '2010-05-03', '09:15:00', '40000001', '4', 11, '01', '01', 1102)",
                {f.nro, f.reg, f.dni, f.orden});
        // All four rows fall in range.
        QCOMPARE(envio::EnvioR(gConexion, {QDate(2010, 5, 1), QDate(2010, 5, 10), true}), 4);
        const QString staging = QDir(e.carpeta()).filePath("VacuKELTO");
        QDir().mkpath(staging);
        envio::enviar(gConexion, staging);
        zip = QDir(fuera.path()).filePath("4110210052010.zip");
        envio::EmpaquetaEnvio(staging, zip, clave());
    }

    Entorno e;
    preparaRed(e);
    auto f = abre();
    recibe(*f, zip);
    QVERIFY2(e.ultimoTexto().startsWith("LA INFORMACION FUE INGRESADA CORRECTAMENTE...\nFormularios recibidos: 2"),
             qPrintable(e.ultimoTexto()));
    const ResultSet r = gConexion.query("SELECT NroFormula, NCod_Reg, CNroDNI, CNroDNIOrd FROM Registro WHERE "
                                        "NroFormula IN ('000001', '000002') ORDER BY NroFormula, NCod_Reg");
    QStringList vistos;
    for (const Row& x : r) {
        // No document arrives as Null.
        QVERIFY(!x.value("CNroDNI").isNull());
        vistos << x.text("NroFormula") + "/" + x.text("NCod_Reg") + ":" + x.text("CNroDNI") + "|" + x.text("CNroDNIOrd");
    }
    // Every child order arrives as "00", the empty and Null ones included.
    QCOMPARE(vistos, (QStringList{"000001/1:47000001|00", "000001/2:|00", "000002/1:|00", "000002/2:|00"}));
}

// A package written with blanks in the document and the child order.
void tst_recepcion::sinDocumentoEnBlanco() {
    Entorno e;
    preparaRed(e);
    QTemporaryDir fuera;
    Contenido c;
    // Row index 0 gets a Null document and a Null child order.
    c.filas["REGIS"][0][4] = QVariant();
    c.filas["REGIS"][0][5] = QVariant();
    // Row index 1 gets blanks in both. Row index 2 gets a blank document and keeps the child order
    // "00".
    c.filas["REGIS"][1][4] = "        ";
    c.filas["REGIS"][1][5] = "  ";
    c.filas["REGIS"][2][4] = "        ";
    const QString zip = empaqueta(fuera.path(), "4110210052010.zip", c);
    auto f = abre();
    recibe(*f, zip);
    QVERIFY2(e.ultimoTexto().startsWith("LA INFORMACION FUE INGRESADA CORRECTAMENTE..."), qPrintable(e.ultimoTexto()));
    // A Null document would show as "null". Each row must show an empty document with "00".
    QCOMPARE(gConexion.scalar("SELECT group_concat(CASE WHEN CNroDNI IS NULL THEN 'null' ELSE '[' || CNroDNI || '|' || "
                              "CNroDNIOrd || ']' END, ' ') FROM (SELECT * FROM Registro WHERE NroFormula IN "
                              "('000001', '000002') AND DFechaVac >= '2010-05-03' ORDER BY NroFormula, NCod_Reg)")
                 .toString(),
             QString("[|00] [|00] [|00]"));
}

// The sender must be a data-entry point inside the receiver's node, at every level.
void tst_recepcion::reglaDelNodo_data() {
    QTest::addColumn<int>("tipo");          // the receiving installation
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("mred");
    QTest::addColumn<qint64>("est");
    QTest::addColumn<QVariantList>("remitente");   // SISTEMA: CCod_RED, CCod_MREC, CTipo, CCOD_EST
    QTest::addColumn<bool>("aceptado");
    // Micro-network "01" receives from its own establishment.
    QTest::newRow("microrred: su establecimiento") << 3 << "01" << "01" << qint64(0) << QVariantList{"01", "01", "4", 1102} << true;
    QTest::newRow("microrred: un establecimiento de la hermana")
        << 3 << "01" << "01" << qint64(0) << QVariantList{"01", "02", "4", 1201} << false;
    QTest::newRow("microrred: la microrred hermana")
        << 3 << "01" << "01" << qint64(0) << QVariantList{"01", "02", "3", 0} << false;
    QTest::newRow("microrred: otra red") << 3 << "01" << "01" << qint64(0) << QVariantList{"02", "01", "4", 2101} << false;
    QTest::newRow("establecimiento: el mismo") << 4 << "01" << "01" << qint64(1102) << QVariantList{"01", "01", "4", 1102} << true;
    QTest::newRow("establecimiento: el hermano")
        << 4 << "01" << "01" << qint64(1102) << QVariantList{"01", "01", "4", 1103} << false;
    QTest::newRow("establecimiento: su microrred")
        << 4 << "01" << "01" << qint64(1102) << QVariantList{"01", "01", "3", 0} << false;
}

void tst_recepcion::reglaDelNodo() {
    QFETCH(int, tipo);
    QFETCH(QString, red);
    QFETCH(QString, mred);
    QFETCH(qint64, est);
    QFETCH(QVariantList, remitente);
    QFETCH(bool, aceptado);
    Entorno e;
    // The receiver sits in DISA 11, and est is 0 for a micro-network.
    e.configuraPunto(tipo, 11, red, mred, est);
    e.ingresaUsuario("ADMIN", "10000000");
    QTemporaryDir fuera;
    Contenido c;
    // SISTEMA indices 2 to 5 hold the sender's network, micro-network, level and establishment.
    QVariantList& s = c.filas["SISTEMA"][0];
    s[2] = remitente[0];
    s[3] = remitente[1];
    s[4] = remitente[2];
    s[5] = remitente[3];
    const QString zip = empaqueta(fuera.path(), "4110210052010.zip", c);
    // The dump is taken after packing, so a refused package must leave it unchanged.
    const QString antes = volcado();
    auto f = abre();
    recibe(*f, zip);
    if (aceptado) {
        QVERIFY2(e.ultimoTexto().startsWith("LA INFORMACION FUE INGRESADA CORRECTAMENTE..."), qPrintable(e.ultimoTexto()));
    } else {
        QVERIFY2(e.ultimoTexto().startsWith(QString::fromUtf8(
                     " No se puede recibir el archivo, por que pertenece a otro punto de digitación")),
                 qPrintable(e.ultimoTexto()));
        QCOMPARE(volcado(), antes);
    }
}

// The package's tables live only in the connection: the import puts none
// into the database file, and tables of those names that a receive of an
// earlier version left in the file are dropped when the database is opened.
void tst_recepcion::tablasSoloDeLaConexion() {
    Entorno e;
    preparaRed(e);
    QTemporaryDir fuera;
    const QString zip = empaqueta(fuera.path(), "4110210052010.zip", Contenido());
    const QString trabajo = QDir(e.carpeta()).filePath("Trabajo");
    QDir().mkpath(trabajo);
    // Unpacks and imports without the screen, so the tables are still there to inspect.
    archivozip::Desempaqueta(zip, trabajo, recepcion::Paquete(), clave());
    archivozip::ImportaTablas(gConexion, trabajo, recepcion::Paquete());
    for (const QString& t : recepcion::Paquete().eliminacion) {
        // Each table is absent from the file yet visible to the connection.
        QVERIFY(!gConexion.tableExists(t));
        QVERIFY(intercambio::ExisteTabla(gConexion, t));
    }
    // Dropped before the leftovers below are made.
    archivozip::EliminaTablasTemporales(gConexion, recepcion::Paquete());

    // What an interrupted receive of an earlier version left in the file.
    for (const char* t : {"REGIS", "sistema", "Elimina"})
        gConexion.exec(QStringLiteral("CREATE TABLE main.%1 (x)").arg(QLatin1String(t)));
    // An unrelated table that opening must keep.
    gConexion.exec("CREATE TABLE main.OTRA (x)");
    const qint64 filasAntes = gConexion.scalar("SELECT count(*) FROM Registro").toLongLong();
    // AbreConexion opens the database again, which drops the package names whatever their case.
    AbreConexion();
    for (const QString& t : recepcion::Paquete().eliminacion) QVERIFY2(!intercambio::ExisteTabla(gConexion, t), qPrintable(t));
    QVERIFY(gConexion.tableExists("OTRA"));
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro").toLongLong(), filasAntes);
    QVERIFY(gConexion.tableExists("T_Sistema"));
}

// The counter rises to the greatest number of six digits; other texts in
// NroFormula (longer, shorter, letters) never count.
void tst_recepcion::contadorSoloDeNumerosDeSeisCifras() {
    Entorno e;
    preparaRed(e);
    // Only "000260" has six digits: 9999999 has seven, 99999 five, and the others hold letters.
    for (const char* nro : {"9999999", "99999", "99999A", "ABCDEF", "000260"})
        gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, CNroDNI, CNroDNIOrd) "
                       "VALUES (1102, ?, '2010-05-01', '', '00')",
                       {QString::fromLatin1(nro)});
    QTemporaryDir fuera;
    const QString zip = empaqueta(fuera.path(), "4110210052010.zip", Contenido());
    auto f = abre();
    recibe(*f, zip);
    QVERIFY(e.ultimoTexto().startsWith("LA INFORMACION FUE INGRESADA CORRECTAMENTE..."));
    // 260 is above both the 120 set by preparaRed and the package's own 000002.
    QCOMPARE(gConexion.scalar("SELECT NNro_Formulario FROM T_Sistema").toInt(), 260);
}

// QTEST_MAIN builds main around the class. The .moc include is needed because a Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(tst_recepcion)
#include "tst_recepcion.moc"
