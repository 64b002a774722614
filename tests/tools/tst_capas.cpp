// The layer check of the build (tools/capas.cmake) over a tree of one file:
// every way of reaching a header that the layers do not publish is refused,
// with its reason and the file; the ordinary includes pass.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_capas : public QObject {
    Q_OBJECT
private slots:
    void revisa_data();
    void revisa();
};

void tst_capas::revisa_data() {
    QTest::addColumn<QString>("archivo");       // under src/
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QString>("razon");         // "" when the file passes

    const QString punto = "an include path with a \"..\" component";
    const QString literal = "an include that does not name its file literally on its own line";
    const QString widgets = "the platform includes a widget header";

    QTest::newRow("climbs from the start") << "core/a.cpp" << QByteArray("#include \"../exchange/envio.h\"\n") << punto;
    QTest::newRow("climbs after ./") << "core/a.cpp" << QByteArray("#include \"./../exchange/envio.h\"\n") << punto;
    QTest::newRow("climbs in the middle") << "core/a.cpp" << QByteArray("#include \"core/../exchange/envio.h\"\n")
                                          << punto;
    QTest::newRow("climbs at the end") << "core/a.cpp" << QByteArray("#include <exchange/..>\n") << punto;
    QTest::newRow("climbs with a backslash") << "core/a.cpp" << QByteArray("#include \"core\\..\\exchange\\envio.h\"\n")
                                             << punto;
    QTest::newRow("absolute path") << "core/a.cpp" << QByteArray("#include \"/work/src/exchange/envio.h\"\n")
                                   << "an absolute include path";
    QTest::newRow("drive path") << "core/a.cpp" << QByteArray("#include <C:/src/exchange/envio.h>\n")
                                << "an absolute include path";
    QTest::newRow("platform: Widgets through QtCore/..") << "platform/a.h"
                                                         << QByteArray("#include <QtCore/../QtWidgets/QWidget>\n") << punto;
    QTest::newRow("platform: Widgets") << "platform/a.cpp" << QByteArray("#include <QtWidgets/QWidget>\n") << widgets;
    QTest::newRow("platform: Widgets as a whole module") << "platform/a.cpp" << QByteArray("#include <QtWidgets>\n")
                                                        << widgets;
    QTest::newRow("platform: Print Support in a subfolder")
        << "platform/report/a.cpp" << QByteArray("#include <QtPrintSupport/QPrinter>\n") << widgets;
    QTest::newRow("platform: Widgets under a longer path")
        << "platform/a.cpp" << QByteArray("#include <qt6/QtWidgets/QWidget>\n") << widgets;
    QTest::newRow("include by a macro") << "core/a.cpp"
                                        << QByteArray("#define CABECERA \"../exchange/envio.h\"\n#include CABECERA\n")
                                        << literal;
    QTest::newRow("#import") << "core/a.cpp" << QByteArray("#import \"exchange/envio.h\"\n") << "#import";
    QTest::newRow("#include_next") << "core/a.cpp" << QByteArray("#include_next <exchange/envio.h>\n")
                                   << "#include_next";
    QTest::newRow("a file that is not .cpp or .h") << "core/tabla.inc" << QByteArray("#include \"../exchange/envio.h\"\n")
                                                   << punto;
    QTest::newRow("a file without an extension") << "core/tabla" << QByteArray("#include \"/exchange/envio.h\"\n")
                                                 << "an absolute include path";
    QTest::newRow("continued with a backslash") << "core/a.cpp" << QByteArray("#include \\\n\"../exchange/envio.h\"\n")
                                                << punto;
    QTest::newRow("# continued with a backslash") << "core/a.cpp"
                                                  << QByteArray("#\\\ninclude \"../exchange/envio.h\"\n") << punto;
    QTest::newRow("%: for #") << "core/a.cpp" << QByteArray("%:include \"../exchange/envio.h\"\n") << punto;
    QTest::newRow("a comment after #") << "core/a.cpp" << QByteArray("#/**/include \"exchange/envio.h\"\n") << literal;
    QTest::newRow("a comment before #") << "core/a.cpp" << QByteArray("/* x */ #include \"exchange/envio.h\"\n")
                                        << literal;
    QTest::newRow("a comment before the path") << "core/a.cpp"
                                               << QByteArray("#include /*\n*/ \"../exchange/envio.h\"\n") << literal;
    QTest::newRow("Windows line ends") << "core/a.cpp" << QByteArray("#include \\\r\n\"../exchange/envio.h\"\r\n")
                                       << punto;

    QTest::newRow("ok: a published name") << "core/a.cpp" << QByteArray("#include \"exchange/envio.h\"\n") << "";
    QTest::newRow("ok: blanks and a comment") << "core/a.cpp"
                                              << QByteArray("  #  include <QtCore/QString>   // why\n") << "";
    QTest::newRow("ok: Widgets above the platform") << "core/a.cpp" << QByteArray("#include <QtWidgets/QWidget>\n")
                                                    << "";
    QTest::newRow("ok: the platform's own Qt") << "platform/a.cpp"
                                               << QByteArray("#include <QtGui/QImage>\n#include <QString>\n") << "";
    QTest::newRow("ok: two dots inside a name") << "core/a.cpp" << QByteArray("#include \"core/a..b.h\"\n") << "";
    QTest::newRow("ok: has_include and other directives")
        << "core/a.cpp" << QByteArray("#pragma once\n#if __has_include(<x>)\n#endif\n#define A(x) x[0]; // ;\n") << "";
    QTest::newRow("a comment's end before #") << "core/a.cpp"
                                              << QByteArray("/*\n*/ #include \"../exchange/envio.h\"\n") << literal;
    QTest::newRow("ok: a document") << "README.md"
                                    << QByteArray("# Includes\n\nNo include climbs with \"../\", no `#include_next`.\n")
                                    << "";
}

void tst_capas::revisa() {
    QFETCH(QString, archivo);
    QFETCH(QByteArray, contenido);
    QFETCH(QString, razon);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDir src(tmp.filePath("src"));
    const QString ruta = src.filePath(archivo);
    QVERIFY(QDir().mkpath(QFileInfo(ruta).absolutePath()));
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contenido);
    f.close();

    QProcess cmake;
    cmake.start(KELTO_CMAKE, {"-DSRC=" + src.path(), "-P", QStringLiteral(KELTO_SOURCE_DIR "/tools/capas.cmake")});
    QVERIFY(cmake.waitForFinished(60000));
    // CMake wraps its message's lines: compare with the blanks made single.
    const QString salida = QString::fromUtf8(cmake.readAllStandardError()).simplified();
    if (razon.isEmpty()) {
        QVERIFY2(cmake.exitCode() == 0, qPrintable(salida));
        return;
    }
    QVERIFY(cmake.exitCode() != 0);
    QVERIFY2(salida.contains("src/" + archivo + ": " + razon), qPrintable(salida));
}

QTEST_GUILESS_MAIN(tst_capas)
#include "tst_capas.moc"
