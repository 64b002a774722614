// The working folders of the data folder: one is used only when it is a real
// folder of the user (a link, a file in its place or another user's folder
// is refused with a message that names it and says why, and nothing is
// written there); a run works in a folder of its own inside it, reached
// through its descriptor even when a link is put in the working folder's
// place, and removed whole without following a link; the start-up sweep
// removes only such run folders.
#include "platform/workfolder.h"
#include "support/foto.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void escribe(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A folder of the user's own with files named as the program's.
void carpetaDelUsuario(const QString& carpeta) {
    QVERIFY(QDir().mkpath(carpeta));
    for (const char* n : {"4110210052010.zip", "REGIS.DBF", "USUARIO.DBF", "leeme.txt"})
        escribe(QDir(carpeta).filePath(n), QByteArray("del usuario: ") + n);
}

constexpr int kOtroUsuario = 65534;     // "nobody"

}  // namespace

class tst_carpetatrabajo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void abre_data();
    void abre();
    void abreSinCrear();
    void corridaPropia();
    void barrido();
};

void tst_carpetatrabajo::abre_data() {
    QTest::addColumn<QString>("forma");       // what bears the name
    QTest::addColumn<bool>("cualquierLetra");
    QTest::addColumn<QString>("nombre");      // the name found, "" when refused
    QTest::addColumn<QString>("mensaje");     // %1 the folder, %2 where its link leads
    QTest::newRow("falta: se crea") << "nada" << false << "Trabajo" << "";
    QTest::newRow("carpeta del usuario") << "carpeta" << false << "Trabajo" << "";
    QTest::newRow("otra letra") << "carpeta minusculas" << true << "trabajo" << "";
    QTest::newRow("enlace a otra carpeta")
        << "enlace" << false << ""
        << "La carpeta %1 es un enlace a %2. El sistema no trabaja a través de enlaces: quite el enlace y vuelva a "
           "intentarlo (el sistema creará la carpeta).";
    QTest::newRow("enlace a la carpeta de datos") << "enlace a ." << false << "" << "La carpeta %1 es un enlace a %2.";
    QTest::newRow("enlace roto") << "enlace roto" << false << "" << "La carpeta %1 es un enlace a %2.";
    QTest::newRow("enlace en otra letra") << "enlace minusculas" << true << "" << "La carpeta %1 es un enlace a %2.";
    QTest::newRow("archivo en su lugar")
        << "archivo" << false << ""
        << "En lugar de la carpeta %1 hay un archivo. Cámbielo de nombre o muévalo y vuelva a intentarlo (el "
           "sistema creará la carpeta).";
    QTest::newRow("carpeta de otro usuario")
        << "otro usuario" << false << ""
        << "La carpeta %1 pertenece a otro usuario del equipo. El sistema solo trabaja en carpetas del usuario que "
           "lo usa: quítela o cámbiele el dueño y vuelva a intentarlo.";
}

void tst_carpetatrabajo::abre() {
    QFETCH(QString, forma);
    QFETCH(bool, cualquierLetra);
    QFETCH(QString, nombre);
    QFETCH(QString, mensaje);
    QTemporaryDir raiz;
    const QString datos = QDir(raiz.path()).filePath("datos");
    const QString afuera = QDir(raiz.path()).filePath("usb");
    QVERIFY(QDir().mkpath(datos));
    carpetaDelUsuario(afuera);
    const QString ruta = QDir(datos).filePath("Trabajo");
    QString puesto = ruta, destino = afuera;     // what the test put there, and where a link leads
    if (forma == "carpeta" || forma == "otro usuario") carpetaDelUsuario(ruta);
    if (forma == "carpeta minusculas") carpetaDelUsuario(puesto = QDir(datos).filePath("trabajo"));
    if (forma == "enlace") QVERIFY(QFile::link(afuera, ruta));
    if (forma == "enlace minusculas") QVERIFY(QFile::link(afuera, puesto = QDir(datos).filePath("TRABAJO")));
    if (forma == "enlace a .") {
        QVERIFY(QFile::link(".", ruta));
        destino = datos;
        carpetaDelUsuario(datos);
    }
    if (forma == "enlace roto") QVERIFY(QFile::link(destino = QDir(raiz.path()).filePath("no-existe"), ruta));
    if (forma == "archivo") escribe(ruta, "un archivo");
    if (forma == "otro usuario") {
        if (::geteuid() != 0) QSKIP("a folder of another user needs root to make");
        QVERIFY(::chown(QFile::encodeName(ruta).constData(), kOtroUsuario, kOtroUsuario) == 0);
    }
    const auto antes = contenido(raiz.path());

    try {
        WorkFolder f(ruta, cualquierLetra ? WorkFolder::AnyCase : WorkFolder::Exact);
        QVERIFY2(!nombre.isEmpty(), "refused folder opened");
        QCOMPARE(f.path(), QDir(datos).filePath(nombre));
        struct stat st {};
        QVERIFY(::fstat(f.fd(), &st) == 0);
        QVERIFY(S_ISDIR(st.st_mode));
        if (forma == "nada") QCOMPARE(st.st_mode & 0777, mode_t(0700));
        else QCOMPARE(contenido(raiz.path()), antes);
    } catch (const WorkFolderError& e) {
        QVERIFY2(nombre.isEmpty(), qPrintable(e.message()));
        QCOMPARE(e.path(), puesto);
        const QString esperado = QString(mensaje)
                                     .replace("%1", QDir::toNativeSeparators(puesto))
                                     .replace("%2", QDir::toNativeSeparators(destino));
        QVERIFY2(e.message().startsWith(esperado), qPrintable(e.message()));
        QCOMPARE(int(e.kind()), int(forma.startsWith("enlace")   ? WorkFolderError::Kind::Link
                                    : forma == "archivo"       ? WorkFolderError::Kind::NotFolder
                                                               : WorkFolderError::Kind::OtherUser));
        // nothing made or changed, there or where the link leads
        QCOMPARE(contenido(raiz.path()), antes);
    }
}

// Looked for at start-up, a missing folder is not made.
void tst_carpetatrabajo::abreSinCrear() {
    QTemporaryDir raiz;
    const QString ruta = QDir(raiz.path()).filePath("VacuKELTO");
    QVERIFY(!WorkFolder::openExisting(ruta));
    QVERIFY(!QFileInfo::exists(ruta));
    QVERIFY(QDir().mkpath(ruta));
    const auto f = WorkFolder::openExisting(ruta);
    QVERIFY(f && f->fd() >= 0);
    QCOMPARE(f->path(), ruta);
}

// A run writes through its folder's descriptor: a link put in the working
// folder's place meanwhile leads nowhere that the run writes to. Its end
// removes its folder whole, a link in it as a link.
void tst_carpetatrabajo::corridaPropia() {
    QTemporaryDir raiz;
    const QString datos = QDir(raiz.path()).filePath("datos");
    const QString afuera = QDir(raiz.path()).filePath("usb");
    carpetaDelUsuario(afuera);
    const QString ruta = QDir(datos).filePath("VacuKELTO");
    carpetaDelUsuario(ruta);
    const auto delUsuario = contenido(ruta);
    const auto deAfuera = contenido(afuera);

    QString vista;
    {
        const WorkFolder trabajo(ruta);
        RunFolder corrida(trabajo, "envio");
        vista = corrida.shownPath();
        QVERIFY2(QRegularExpression(R"(^\.envio-[A-Za-z0-9]{8}$)").match(QFileInfo(vista).fileName()).hasMatch(),
                 qPrintable(vista));
        QCOMPARE(QFileInfo(vista).absolutePath(), ruta);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(vista).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
        QVERIFY(corrida.path().startsWith("/proc/self/fd/"));
        QCOMPARE(corrida.shown("No se puede escribir " + corrida.path() + "/REGIS.DBF"),
                 "No se puede escribir " + vista + "/REGIS.DBF");
        QCOMPARE(corrida.shown(corrida.path() + "7/x"), corrida.path() + "7/x");     // another descriptor

        // the working folder moved away and a link put in its place
        QVERIFY(QFile::rename(ruta, ruta + ".movida"));
        QVERIFY(QFile::link(afuera, ruta));
        escribe(QDir(corrida.path()).filePath("REGIS.DBF"), "de la corrida");
        QVERIFY(QDir(corrida.path()).mkpath("dentro/mas"));
        escribe(QDir(corrida.path()).filePath("dentro/mas/USUARIO.DBF"), "de la corrida");
        QVERIFY(QFile::link(afuera, QDir(corrida.path()).filePath("enlace")));
        QCOMPARE(contenido(afuera), deAfuera);
        const QString movida = QDir(ruta + ".movida").filePath(QFileInfo(vista).fileName());
        QCOMPARE(QDir(movida).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"REGIS.DBF", "dentro", "enlace"}));
        QVERIFY(corrida.remove());
        QVERIFY(!QFileInfo::exists(movida));
        QVERIFY(corrida.path().isEmpty());
    }
    QCOMPARE(contenido(afuera), deAfuera);
    QCOMPARE(contenido(ruta + ".movida"), delUsuario);

    // the destructor removes it too
    QVERIFY(QFile::remove(ruta));
    QVERIFY(QFile::rename(ruta + ".movida", ruta));
    {
        const WorkFolder trabajo(ruta);
        RunFolder corrida(trabajo, "envio");
        vista = corrida.shownPath();
        escribe(QDir(corrida.path()).filePath("REGIS.DBF"), "de la corrida");
    }
    QVERIFY(!QFileInfo::exists(vista));
    QCOMPARE(contenido(ruta), delUsuario);
}

// The sweep takes only real folders of the user named as a run of the
// listed kinds names its own; everything else stays as it is.
void tst_carpetatrabajo::barrido() {
    QTemporaryDir raiz;
    const QString ruta = QDir(raiz.path()).filePath("Trabajo");
    const QString afuera = QDir(raiz.path()).filePath("usb");
    carpetaDelUsuario(ruta);
    carpetaDelUsuario(afuera);
    const QDir t(ruta);
    for (const char* n : {".recepcion-Ab3dE5fG", ".actualizacion-Zz99Yy88"}) {
        QVERIFY(t.mkpath(QString(n) + "/sub"));
        escribe(t.filePath(QString(n) + "/REGIS.DBF"), "datos");
        escribe(t.filePath(QString(n) + "/sub/x.zip"), "datos");
        QVERIFY(QFile::link(afuera, t.filePath(QString(n) + "/enlace")));
    }
    // kept: other names, a link, a file, another kind, another user's folder
    for (const char* n : {".recepcion-Ab3dE5f", ".recepcion-Ab3dE5fGh", "recepcion-Ab3dE5fG", ".envio-Ab3dE5fG",
                          ".recepcion-Ab3d-5fG"})
        QVERIFY(t.mkpath(n));
    QVERIFY(QFile::link(afuera, t.filePath(".recepcion-EnlaceAb")));
    escribe(t.filePath(".recepcion-ArchivoA"), "de alguien");
    const bool root = ::geteuid() == 0;
    if (root) {
        QVERIFY(t.mkpath(".recepcion-OtroUsua"));
        QVERIFY(::chown(QFile::encodeName(t.filePath(".recepcion-OtroUsua")).constData(), kOtroUsuario, kOtroUsuario) == 0);
    }
    const auto deAfuera = contenido(afuera);
    auto quedan = contenido(ruta);
    for (const QString& k : quedan.keys())
        for (const char* n : {".recepcion-Ab3dE5fG", ".actualizacion-Zz99Yy88"})
            if (k == n || k.startsWith(QString(n) + '/')) quedan.remove(k);

    const auto trabajo = WorkFolder::openExisting(ruta);
    QVERIFY(trabajo);
    QCOMPARE(RunFolder::sweep(*trabajo, {"recepcion", "actualizacion"}), 2);
    QCOMPARE(contenido(ruta), quedan);
    QCOMPARE(contenido(afuera), deAfuera);
}

QTEST_MAIN(tst_carpetatrabajo)
#include "tst_carpetatrabajo.moc"
