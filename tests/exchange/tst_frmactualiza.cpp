// The catalog update screen: a pick is judged by its name, "&Actualizar"
// applies a catalog archive stage by stage and removes its scratch data; a
// wrong password, a missing file or a bad value are told and change nothing.
#include "app/registro_pantallas.h"
#include "core/globales.h"
#include "core/pantallas.h"
#include "exchange/actualiza.h"
#include "exchange/catalogo.h"
#include "exchange/frmactualiza.h"
#include "exchange/selectorarchivo.h"
#include "platform/appfolder.h"
#include "exchange/tabladbf.h"
#include "platform/settings.h"
#include "support/entorno.h"
#include "support/generador_catalogo.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

// Rows for two catalog files: establishment 1101 with the given name and disa 11, and department
// "05" with an accented name that checks text decoding.
QMap<QString, generador::Filas> catalogoPequeno(const QString& nombre) {
    QMap<QString, generador::Filas> a;
    a["vrelesta.dbf"] = {{{"estcests", 1101}, {"esttdscl", nombre}, {"estcdisa", 11}}};
    a["vreldpto.dbf"] = {{{"dptcdpto", "05"}, {"dpttdscl", QString::fromUtf8("ÑUBLE")}}};
    return a;
}

// The name of establishment 1101, used to tell whether a run changed the catalogs.
QString nombre1101() { return gConexion.scalar("SELECT CNom_EST FROM T_Establec WHERE CCod_Est = 1101").toString(); }

// The status line shows the outcome: its start, the rest after "…" when it
// is wider than the line, the whole text as its tooltip.
bool muestraEstado(QLabel* l, const QString& estado) {
    // Example: a label showing "El archivo vrelesta.dbf tiene…" matches the long vrelesta message,
    // because the text without the ellipsis is a prefix of it. The rule that more than ten letters
    // must remain keeps a bare ellipsis or a few letters from counting as a match. An empty
    // expected status requires an empty label.
    const QString visto = l->text();
    if (estado.isEmpty()) return visto.isEmpty();
    const QString inicio = QString(visto).remove(QChar(0x2026)).trimmed();
    return (visto == estado || (visto.endsWith(QChar(0x2026)) && inicio.size() > 10 && estado.startsWith(inicio))) &&
           l->toolTip().contains(estado);
}

// The archives of these tests lie in the data folder's Recepcion.
void pulsa(frmactualiza* f, const QString& archivo) {
    // Points the picker at Recepcion. Exactly one list entry must match the name.
    QVERIFY(f->selector->setCarpeta(QDir(appfolder::path()).filePath("Recepcion")));
    const auto items = f->selector->File1->findItems(archivo, Qt::MatchExactly);
    QVERIFY2(items.size() == 1, qPrintable(archivo));
    // Emits the click signal as a user's click would, so the screen's reaction to a pick runs.
    emit f->selector->File1->itemClicked(items[0]);
}

// What a run tells its screen, and the screen's answers to its questions.
struct Apuntes : archivozip::Avisos {
    QStringList estados, preguntas, etapas;
    QList<bool> respuestas;
    int fusiones = 0;
    // A value of -1 means no progress was ever reported.
    int ultimo = -1;
    void estado(const QString& t) override { estados << t; }
    bool reintenta(const QString& e) override {
        preguntas << e;
        // With no answers left it answers false, that is, it gives up, so an unplanned question
        // ends the run instead of repeating.
        return !respuestas.isEmpty() && respuestas.takeFirst();
    }
    void fusion() override { ++fusiones; }
    void etapa(const QString& e) override { etapas << e; }
    void progreso(int p) override { ultimo = p; }
};

}  // namespace

class tst_frmactualiza : public QObject {
    Q_OBJECT
private slots:
    void init() { RegistraPantallas(); }
    void cleanup() {
        pantallas::olvidaInstancias();
        pantallas::limpia();
    }
    void nombreDelArchivo_data();
    void nombreDelArchivo();
    void actualizaYLimpia();
    void fallosNoCambianNada_data();
    void fallosNoCambianNada();
    void tablaAbandonadaNoSeTomaDeOtroArchivo();
    void unaLlamadaLimpiaSiempre_data();
    void unaLlamadaLimpiaSiempre();
};

// The valid rows are those whose only dot comes before a zip extension in either case. raiz is the
// text before the first dot: "datos.viejo.zip" gives "datos", while ".zip" and "zip" give an empty
// root.
void tst_frmactualiza::nombreDelArchivo_data() {
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<QString>("raiz");
    QTest::newRow("minúsculas") << "paquete.zip" << true << "paquete";
    QTest::newRow("mayúsculas") << "PAQ.ZIP" << true << "PAQ";
    QTest::newRow("dos puntos") << "datos.viejo.zip" << false << "datos";
    QTest::newRow("solo extensión") << ".zip" << false << "";
    QTest::newRow("sin punto") << "zip" << false << "";
    QTest::newRow("otra extensión") << "paquete.rar" << false << "paquete";
    QTest::newRow("zipx") << "paquete.zipx" << false << "paquete";
}

void tst_frmactualiza::nombreDelArchivo() {
    QFETCH(QString, archivo);
    QFETCH(bool, valido);
    QFETCH(QString, raiz);
    Entorno e;
    const QString recepcion = QDir(e.carpeta()).filePath("Recepcion");
    // Showing the screen creates Trabajo. The button stays disabled and the progress widgets stay
    // hidden until a pick is made.
    pantallas::muestra("frmactualiza");
    auto* f = static_cast<frmactualiza*>(pantallas::instancia("frmactualiza"));
    QVERIFY(QDir(QDir(e.carpeta()).filePath("Trabajo")).exists());
    // with no archive taken yet, the picker starts in the home folder
    QCOMPARE(QDir::fromNativeSeparators(f->txtarchivo->text()), QDir::cleanPath(QDir::homePath()));
    QVERIFY(!f->chameleonButton1->isEnabled());
    QVERIFY(f->label6->isHidden() && f->ProgressBar1->isHidden());
    // Each temporary QFile leaves an empty file behind, which is enough for the picker to list it.
    QFile(QDir(recepcion).filePath("bueno.zip")).open(QIODevice::WriteOnly);
    QFile(QDir(recepcion).filePath(archivo)).open(QIODevice::WriteOnly);
    // A valid pick first enables the button. The second pick shows whether the button turns off
    // again for a bad name.
    pulsa(f, "bueno.zip");
    QVERIFY(f->chameleonButton1->isEnabled());
    pulsa(f, archivo);
    QCOMPARE(f->lblproceso->text(), QString::fromUtf8(valido ? "Formato Válido" : "NO es Formato Válido"));
    QCOMPARE(f->chameleonButton1->isEnabled(), valido);
    QCOMPARE(f->txtzip->text(), raiz);
}

void tst_frmactualiza::actualizaYLimpia() {
    Entorno e;
    const QString recepcion = QDir(e.carpeta()).filePath("Recepcion");
    const QString trabajo = QDir(e.carpeta()).filePath("Trabajo");
    pantallas::muestra("frmactualiza");
    auto* f = static_cast<frmactualiza*>(pantallas::instancia("frmactualiza"));
    generador::Opciones o;
    // Encrypted with the installation's catalog password, the one the screen uses to unpack.
    o.cifrado = generador::Cifrado::Tradicional;
    generador::EscribeArchivo(QDir(recepcion).filePath("CATALOGO.ZIP"), catalogoPequeno("NUEVO NOMBRE"),
                              InstallationSettings::current().catalogPassword, o);
    pulsa(f, "CATALOGO.ZIP");
    QStringList vistos;
    // No answers are loaded, so an unexpected question would be answered by the environment's
    // default.
    e.respuestas = {};
    f->chameleonButton1->click();
    QCOMPARE(e.textos(), QStringList{"Las Tablas fueron actualizadas correctamente..."});
    QCOMPARE(e.mensajes[0].title, QString("Sistema"));
    // Progress ends at 100 with the label on the last stage, and then both are hidden again.
    QCOMPARE(f->ProgressBar1->value(), 100);
    QCOMPARE(f->label6->text(), QString::fromUtf8("Procesando Actualización de Distritos"));
    QVERIFY(f->ProgressBar1->isHidden() && f->label6->isHidden());
    QVERIFY(f->chameleonButton1->isEnabled());
    QCOMPARE(f->lblproceso->text(), QString::fromUtf8("Actualización terminada"));
    QCOMPARE(nombre1101(), QString("NUEVO NOMBRE"));
    QCOMPARE(gConexion.scalar("SELECT CDes_Dpto FROM T_Departamento WHERE CCod_Dpto = '05'").toString(),
             QString::fromUtf8("ÑUBLE"));
    // The run removes its scratch data: nothing is left in Trabajo, and no table of any catalog
    // file remains in the database.
    QCOMPARE(QDir(trabajo).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    for (const auto& a : catalogo::Archivos()) QVERIFY(!intercambio::ExisteTabla(gConexion, a.tabla));
}

// caso chooses how the archive is spoiled. texto only has to start the message, so the message may
// go on after it.
void tst_frmactualiza::fallosNoCambianNada_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("estado");     // the status line afterwards: the refusal
    // The clave row expects an empty status line after the refusal. In the falta row, the status
    // keeps only the first line of the message.
    QTest::newRow("clave") << "clave" << "Password Invalido del archivo ha desempaquetar" << "Aviso" << "";
    QTest::newRow("falta") << "falta" << "El archivo zipeado no contiene los archivos esperados\n(falta vrelprov.dbf)"
                           << "Aviso de Error" << "El archivo zipeado no contiene los archivos esperados";
    QTest::newRow("valor") << "valor"
                           << QString::fromUtf8("No se actualizó ninguna tabla; los catálogos quedaron como estaban.\n\n"
                                                "El archivo vrelesta.dbf tiene un valor no válido en la fila 1, campo estcdisa")
                           << "Sistema"
                           << QString::fromUtf8("El archivo vrelesta.dbf tiene un valor no válido en la fila 1, campo "
                                                "estcdisa: \"99999\" no es un código válido (número entero de -32768 a 32767).");
    // "021" has three characters, and T_Establec.CCodTEst admits two, so the row is refused before
    // any table changes.
    QTest::newRow("no cabe") << "ancho"
                             << QString::fromUtf8("No se actualizó ninguna tabla; los catálogos quedaron como estaban.\n\n"
                                                  "El archivo vrelesta.dbf tiene un valor no válido en la fila 1, campo "
                                                  "estctests: \"021\" no cabe en T_Establec.CCodTEst (admite hasta 2 "
                                                  "caracteres, tiene 3).")
                             << "Sistema"
                             << QString::fromUtf8("El archivo vrelesta.dbf tiene un valor no válido en la fila 1, campo "
                                                  "estctests: \"021\" no cabe en T_Establec.CCodTEst (admite hasta 2 "
                                                  "caracteres, tiene 3).");
}

void tst_frmactualiza::fallosNoCambianNada() {
    QFETCH(QString, caso);
    QFETCH(QString, texto);
    QFETCH(QString, titulo);
    QFETCH(QString, estado);
    Entorno e;
    const QString recepcion = QDir(e.carpeta()).filePath("Recepcion");
    pantallas::muestra("frmactualiza");
    auto* f = static_cast<frmactualiza*>(pantallas::instancia("frmactualiza"));
    auto filas = catalogoPequeno("NO DEBE QUEDAR");
    generador::Opciones o;
    o.todoTexto = true;
    if (caso == "falta") o.omitir = {"vrelprov.dbf"};
    if (caso == "valor") filas["vrelesta.dbf"][0]["estcdisa"] = "99999";
    if (caso == "ancho") filas["vrelesta.dbf"][0]["estctests"] = "021";
    QByteArray clave = InstallationSettings::current().catalogPassword;
    // The archive is encrypted with the package password, while the screen unpacks with the
    // catalog password.
    if (caso == "clave") clave = InstallationSettings::current().packagePassword;
    generador::EscribeArchivo(QDir(recepcion).filePath("cat.zip"), filas, clave, o);
    const QString antes = nombre1101();
    pulsa(f, "cat.zip");
    f->chameleonButton1->click();
    // Exactly one Critical message, and no question before it.
    QCOMPARE(e.mensajes.size(), 1);
    QVERIFY2(e.mensajes[0].text.startsWith(texto), qPrintable(e.mensajes[0].text));
    QCOMPARE(e.mensajes[0].title, titulo);
    QCOMPARE(e.mensajes[0].icon, QMessageBox::Critical);
    QVERIFY2(muestraEstado(f->lblproceso, estado), qPrintable(f->lblproceso->text()));
    // The establishment's name is unchanged, and the screen is ready for another try.
    QCOMPARE(nombre1101(), antes);
    QVERIFY(f->chameleonButton1->isEnabled());
    QVERIFY(f->label6->isHidden() && f->ProgressBar1->isHidden());
}

// A table given up at its retry question is missing for the merge, which
// refuses the archive, even when an earlier archive left a table of that name.
void tst_frmactualiza::tablaAbandonadaNoSeTomaDeOtroArchivo() {
    Entorno e;
    const QString recepcion = QDir(e.carpeta()).filePath("Recepcion");
    pantallas::muestra("frmactualiza");
    auto* f = static_cast<frmactualiza*>(pantallas::instancia("frmactualiza"));
    // What an earlier archive left: its provinces table, imported and never merged.
    QStringList columnas;
    for (const catalogo::Campo& c : catalogo::PorTabla("vrelprov").campos) columnas << c.campo;
    // A temporary table with vrelprov's catalog columns and one row stands in for what an earlier
    // archive left behind.
    gConexion.exec("CREATE TEMP TABLE vrelprov (" + columnas.join(", ") + ")");
    gConexion.exec("INSERT INTO vrelprov (prvcdpto, prvcprov, prvtdscl) VALUES ('01', '01', 'DE OTRO ARCHIVO')");
    // This archive's provinces file is not a dBase file.
    QDir().mkpath(e.temporal() + "/roto");
    QFile roto(e.temporal() + "/roto/vrelprov.dbf");
    QVERIFY(roto.open(QIODevice::WriteOnly));
    roto.write("esto no es una tabla");
    roto.close();
    generador::Opciones o;
    // The generated vrelprov.dbf is left out, and the broken file goes into the archive under the
    // same name.
    o.omitir = {"vrelprov.dbf"};
    o.extra = {roto.fileName()};
    generador::EscribeArchivo(QDir(recepcion).filePath("cat.zip"), catalogoPequeno("NO DEBE QUEDAR"),
                              InstallationSettings::current().catalogPassword, o);
    const QString antes = nombre1101();
    pulsa(f, "cat.zip");
    // No at the retry question gives up the provinces table.
    e.respuestas = {QMessageBox::No};
    f->chameleonButton1->click();
    QCOMPARE(e.mensajes.size(), 2);
    QVERIFY2(e.mensajes[0].text.contains("vrelprov"), qPrintable(e.mensajes[0].text));
    QCOMPARE(e.mensajes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    // the refusal names the file, never the engine's missing table
    QCOMPARE(e.mensajes[1].text, QString::fromUtf8("No se actualizó ninguna tabla; los catálogos quedaron como estaban.\n\n"
                                                   "El archivo vrelprov.dbf no se pudo importar."));
    QCOMPARE(e.mensajes[1].title, QString("Sistema"));
    QVERIFY(muestraEstado(f->lblproceso, "El archivo vrelprov.dbf no se pudo importar."));
    QCOMPARE(nombre1101(), antes);
    // The province keeps its existing description instead of taking 'DE OTRO ARCHIVO' from the
    // leftover table.
    QCOMPARE(gConexion.scalar("SELECT CDes_Prov FROM T_Provincia WHERE CCod_Dpto = '01' AND CCod_Prov = '01'").toString(),
             QString("VALLEVERDE"));
    // The leftover table is dropped as well, though this run did not create it.
    QVERIFY(!intercambio::ExisteTabla(gConexion, "vrelprov"));
}

// fin is stored as an int and compared with int(t.fin). ultimoEstado only has to start the last
// status, and an empty value means the last status is empty.
void tst_frmactualiza::unaLlamadaLimpiaSiempre_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QList<bool>>("respuestas");
    QTest::addColumn<int>("fin");
    QTest::addColumn<int>("preguntas");
    QTest::addColumn<QString>("ultimoEstado");
    using archivozip::Fin;
    QTest::newRow("bueno") << "bueno" << QList<bool>{} << int(Fin::Hecho) << 0 << "Se esta importando: vreldist";
    QTest::newRow("clave") << "clave" << QList<bool>{} << int(Fin::ClaveInvalida) << 0 << "";
    QTest::newRow("falta") << "falta" << QList<bool>{} << int(Fin::Incompleto) << 0 << "Se Desempaqueto el archivo: cat";
    QTest::newRow("valor") << "valor" << QList<bool>{} << int(Fin::FusionFallida) << 0 << "Se esta importando: vreldist";
    QTest::newRow("roto") << "roto" << QList<bool>{false} << int(Fin::NoImportado) << 1 << "Se esta importando: vreldpto";
    // The first true imports the broken file again, it fails again, and the second answer, false,
    // ends with NoImportado after two questions.
    QTest::newRow("roto, otra vez") << "roto" << QList<bool>{true, false} << int(Fin::NoImportado) << 2
                                    << "Se esta importando: vreldpto";
    // Trabajo points to a nested folder that does not exist, so creating it is asked about. Retry,
    // then give up, ends Abandonado after two questions.
    QTest::newRow("sin carpeta") << "carpeta" << QList<bool>{true, false} << int(Fin::Abandonado) << 2 << "";
}

// The update as one call: whatever the end, the six files leave the working
// folder and the six tables the database, and the catalogs change only when
// it ends Hecho.
void tst_frmactualiza::unaLlamadaLimpiaSiempre() {
    QFETCH(QString, caso);
    QFETCH(QList<bool>, respuestas);
    QFETCH(int, fin);
    QFETCH(int, preguntas);
    QFETCH(QString, ultimoEstado);
    Entorno e;
    const QString recepcion = QDir(e.carpeta()).filePath("Recepcion");
    QVERIFY(QDir().mkpath(recepcion));
    QString trabajo = QDir(e.carpeta()).filePath("Trabajo");
    // entryList of a missing folder is empty, so the emptiness check further down holds for this
    // case as well.
    if (caso == "carpeta") trabajo = QDir(e.carpeta()).filePath("no/existe");
    auto filas = catalogoPequeno("NUEVO NOMBRE");
    generador::Opciones o;
    o.todoTexto = true;
    if (caso == "falta") o.omitir = {"vrelprov.dbf"};
    if (caso == "valor") filas["vrelesta.dbf"][0]["estcdisa"] = "99999";
    if (caso == "roto") {
        QDir().mkpath(e.temporal() + "/roto");
        QFile roto(e.temporal() + "/roto/vrelprov.dbf");
        QVERIFY(roto.open(QIODevice::WriteOnly));
        roto.write("esto no es una tabla");
        roto.close();
        o.omitir = {"vrelprov.dbf"};
        o.extra = {roto.fileName()};
    }
    QByteArray clave = InstallationSettings::current().catalogPassword;
    if (caso == "clave") clave = InstallationSettings::current().packagePassword;
    const QString zip = QDir(recepcion).filePath("cat.zip");
    generador::EscribeArchivo(zip, filas, clave, o);
    const QString antes = nombre1101();

    Apuntes a;
    a.respuestas = respuestas;
    // Calls the update directly, without the screen. The catalog password is always passed, so the
    // clave case fails because the archive was encrypted differently.
    const archivozip::Toma t =
        actualiza::Actualiza(gConexion, {zip, trabajo, InstallationSettings::current().catalogPassword, "cat"},
                             QDate(2010, 6, 9), a);
    QCOMPARE(int(t.fin), fin);
    QCOMPARE(a.preguntas.size(), preguntas);
    // Every run starts by reporting the unpacking, whatever its end.
    QCOMPARE(a.estados.value(0), QString::fromUtf8("Desempaquetando su Información..."));
    QVERIFY2(ultimoEstado.isEmpty() ? a.estados.last().isEmpty() : a.estados.last().startsWith(ultimoEstado),
             qPrintable(a.estados.last()));
    if (caso == "roto") {
        QCOMPARE(t.archivo, QString("vrelprov.dbf"));
        QVERIFY(a.preguntas[0].contains("vrelprov"));
    }
    if (caso == "falta") QCOMPARE(t.texto, QString("El archivo zipeado no contiene los archivos esperados\n(falta vrelprov.dbf)"));
    if (caso == "valor") QVERIFY2(t.texto.startsWith("El archivo vrelesta.dbf tiene un valor no"), qPrintable(t.texto));
    if (caso == "carpeta") QVERIFY(a.preguntas[0].startsWith("No se puede crear la carpeta"));
    // the merge is told only when every table came in, and only then
    const bool fusion = fin == int(archivozip::Fin::Hecho) || fin == int(archivozip::Fin::FusionFallida);
    QCOMPARE(a.fusiones, fusion ? 1 : 0);
    if (fin == int(archivozip::Fin::Hecho)) {
        // A finished run reports six stages, and its progress ends at 100.
        QCOMPARE(a.etapas.size(), 6);
        QCOMPARE(a.ultimo, 100);
    }
    // The catalogs change only when the run ends Hecho. A FusionFallida run merged and still left
    // the old name.
    QCOMPARE(nombre1101(), fin == int(archivozip::Fin::Hecho) ? QString("NUEVO NOMBRE") : antes);
    QCOMPARE(QDir(trabajo).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // Each catalog file's table is checked by name, so a failure reports which table was left.
    for (const auto& c : catalogo::Archivos()) QVERIFY2(!intercambio::ExisteTabla(gConexion, c.tabla), qPrintable(c.tabla));
}

QTEST_MAIN(tst_frmactualiza)
#include "tst_frmactualiza.moc"
