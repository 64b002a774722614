// The layer check of the build (tools/capas.cmake, its table in src/README.md).
// revisa: the reading of the include lines, over a tree of one file: every
// way of writing an include that the layers do not publish is refused, with
// its reason and the file; the ordinary includes pass.
// registros: one file compiled by the real compiler in the project's include
// layout (each folder published under its name through a link), and the
// headers its depfile records judged by the check: whatever the text hides,
// what the compiler opened decides.
// enlaces: a small project whose layers link as the row says, configured (not
// built): a link the table does not allow fails the configure.
// reconstruye: a small project with the build's records check, built again
// and again with each generator: a build with nothing to compile skips the
// check; a header or the table changed runs it, and it fails until the
// fault is gone.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Each slot runs the check as a separate CMake or compiler process over a temporary tree. A row
// passes only when both the exit status and the message match.
class tst_capas : public QObject {
    Q_OBJECT
private slots:
    void revisa_data();
    void revisa();
    void registros_data();
    void registros();
    void enlaces_data();
    void enlaces();
    void reconstruye_data();
    void reconstruye();
};

namespace {

// The outcome of one child process. estado stays -1 when the process did not finish within the
// wait or did not exit normally.
struct Salida {
    int estado = -1;
    QString texto;   // standard error and output, blanks made single
};

// Runs a program to its end, with standard error merged into the output, and waits up to two
// minutes. On a timeout, texto is empty and estado is -1.
Salida ejecuta(const QString &programa, const QStringList &argumentos) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    Salida s;
    if (!p.waitForFinished(120000))
        return s;
    s.estado = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // CMake wraps its message's lines: compare with the blanks made single.
    s.texto = QString::fromUtf8(p.readAll()).simplified();
    return s;
}

// Writes a file and creates its folders. Returns false when a folder cannot be made or fewer bytes
// are written than given.
bool escribe(const QString &ruta, const QByteArray &contenido) {
    if (!QDir().mkpath(QFileInfo(ruta).absolutePath()))
        return false;
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(contenido) == contenido.size();
}

} // namespace

// Rows for the text reading of include lines. Each row puts one file under src/ and names the
// reason the check must print for it, or none.
void tst_capas::revisa_data() {
    QTest::addColumn<QString>("archivo");       // under src/
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QString>("razon");         // "" when the file passes

    const QString punto = "an include path with a \"..\" component";
    const QString literal = "an include that does not name its file literally on its own line";
    const QString widgets = "the platform includes a widget header";

    // Every spelling of a climb by .. is refused with the same reason: at the start, after ./, in
    // the middle, at the end or with backslashes.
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
    // The path leads to a widget header, yet the .. reason is the one expected here, not the
    // widget reason.
    QTest::newRow("platform: Widgets through QtCore/..") << "platform/a.h"
                                                         << QByteArray("#include <QtCore/../QtWidgets/QWidget>\n") << punto;
    QTest::newRow("platform: Widgets") << "platform/a.cpp" << QByteArray("#include <QtWidgets/QWidget>\n") << widgets;
    QTest::newRow("platform: Widgets as a whole module") << "platform/a.cpp" << QByteArray("#include <QtWidgets>\n")
                                                        << widgets;
    // The widget rule also covers Print Support, and it applies in subfolders of platform/ and
    // under a longer include path.
    QTest::newRow("platform: Print Support in a subfolder")
        << "platform/report/a.cpp" << QByteArray("#include <QtPrintSupport/QPrinter>\n") << widgets;
    QTest::newRow("platform: Widgets under a longer path")
        << "platform/a.cpp" << QByteArray("#include <qt6/QtWidgets/QWidget>\n") << widgets;
    // A macro hides the path from a text reading, so an include that is not written literally is
    // refused whatever the macro holds.
    QTest::newRow("include by a macro") << "core/a.cpp"
                                        << QByteArray("#define CABECERA \"../exchange/envio.h\"\n#include CABECERA\n")
                                        << literal;
    QTest::newRow("#import") << "core/a.cpp" << QByteArray("#import \"exchange/envio.h\"\n") << "#import";
    QTest::newRow("#include_next") << "core/a.cpp" << QByteArray("#include_next <exchange/envio.h>\n")
                                   << "#include_next";
    // Files other than .cpp and .h are read too, with or without an extension.
    QTest::newRow("a file that is not .cpp or .h") << "core/tabla.inc" << QByteArray("#include \"../exchange/envio.h\"\n")
                                                   << punto;
    QTest::newRow("a file without an extension") << "core/tabla" << QByteArray("#include \"/exchange/envio.h\"\n")
                                                 << "an absolute include path";
    // Backslash continuations, whether inside the directive or with Windows line ends, do not hide
    // the climb: it is still reported with the .. reason.
    QTest::newRow("continued with a backslash") << "core/a.cpp" << QByteArray("#include \\\n\"../exchange/envio.h\"\n")
                                                << punto;
    QTest::newRow("# continued with a backslash") << "core/a.cpp"
                                                  << QByteArray("#\\\ninclude \"../exchange/envio.h\"\n") << punto;
    // %: is the digraph for #, so it starts a directive just as # does.
    QTest::newRow("%: for #") << "core/a.cpp" << QByteArray("%:include \"../exchange/envio.h\"\n") << punto;
    // A comment placed around the directive or before the path is refused as not literal, even
    // when the path itself is allowed.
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
    // Two dots count as a climb only as a whole component, so a..b is an ordinary name.
    QTest::newRow("ok: two dots inside a name") << "core/a.cpp" << QByteArray("#include \"core/a..b.h\"\n") << "";
    // Other directives must not be taken for includes: __has_include, and a macro body with
    // brackets and semicolons.
    QTest::newRow("ok: has_include and other directives")
        << "core/a.cpp" << QByteArray("#pragma once\n#if __has_include(<x>)\n#endif\n#define A(x) x[0]; // ;\n") << "";
    // A comment that ends on the directive's line still puts text before the #, so it is refused
    // like a comment on the same line.
    QTest::newRow("a comment's end before #") << "core/a.cpp"
                                              << QByteArray("/*\n*/ #include \"../exchange/envio.h\"\n") << literal;
    // A document's prose that mentions #include_next and ../ is not taken for a directive.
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
    // The tree holds only src/ with the one file, so any refusal concerns that file.
    const QDir src(tmp.filePath("src"));
    const QString ruta = src.filePath(archivo);
    QVERIFY(QDir().mkpath(QFileInfo(ruta).absolutePath()));
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contenido);
    f.close();

    QProcess cmake;
    // Runs capas.cmake in script mode (-P), with SRC pointing at this tree.
    cmake.start(KELTO_CMAKE, {"-DSRC=" + src.path(), "-P", QStringLiteral(KELTO_SOURCE_DIR "/tools/capas.cmake")});
    QVERIFY(cmake.waitForFinished(60000));
    // CMake wraps its message's lines: compare with the blanks made single.
    const QString salida = QString::fromUtf8(cmake.readAllStandardError()).simplified();
    // An empty razon means the file must pass; when it fails, the output is shown.
    if (razon.isEmpty()) {
        QVERIFY2(cmake.exitCode() == 0, qPrintable(salida));
        return;
    }
    // A refusal must fail the script and name the file relative to the tree along with its reason,
    // for example src/core/a.cpp: an absolute include path.
    QVERIFY(cmake.exitCode() != 0);
    QVERIFY2(salida.contains("src/" + archivo + ": " + razon), qPrintable(salida));
}

// Rows for the records. The file is preprocessed by the real compiler, and the check judges the
// headers its depfile lists against the layer named in capa.
void tst_capas::registros_data() {
    QTest::addColumn<QString>("capa");          // the library the file belongs to
    QTest::addColumn<QString>("archivo");       // under src/
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QStringList>("enlaces");   // "link=>target" under src/, made before compiling
    QTest::addColumn<QStringList>("razones");   // all must be in the check's message; none: it passes

    // The reason names the header by its real path, whatever path the include wrote.
    const QString envio = "a header of exchange/, a layer it may not use: src/exchange/envio.h";
    const QStringList alEnvio{envio};

    // The ways in that the reading of the text did not see.
    QTest::newRow("a lone carriage return before #")
        << "kelto_core" << "core/a.cpp" << QByteArray("int a;\r#include \"../exchange/envio.h\"\n") << QStringList()
        << alEnvio;
    // A byte-order mark, a form feed, a vertical tab, a comment or a backslash-blank-newline
    // around the directive: in each case the compiler still opens src/exchange/envio.h, and the
    // depfile shows it.
    QTest::newRow("a byte-order mark before # on line 1")
        << "kelto_core" << "core/a.cpp" << QByteArray("\xEF\xBB\xBF#include \"../exchange/envio.h\"\n")
        << QStringList() << alEnvio;
    QTest::newRow("a form feed after #") << "kelto_core" << "core/a.cpp"
                                         << QByteArray("#\f include \"../exchange/envio.h\"\n") << QStringList()
                                         << alEnvio;
    QTest::newRow("a vertical tab before #") << "kelto_core" << "core/a.cpp"
                                             << QByteArray("\v#include \"../exchange/envio.h\"\n") << QStringList()
                                             << alEnvio;
    QTest::newRow("a comment across lines after #")
        << "kelto_core" << "core/a.cpp" << QByteArray("#/*\n*/include \"../exchange/envio.h\"\n") << QStringList()
        << alEnvio;
    QTest::newRow("a backslash, a blank and a newline inside include")
        << "kelto_core" << "core/a.cpp" << QByteArray("#inc\\ \nlude \"../exchange/envio.h\"\n") << QStringList()
        << alEnvio;
    // The array keeps the NUL byte; sizeof minus one drops only the terminator. A QByteArray built
    // from the pointer alone would stop at the NUL.
    static const char conNul[] = "int a;\0\n#include \"../exchange/envio.h\"\n";
    QTest::newRow("a NUL byte earlier in the file")
        << "kelto_core" << "core/a.cpp" << QByteArray(conNul, sizeof conNul - 1) << QStringList() << alEnvio;
    // A link inside src/ is reported by itself, and the header it leads to is also reported by its
    // real path.
    QTest::newRow("a folder link inside src/")
        << "kelto_core" << "core/a.cpp" << QByteArray("#include \"zz_ex/envio.h\"\n")
        << QStringList{"core/zz_ex=>../exchange"} << QStringList{envio, "src/core/zz_ex: a symbolic link"};
    QTest::newRow("a header link inside src/")
        << "kelto_core" << "core/a.cpp" << QByteArray("#include \"envio.h\"\n")
        << QStringList{"core/envio.h=>../exchange/envio.h"} << QStringList{envio, "src/core/envio.h: a symbolic link"};
    QTest::newRow("platform: OpenGL Widgets, which opens Widgets")
        << "kelto_platform" << "platform/a.cpp" << QByteArray("#include <QtOpenGLWidgets/QOpenGLWidget>\n")
        << QStringList()
        << QStringList{"a header of Qt OpenGLWidgets, a module it may not use",
                       "a header of Qt Widgets, a module it may not use"};
    QTest::newRow("platform: the test library's widget header")
        << "kelto_platform" << "platform/a.cpp" << QByteArray("#include <QtTest/qtest_widgets.h>\n") << QStringList()
        << QStringList{"a header of Qt Widgets, a module it may not use"};
    // Defining QT_WIDGETS_LIB before QTest makes the test header pull in widget headers, so both
    // Widgets and Test are named.
    QTest::newRow("platform: QT_WIDGETS_LIB, then QTest")
        << "kelto_platform" << "platform/a.cpp" << QByteArray("#define QT_WIDGETS_LIB\n#include <QtTest/QTest>\n")
        << QStringList()
        << QStringList{"a header of Qt Widgets, a module it may not use",
                       "a header of Qt Test, a module it may not use"};

    // More of what only the records show.
    QTest::newRow("a published name, then ..")
        << "kelto_core" << "core/a.cpp" << QByteArray("#include \"core/../exchange/envio.h\"\n") << QStringList()
        << alEnvio;
    // sodium may be used by the platform, but the core may not include its header.
    QTest::newRow("a library of the platform above it")
        << "kelto_core" << "core/a.cpp" << QByteArray("#include <sodium.h>\n") << QStringList()
        << QStringList{"a header of sodium, a library it may not use"};
    // The platform may not reach platform_ui/ through a relative climb either.
    QTest::newRow("the platform reaches the UI platform")
        << "kelto_platform" << "platform/a.cpp" << QByteArray("#include \"../platform_ui/seams.h\"\n")
        << QStringList() << QStringList{"a header of platform_ui/, a layer it may not use: src/platform_ui/seams.h"};

    // The core may use its own headers, both platforms, Widgets and the standard library.
    QTest::newRow("ok: the core over the platforms and Widgets")
        << "kelto_core" << "core/a.cpp"
        << QByteArray("#include \"core/globales.h\"\n#include \"platform/seams.h\"\n#include \"platform/database.h\"\n"
                      "#include <QtWidgets/QWidget>\n#include <vector>\n")
        << QStringList() << QStringList();
    QTest::newRow("ok: the platform over Qt Gui and its libraries")
        << "kelto_platform" << "platform/a.cpp"
        << QByteArray("#include \"platform/database.h\"\n#include <QtGui/QImage>\n#include <QString>\n"
                      "#include <sqlite3.h>\n#include <sodium.h>\n#include <zip.h>\n#include <unistd.h>\n")
        << QStringList() << QStringList();
}

// Builds a tree shaped like the build's include layout and preprocesses one file with the real
// compiler to get its depfile. It then runs the check on that one object.
void tst_capas::registros() {
    QFETCH(QString, capa);
    QFETCH(QString, archivo);
    QFETCH(QByteArray, contenido);
    QFETCH(QStringList, enlaces);
    QFETCH(QStringList, razones);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDir raiz(tmp.path());
    const QString src = raiz.filePath("src");
    const QString bin = raiz.filePath("build");

    // A header in each folder, each layer's folder published under its name.
    for (const char *h : {"core/globales.h", "exchange/envio.h", "platform/database.h", "platform_ui/seams.h"})
        QVERIFY(escribe(src + "/" + h, "#pragma once\nint MarcaEnviados();\n"));
    // Each layer's folder under build/layers/<library>/ links back to its source folder, so -I on
    // that folder publishes the source folder under its own name.
    const QList<QPair<QString, QString>> publicados{{"kelto_platform", "platform"},
                                                    {"kelto_platform_ui", "platform_ui"},
                                                    {"kelto_core", "core"}};
    for (const auto &[lib, carpeta] : publicados) {
        const QString dir = bin + "/layers/" + lib;
        QVERIFY(QDir().mkpath(dir));
        // The UI platform is published as platform/, so platform/seams.h seen from the core
        // resolves to src/platform_ui/seams.h.
        const QString nombre = carpeta == "platform_ui" ? "platform" : carpeta;
        QVERIFY(QFile::link(src + "/" + carpeta, dir + "/" + nombre));
    }
    // The platform sees only itself. The core sees its own folder and both platforms, in that
    // order.
    QStringList incluye{"kelto_platform"};
    if (capa == "kelto_core")
        incluye = QStringList{"kelto_core", "kelto_platform_ui", "kelto_platform"};

    const QString fuente = src + "/" + archivo;
    QVERIFY(escribe(fuente, contenido));
    for (const QString &e : enlaces) {
        const QStringList partes = e.split("=>");
        // QFile::link takes the target first. The target is written as the row gives it, for
        // example ../exchange for the link core/zz_ex.
        QVERIFY(QFile::link(partes[1], src + "/" + partes[0]));
    }

    // The real compiler, as the build calls it, writes the depfile.
    const QString objeto = bin + "/CMakeFiles/" + capa + ".dir/a.cpp.o";
    // The object's path follows CMake's layout, CMakeFiles/<library>.dir/, because the check's
    // message names the object by that path.
    QVERIFY(QDir().mkpath(QFileInfo(objeto).absolutePath()));
    // Qt's header folders and SQLCipher's folder are given so that the system includes of the ok
    // rows resolve.
    QStringList argumentos{"-std=c++20", "-fPIC", "-I" KELTO_QT_CABECERAS, "-I" KELTO_QT_CABECERAS "/QtCore",
                           "-I" KELTO_QT_CABECERAS "/QtGui", "-isystem", "/usr/include/sqlcipher"};
    for (const QString &l : incluye)
        argumentos << "-I" + bin + "/layers/" + l;
    // -E with -o /dev/null only preprocesses. -MD with -MF writes the depfile beside the object,
    // and -MT names the object as its target.
    argumentos << "-MD" << "-MT" << objeto << "-MF" << objeto + ".d" << "-E" << "-o" << "/dev/null" << fuente;
    const Salida compila = ejecuta(KELTO_CXX, argumentos);
    QVERIFY2(compila.estado == 0, qPrintable(compila.texto));

    // The build's own description (Qt's and the compiler's folders), with
    // this tree and this one object in place of the build's.
    QVERIFY(escribe(bin + "/registros.cmake",
                    QStringLiteral("include([==[" KELTO_REGISTROS "]==])\n"
                                   "get_cmake_property(_v VARIABLES)\n"
                                   "foreach(v ${_v})\n"
                                   "  if(v MATCHES \"^CAPAS_OBJETOS_\")\n"
                                   "    unset(${v})\n"
                                   "  endif()\n"
                                   "endforeach()\n"
                                   "set(CAPAS_BIN [==[%1]==])\n"
                                   "set(CAPAS_NINJA \"\")\n"
                                   "set(CAPAS_OBJETOS_%2 [==[%3]==])\n")
                        .arg(bin, capa, objeto)
                        .toUtf8()));
    // The script reads the build's description through REGISTROS. The written file unsets every
    // CAPAS_OBJETOS_ variable that description set, so only this one object is judged, under this
    // tree's build folder.
    const Salida revision = ejecuta(KELTO_CMAKE, {"-DSRC=" + src, "-DREGISTROS=" + bin + "/registros.cmake", "-P",
                                                  QStringLiteral(KELTO_SOURCE_DIR "/tools/capas.cmake")});
    if (razones.isEmpty()) {
        QVERIFY2(revision.estado == 0, qPrintable(revision.texto));
        return;
    }
    // Every expected reason must appear, and the message must also name the layer and its object
    // relative to the build folder.
    QVERIFY2(revision.estado != 0, qPrintable(revision.texto));
    for (const QString &r : razones)
        QVERIFY2(revision.texto.contains(r), qPrintable(r + "\n--- not in ---\n" + revision.texto));
    QVERIFY2(revision.texto.contains(capa + " (CMakeFiles/" + capa + ".dir/a.cpp.o): "), qPrintable(revision.texto));
}

// Rows for the link check. Each adds one CMake line after the layers and the deferred check, and
// names the reason the configure must fail with.
void tst_capas::enlaces_data() {
    QTest::addColumn<QString>("linea");   // added to the project after the layers and the check
    QTest::addColumn<QString>("razon");   // "" when the configure passes

    QTest::newRow("Widgets linked into the platform")
        << "target_link_libraries(kelto_platform PUBLIC Qt6::Widgets)"
        << "kelto_platform links Qt6::Widgets, a Qt module it may not use";
    QTest::newRow("OpenGL Widgets linked privately into the platform")
        << "target_link_libraries(kelto_platform PRIVATE Qt6::OpenGLWidgets)"
        << "kelto_platform links Qt6::OpenGLWidgets, a Qt module it may not use";
    QTest::newRow("the core linked to a subsystem")
        << "target_link_libraries(kelto_core PRIVATE kelto_exchange)"
        << "kelto_core links kelto_exchange, a layer it may not use";
    QTest::newRow("a subsystem linked to another") << "target_link_libraries(kelto_exchange INTERFACE kelto_reporting)"
                                                   << "kelto_exchange links kelto_reporting, a layer it may not use";
    QTest::newRow("a library of the platform linked above it")
        << "target_link_libraries(kelto_core PRIVATE sodium)" << "kelto_core links sodium, a library it may not use";
    // A library added to KELTO_LAYERS that the table does not list is refused by name.
    QTest::newRow("a layer the table does not list")
        << "add_library(kelto_extra STATIC a.cpp)\nlist(APPEND KELTO_LAYERS kelto_extra)"
        << "kelto_extra: a library that the layers' table does not list";
    // An empty line leaves the project exactly as the table allows it.
    QTest::newRow("ok: the layers as the table has them") << "" << "";
    QTest::newRow("ok: a lower layer linked directly")
        << "target_link_libraries(kelto_exchange PRIVATE kelto_platform Qt6::Gui)" << "";
}

// Configures, without building, a project whose layers link as the top-level project links them,
// plus the row's line.
void tst_capas::enlaces() {
    QFETCH(QString, linea);
    QFETCH(QString, razon);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDir dir(tmp.path());
    QVERIFY(escribe(dir.filePath("a.cpp"), "int a() { return 0; }\n"));
    // The layers link as the top-level project links them; the check is
    // called as the top-level calls it, when the whole tree is read.
    const QByteArray proyecto = QStringLiteral(
        "cmake_minimum_required(VERSION 3.25)\n"
        "project(capas CXX)\n"
        "find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport OpenGLWidgets)\n"
        "include([==[" KELTO_SOURCE_DIR "/tools/capas_tabla.cmake]==])\n"
        "kelto_capas_tabla([==[" KELTO_SOURCE_DIR "/src/README.md]==])\n"
        "set(KELTO_LAYERS kelto_platform kelto_platform_ui kelto_core kelto_reporting kelto_exchange)\n"
        "foreach(l ${KELTO_LAYERS})\n"
        "  add_library(${l} STATIC a.cpp)\n"
        "endforeach()\n"
        "target_link_libraries(kelto_platform PUBLIC Qt6::Core Qt6::Gui)\n"
        "target_link_libraries(kelto_platform PRIVATE sodium /usr/lib/x86_64-linux-gnu/libshp.so)\n"
        "target_link_libraries(kelto_platform_ui PUBLIC kelto_platform Qt6::Widgets Qt6::PrintSupport)\n"
        "target_link_libraries(kelto_core PUBLIC kelto_platform_ui)\n"
        "target_link_libraries(kelto_reporting PUBLIC kelto_core)\n"
        "target_link_libraries(kelto_exchange PUBLIC kelto_core)\n"
        "cmake_language(DEFER CALL kelto_capas_enlaces ${KELTO_LAYERS})\n"
        "%1\n")
                                   .arg(linea)
                                   .toUtf8();
    // The row's line comes after cmake_language(DEFER CALL ...). A deferred call runs at the end
    // of the directory, so the check still sees the links that line adds.
    QVERIFY(escribe(dir.filePath("CMakeLists.txt"), proyecto));
    const Salida configura =
        ejecuta(KELTO_CMAKE, {"-S", dir.path(), "-B", dir.filePath("build"), "-DQt6_DIR=" KELTO_QT6_DIR});
    if (razon.isEmpty()) {
        QVERIFY2(configura.estado == 0, qPrintable(configura.texto));
        return;
    }
    // Any nonzero status counts as a failed configure, and the reason must appear in the merged
    // output.
    QVERIFY(configura.estado != 0);
    QVERIFY2(configura.texto.contains(razon), qPrintable(configura.texto));
}

void tst_capas::reconstruye_data() {
    QTest::addColumn<QString>("generador");
    QTest::newRow("Ninja") << "Ninja";
    QTest::newRow("Unix Makefiles") << "Unix Makefiles";
}

// Builds one small project several times with the row's generator. After each build it checks
// whether the build passed and whether the records check ran.
void tst_capas::reconstruye() {
    QFETCH(QString, generador);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDir dir(tmp.path());
    const QString globales = dir.filePath("src/core/globales.h");
    const QString tabla = dir.filePath("README.md");
    QFile original(QStringLiteral(KELTO_SOURCE_DIR "/src/README.md"));
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray filas = original.readAll();
    // The table is a copy of the real one, so this test can change it and put it back.
    QVERIFY(escribe(tabla, filas));
    QVERIFY(escribe(globales, "#pragma once\nint MarcaEnviados();\n"));
    QVERIFY(escribe(dir.filePath("src/platform/database.h"), "#pragma once\nint Abre();\n"));
    QVERIFY(escribe(dir.filePath("src/core/a.cpp"),
                    "#include \"core/globales.h\"\n#include \"platform/database.h\"\n"
                    "int a() { return MarcaEnviados() + Abre(); }\n"));
    // The project registers the records check for kelto_core against the copied table and this
    // tree's src/.
    const QByteArray proyecto = QStringLiteral(
        "cmake_minimum_required(VERSION 3.25)\n"
        "project(capas CXX)\n"
        "find_package(Qt6 REQUIRED COMPONENTS Core)\n"
        "include([==[" KELTO_SOURCE_DIR "/tools/capas_tabla.cmake]==])\n"
        "kelto_capas_tabla(${CMAKE_SOURCE_DIR}/README.md)\n"
        "add_library(kelto_core STATIC src/core/a.cpp)\n"
        "target_include_directories(kelto_core PRIVATE src)\n"
        "kelto_capas_registros(SRC ${CMAKE_SOURCE_DIR}/src TABLA ${CMAKE_SOURCE_DIR}/README.md CAPAS kelto_core)\n")
                                   .toUtf8();
    QVERIFY(escribe(dir.filePath("CMakeLists.txt"), proyecto));
    const Salida configura = ejecuta(KELTO_CMAKE, {"-S", dir.path(), "-B", dir.filePath("build"), "-G", generador,
                                                   "-DCMAKE_CXX_COMPILER=" KELTO_CXX, "-DQt6_DIR=" KELTO_QT6_DIR});
    QVERIFY2(configura.estado == 0, qPrintable(configura.texto));

    // The text the build prints when the check runs; the lambda uses it to tell whether a build
    // ran the check.
    const QString revisa = "Checking the headers the layers' objects read";
    // A failure line names the layer and the object first and then the reason, so falta is matched
    // right after this prefix.
    const QString objeto = "kelto_core (CMakeFiles/kelto_core.dir/src/core/a.cpp.o): ";
    // Builds the project; true when the build's outcome and whether the check
    // ran are as expected, and a failure names `falta`.
    auto construye = [&](bool pasa, bool corre, const QString& falta = {}) {
        const Salida s = ejecuta(KELTO_CMAKE, {"--build", dir.filePath("build")});
        // Each build must match on three counts: whether it succeeded, whether the check ran, and,
        // when falta is given, the object's failure line.
        const bool bien = (s.estado == 0) == pasa && s.texto.contains(revisa) == corre &&
                          (falta.isEmpty() || s.texto.contains(objeto + falta));
        if (!bien) qWarning().noquote() << s.texto;
        return bien;
    };
    // The first build compiles a.cpp and runs the check. The second has nothing to compile and
    // must skip it.
    QVERIFY(construye(true, true));
    QVERIFY2(construye(true, false), "a build with nothing to compile ran the check");

    // A header that an object reads now opens a library the layer may not use.
    QVERIFY(escribe(globales, "#pragma once\n#include <sodium.h>\nint MarcaEnviados();\n"));
    const QString sodio = "a header of sodium, a library it may not use";
    QVERIFY(construye(false, true, sodio));
    // The check must fail again on an unchanged tree, so a failure is not remembered as a pass.
    QVERIFY2(construye(false, true, sodio), "a failed check passed on the next build");
    QVERIFY(escribe(globales, "#pragma once\nint MarcaEnviados();\n"));
    // Once the header is restored, the check runs and passes, and the next build skips it.
    QVERIFY(construye(true, true));
    QVERIFY(construye(true, false));

    // The table takes the platforms away from the core: nothing is compiled,
    // and the check runs again.
    const QByteArray fila = "| `kelto_core` | `core/` | `kelto_platform_ui` |";
    // The row must be in the real table; otherwise the replace below would change nothing.
    QVERIFY(filas.contains(fila));
    QByteArray sinPlataforma = filas;
    // With — in place of the layer, the core may use no layer, so its include of
    // platform/database.h is refused with nothing to compile.
    sinPlataforma.replace(fila, "| `kelto_core` | `core/` | — |");
    QVERIFY(escribe(tabla, sinPlataforma));
    QVERIFY(construye(false, true, "a header of platform/, a layer it may not use: src/platform/database.h"));
    QVERIFY(escribe(tabla, filas));
    // Restoring the table runs the check again, and the build passes.
    QVERIFY(construye(true, true));
}

// Runs the slots with a QCoreApplication, since no widgets are made.
QTEST_GUILESS_MAIN(tst_capas)
#include "tst_capas.moc"
