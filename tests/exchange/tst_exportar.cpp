// The table export: eight dBase files in Tablas that a dBase reader outside
// our code opens with the source's fields and rows; a file already there is
// replaced only when the user says so; the files are the owner's alone.
#include "app/registro_pantallas.h"
#include "core/globales.h"
#include "core/pantallas.h"
#include "exchange/FrmExportar.h"
#include "exchange/exportar.h"
#include "support/entorno.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

// The eight table names in the order the export handles them. leeFuera passes them to the reader
// in this order, and the replace test expects its eight questions in this order too.
const QStringList kNombres = {"REGISTRO", "CREGIS", "INTEGRAN", "INSTITU", "VACUNA", "GPOEDAD", "GRIESGO", "TIPOEST"};
// The one message a run shows when every table is written without any question.
const char* kExito = "El Proceso ha concluido satisfactoriamente...!!!";

// Each file as the outside reader sees it: {"campos": [...], "filas": [...]}.
QJsonObject leeFuera(const QString& carpeta) {
    // Reads the files with python3 and dbfread rather than the program's own dBase code, so the
    // files are checked by a reader that shares nothing with the writer. Text is decoded as
    // cp1252, and json's default=str turns dBase dates into strings, which is why DFechaVac is
    // compared as text.
    QProcess p;
    p.start("/usr/bin/python3",
            {"-c",
             "import sys, json, os\nfrom dbfread import DBF\nout = {}\n"
             "for n in sys.argv[2:]:\n"
             "    t = DBF(os.path.join(sys.argv[1], n + '.DBF'), encoding='cp1252')\n"
             "    out[n] = {'campos': t.field_names, 'filas': [dict(r) for r in t]}\n"
             "print(json.dumps(out, default=str))",
             carpeta, kNombres[0], kNombres[1], kNombres[2], kNombres[3], kNombres[4], kNombres[5], kNombres[6],
             kNombres[7]});
    // A run over 60 seconds or a non-zero exit, such as when dbfread is missing or a file is
    // unreadable, logs stderr and yields an empty object. The key-count check after it then fails
    // instead of crashing on missing members.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Adds a vaccinator with the given DNI and name and fixed values for the other columns. The
// accented name with an apostrophe later checks cp1252 text and quoting in the CREGIS file.
void persona(const QString& dni, const QString& nombre) {
    gConexion.exec("INSERT INTO T_Vacunador (DNI, CNombre, CApP_Int, CApM_Int, CNom_Int, CCod_Est, BChkEnvio) "
                   "VALUES (?, ?, 'A', 'B', 'C', '1102', 0)",
                   {dni, nombre});
}

// Adds a Registro row with a fixed date, creator DNI '40000001', CCtrlEnvio '1' and Edad -3. The
// negative age checks that signed numbers survive the export, and the eleven-letter column
// CUsuCreaDNI has to come out cut to CUsuCreaDN.
void registro(qint64 est, const QString& nro, const QString& vacunador) {
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CVacuDNI, CUsuCreaDNI, "
                   "CCtrlEnvio, Edad) VALUES (?, ?, '2010-05-03', 1, '41234567', ?, '40000001', '1', -3)",
                   {est, nro, vacunador});
}

}  // namespace

class tst_exportar : public QObject {
    Q_OBJECT
private slots:
    // Screens are registered before each test and forgotten after it, so every test gets a new
    // FrmExportar that has not been shown before.
    void init() { RegistraPantallas(); }
    void cleanup() {
        pantallas::olvidaInstancias();
        pantallas::limpia();
    }
    void nombresDeCampo_data();
    void nombresDeCampo();
    void primeraExportacionEscribeLasOchoTablas();
    void reemplazaSoloLoQueElUsuarioAcepta();
    void unaTablaQueFallaSeInformaYLasDemasSiguen();
};

// Worked cuts: "CUsuCreaDNI" keeps its first ten letters as "CUsuCreaDN". "T_Vacunador.CNombre"
// and "Integrante.CNombre" both cut before the dot. "CCod_DisaPuntos" also cuts to "CCod_DisaP",
// which is already taken, so its tenth letter becomes the counter 1. "ccod_disapuntoX" collides
// regardless of case and gets 2, so the counter runs across the whole list.
void tst_exportar::nombresDeCampo_data() {
    QTest::addColumn<QStringList>("columnas");
    QTest::addColumn<QStringList>("campos");
    QTest::newRow("cortados a diez") << QStringList{"CUsuCreaDNI", "CCod_Est"} << QStringList{"CUsuCreaDN", "CCod_Est"};
    QTest::newRow("caracteres ajenos") << QStringList{"T_Vacunador.CNombre", "Integrante.CNombre"}
                                       << QStringList{"T_Vacunado", "Integrante"};
    QTest::newRow("repetidos al cortar") << QStringList{"CCod_DisaPunto", "CCod_DisaPuntos", "ccod_disapuntoX"}
                                         << QStringList{"CCod_DisaP", "CCod_Disa1", "ccod_disa2"};
}

void tst_exportar::nombresDeCampo() {
    QFETCH(QStringList, columnas);
    QFETCH(QStringList, campos);
    QCOMPARE(exportar::NombresCampos(columnas), campos);
}

void tst_exportar::primeraExportacionEscribeLasOchoTablas() {
    Entorno e;
    persona("41234567", QString::fromUtf8("NÚÑEZ O'BRIEN MARÍA"));
    registro(1102, "000001", "41234567");
    // A second row with establishment 70001 and a vaccinator that is not in T_Vacunador. It is
    // found later by its NroFormula, 000002, to check each field's value in the file.
    registro(70001, "000002", "99999999");
    gConexion.exec("DELETE FROM T_GrpoRi");      // an empty table keeps its columns
    // The count is read before the export, so the file's row count is compared with the source as
    // it was exported.
    const int registros = gConexion.scalar("SELECT count(*) FROM Registro").toInt();

    auto* f = static_cast<FrmExportar*>(pantallas::instancia("FrmExportar"));
    QVERIFY(f);
    pantallas::muestra("FrmExportar");
    const QString carpeta = QDir(e.carpeta()).filePath("Tablas");
    // Showing the screen fills the target folder with Tablas under the environment's folder and
    // creates that folder.
    QCOMPARE(QDir::fromNativeSeparators(f->txtarchivo->text()), carpeta);
    QVERIFY(QDir(carpeta).exists());
    // One click exports all eight tables. The only message expected is kExito, and Command1 must
    // be hidden afterwards.
    f->chameleonButton1->click();
    QCOMPARE(e.textos(), QStringList{kExito});
    QVERIFY(f->Command1->isHidden());

    QStringList archivos;
    for (const QString& n : kNombres) archivos << n + ".DBF";
    // The folder holds exactly the eight .DBF files and nothing else. The expected list is sorted
    // to match the name order of entryList.
    QCOMPARE(QDir(carpeta).entryList(QDir::Files, QDir::Name), [&] { auto l = archivos; l.sort(); return l; }());
    // Of the six read and write bits, only the owner's two may be set on each file.
    for (const QString& a : archivos)
        QCOMPARE(QFile::permissions(QDir(carpeta).filePath(a)) &
                     (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                      QFile::ReadOther | QFile::WriteOther),
                 QFile::ReadOwner | QFile::WriteOwner);
    // No folder, hidden or not, is left beside the files.
    QCOMPARE(QDir(carpeta).entryList(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    const QJsonObject o = leeFuera(carpeta);
    QCOMPARE(o.keys().size(), 8);
    // Every column of the source, in its order, cut to ten characters.
    const QJsonArray campos = o["REGISTRO"].toObject()["campos"].toArray();
    const QStringList columnas = gConexion.columnsOf("Registro");
    QCOMPARE(campos.size(), columnas.size());
    QCOMPARE(campos[0].toString(), QString("CCod_Est"));
    QVERIFY(campos.contains(QJsonValue("CUsuCreaDN")));
    const QJsonArray filas = o["REGISTRO"].toObject()["filas"].toArray();
    QCOMPARE(filas.size(), registros);
    bool visto = false;
    for (const auto& v : filas) {
        const QJsonObject r = v.toObject();
        // Only the row added with establishment 70001 is checked field by field: number, negative
        // number, date, cut column name and text.
        if (r["NroFormula"].toString() != "000002") continue;
        visto = true;
        QCOMPARE(r["CCod_Est"].toInt(), 70001);
        QCOMPARE(r["Edad"].toInt(), -3);
        QCOMPARE(r["DFechaVac"].toString(), QString("2010-05-03"));
        QCOMPARE(r["CUsuCreaDN"].toString(), QString("40000001"));
        QCOMPARE(r["CCtrlEnvio"].toString(), QString("1"));
    }
    // Guards against the loop passing because no row matched at all.
    QVERIFY(visto);

    const QJsonArray cregis = o["CREGIS"].toObject()["filas"].toArray();
    QCOMPARE(cregis.size(), gConexion.scalar("SELECT count(*) FROM CRegistro").toInt());
    bool nombre = false;
    // The cut column T_Vacunado must carry the name persona inserted, accents and apostrophe
    // intact.
    for (const auto& v : cregis)
        nombre |= v.toObject()["T_Vacunado"].toString() == QString::fromUtf8("NÚÑEZ O'BRIEN MARÍA");
    QVERIFY(nombre);

    // T_GrpoRi was emptied, so GRIESGO has no rows, yet its two fields must still be in the
    // header.
    QCOMPARE(o["GRIESGO"].toObject()["filas"].toArray().size(), 0);
    QCOMPARE(o["GRIESGO"].toObject()["campos"].toArray(), (QJsonArray{"CCod_GRi", "CDes_GRi"}));
    QCOMPARE(o["TIPOEST"].toObject()["filas"].toArray().size(),
             gConexion.scalar("SELECT count(*) FROM T_TipoEst").toInt());
    QCOMPARE(o["VACUNA"].toObject()["filas"].toArray().size(),
             gConexion.scalar("SELECT count(*) FROM T_Vacunador").toInt());
}

// The first click fills Tablas with no questions, and its success message is cleared so only the
// second run's messages are counted.
void tst_exportar::reemplazaSoloLoQueElUsuarioAcepta() {
    Entorno e;
    auto* f = static_cast<FrmExportar*>(pantallas::instancia("FrmExportar"));
    pantallas::muestra("FrmExportar");
    f->chameleonButton1->click();
    e.limpiaMensajes();
    const QString carpeta = QDir(e.carpeta()).filePath("Tablas");
    // INTEGRAN's bytes are kept to prove later that answering No leaves the file untouched.
    QFile viejo(QDir(carpeta).filePath("INTEGRAN.DBF"));
    QVERIFY(viejo.open(QIODevice::ReadOnly));
    const QByteArray integranAntes = viejo.readAll();
    viejo.close();

    // A new Registro row, so a replaced REGISTRO can be told from the old one.
    registro(1102, "000009", "41234567");
    // Yes for REGISTRO, No for every other file.
    e.respuestas = {QMessageBox::Yes, QMessageBox::No, QMessageBox::No, QMessageBox::No,
                    QMessageBox::No,  QMessageBox::No, QMessageBox::No, QMessageBox::No};
    // Every file now exists, so the run asks once per file in kNombres order and takes its answers
    // from e.respuestas.
    f->chameleonButton1->click();
    QStringList preguntas;
    for (const QString& n : kNombres) preguntas << "La Tabla " + n + " ya fue exportada, Desea Reemplazarlo...?";
    QCOMPARE(e.textos().mid(0, 8), preguntas);
    QCOMPARE(e.mensajes[0].title, QString("Sistema"));
    QCOMPARE(e.mensajes[0].icon, QMessageBox::NoIcon);
    QCOMPARE(e.mensajes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    // Eight questions plus one summary. The summary replaces kExito and splits the tables into
    // exported and unchanged.
    QCOMPARE(e.textos().size(), 9);
    const QString final = e.ultimoTexto();
    QVERIFY(final != kExito);
    QVERIFY2(final.contains("exportadas: REGISTRO\n"), qPrintable(final));
    QVERIFY2(final.contains("sin cambios: CREGIS, INTEGRAN, INSTITU, VACUNA, GPOEDAD, GRIESGO, TIPOEST"), qPrintable(final));

    QVERIFY(viejo.open(QIODevice::ReadOnly));
    QCOMPARE(viejo.readAll(), integranAntes);
    const QJsonObject o = leeFuera(carpeta);
    // REGISTRO was rewritten and includes the new row.
    QCOMPARE(o["REGISTRO"].toObject()["filas"].toArray().size(),
             gConexion.scalar("SELECT count(*) FROM Registro").toInt());
    // CREGIS still has the first export's rows, one fewer than Registro now has.
    QCOMPARE(o["CREGIS"].toObject()["filas"].toArray().size(),
             gConexion.scalar("SELECT count(*) FROM Registro").toInt() - 1);
}

void tst_exportar::unaTablaQueFallaSeInformaYLasDemasSiguen() {
    Entorno e;
    const QString carpeta = QDir(e.carpeta()).filePath("Tablas");
    // A folder named GRIESGO.DBF cannot be replaced by a file, so that table's export fails.
    QVERIFY(QDir().mkpath(QDir(carpeta).filePath("GRIESGO.DBF")));     // a folder where the file should go
    auto* f = static_cast<FrmExportar*>(pantallas::instancia("FrmExportar"));
    pantallas::muestra("FrmExportar");
    f->chameleonButton1->click();
    // One Critical message naming GRIESGO.DBF and one summary. The tables after GRIESGO, such as
    // TIPOEST, are still written.
    QCOMPARE(e.mensajes.size(), 2);
    QCOMPARE(e.mensajes[0].icon, QMessageBox::Critical);
    QVERIFY(e.mensajes[0].text.contains("GRIESGO.DBF"));
    QVERIFY2(e.ultimoTexto().contains("no se pudieron exportar: GRIESGO"), qPrintable(e.ultimoTexto()));
    QVERIFY(e.ultimoTexto().contains("exportadas: REGISTRO, CREGIS, INTEGRAN, INSTITU, VACUNA, GPOEDAD, TIPOEST"));
    QVERIFY(QFile::exists(QDir(carpeta).filePath("TIPOEST.DBF")));
}

QTEST_MAIN(tst_exportar)
#include "tst_exportar.moc"
