// The one ini reader and writer: the installation settings and the screens'
// remembered locations both go through it.
#include "platform/inifile.h"
#include "platform/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Every test writes its content to one prueba.ini in a temporary folder that lasts for the whole
// class. Each call to escribe replaces the previous file.
class tst_inifile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lee_data();
    void lee();
    void escribeConservaElResto();
    void ajustesDeLaInstalacion();
private:
    // Returns the file's path, or an empty string when the file cannot be opened for writing.
    QString escribe(const QByteArray& contenido) {
        const QString path = m_dir.filePath("prueba.ini");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        f.write(contenido);
        return path;
    }
    QTemporaryDir m_dir;
};

void tst_inifile::lee_data() {
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("esperado");
    // CRLF line ends, a ';' comment line, and the same key DirCopia in two sections.
    const QByteArray base = "; comentario\r\n[CopiaBD]\r\nDirCopia = /tmp/copias \r\nNombreCopia=\"10_05_2010.bak\"\r\n"
                            "[Otra]\r\nDirCopia=no\r\n";
    QTest::newRow("value trimmed") << base << "CopiaBD" << "DirCopia" << "/tmp/copias";
    QTest::newRow("quotes dropped") << base << "CopiaBD" << "NombreCopia" << "10_05_2010.bak";
    QTest::newRow("names ignore case") << base << "copiabd" << "dircopia" << "/tmp/copias";
    // A key is looked up only within its own section.
    QTest::newRow("only its section") << base << "Otra" << "DirCopia" << "no";
    // A missing key or section reads as an empty string, not as an error.
    QTest::newRow("missing key") << base << "Otra" << "NombreCopia" << "";
    QTest::newRow("missing section") << base << "Nada" << "DirCopia" << "";
    // A UTF-8 byte order mark before the first section is skipped. The ',', ';' and '%' inside the
    // value are kept.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Claves]\nBaseDatos=abc,d;e%f\n") << "Claves"
                                     << "BaseDatos" << "abc,d;e%f";
}

void tst_inifile::lee() {
    QFETCH(QByteArray, contenido);
    QFETCH(QString, seccion);
    QFETCH(QString, clave);
    QFETCH(QString, esperado);
    QCOMPARE(inifile::read(escribe(contenido), seccion, clave), esperado);
}

void tst_inifile::escribeConservaElResto() {
    const QString path = escribe("; comentario\n[CopiaBD]\nDirCopia=/a\n\n[Otra]\nX=1\n");
    // The section and key match in any letter case, and the rewritten line takes the key's
    // spelling given here.
    QVERIFY(inifile::write(path, "copiabd", "DIRCOPIA", "/b"));
    // A new key goes right after the section's last key, ahead of the blank line.
    QVERIFY(inifile::write(path, "CopiaBD", "NombreCopia", "c.bak"));
    // A section not in the file is added to it.
    QVERIFY(inifile::write(path, "Nueva", "Y", "2"));
    // A value with a line break is refused, and X keeps its 1.
    QVERIFY(!inifile::write(path, "Otra", "X", "dos\nlineas"));
    QCOMPARE(inifile::read(path, "CopiaBD", "DirCopia"), QString("/b"));
    QCOMPARE(inifile::read(path, "CopiaBD", "NombreCopia"), QString("c.bak"));
    QCOMPARE(inifile::read(path, "Otra", "X"), QString("1"));
    QCOMPARE(inifile::read(path, "Nueva", "Y"), QString("2"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is written back with CRLF although it was read with LF, and the leading comment
    // stays.
    QVERIFY(f.readAll().startsWith("; comentario\r\n[CopiaBD]\r\nDIRCOPIA=/b\r\nNombreCopia=c.bak\r\n"));
}

// The installation's passwords are read exactly as written (quotes, ",",
// ";" and blanks are theirs), names ignoring case; a value of another length
// is refused.
void tst_inifile::ajustesDeLaInstalacion() {
    // Unlike inifile::read, these values are kept raw, trailing blank and backslash included. The
    // key "  paquete " still matches with blanks around it.
    const QString path = escribe("[Claves]\nBaseDatos=ab,cd;ef\"g\\h= \n  paquete =\"p q\"  x 123\ncatalogo="
                                 "CCCCCCCCCCCCCCCC\nHermana=HHHHHHHHHH\n");
    const InstallationSettings s = InstallationSettings::load(path);
    QCOMPARE(s.databasePassword, QByteArray("ab,cd;ef\"g\\h= "));
    QCOMPARE(s.packagePassword, QByteArray("\"p q\"  x 123"));
    QCOMPARE(s.catalogPassword, QByteArray("CCCCCCCCCCCCCCCC"));
    QCOMPARE(s.siblingPassword, QByteArray("HHHHHHHHHH"));
    // A file holding only a one-byte Paquete value is refused with std::runtime_error.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, InstallationSettings::load(escribe("[Claves]\nPaquete=x\n")));
    // Here the database password is quoted, making it 16 bytes instead of the 14 expected above,
    // so loading fails.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             InstallationSettings::load(escribe("[Claves]\nBaseDatos=\"ab,cd;ef\"g\\h= \"\n"
                                                                "Paquete=\"p q\"  x 123\nCatalogo=CCCCCCCCCCCCCCCC\n"
                                                                "Hermana=HHHHHHHHHH\n")));
}

QTEST_MAIN(tst_inifile)
#include "tst_inifile.moc"
