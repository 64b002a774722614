// The package's ground: its name by level, its six files and their fields,
// the working folders and the import of a dBase file as a table.
#include "core/globales.h"
#include "exchange/anchos.h"
#include "exchange/modulo2.h"
#include "exchange/paquete.h"
#include "exchange/tabladbf.h"
#include "platform/dbf.h"
#include "platform/passwords.h"
#include "support/entorno.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QtTest>

// Qt Test runs each private slot as a test case. A slot ending in _data fills a table of rows, and
// the slot of the same name reads each row with QFETCH, once per row.
class tst_paquete : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nombre_data();
    void nombre();
    void seisArchivosEnOrden();
    void creaCarpeta();
    void tablasVanYVuelven_data();
    void tablasVanYVuelven();
    void importaReemplazaYEtiqueta();
    void importaFallidaConNo();
    void importaSoloLosCamposDeLaLista();
    void importaCadaFilaEnSuOrden_data();
    void importaCadaFilaEnSuOrden();
    void importaComoSeLee_data();
    void importaComoSeLee();
    void anchosNombranColumnasDelEsquema();
    void anchosDeCadaClase_data();
    void anchosDeCadaClase();
};

// The expected name is the level, then the sender's code, then the end day as ddMMyyyy. Level 1
// gives "1" + "5" + "01032010". Level 2 adds the network ("2" + "12" + "03" + "31052010"). Level 3
// also adds the micro-network. Level 4 uses only the establishment, with no zeros in front ("4" +
// "4321" + "09062010").
void tst_paquete::nombre_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<qint64>("disa");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("mred");
    QTest::addColumn<qint64>("est");
    QTest::addColumn<QDate>("fin");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("nivel 1") << "1" << qint64(5) << "00" << "00" << qint64(0) << QDate(2010, 3, 1) << "1501032010";
    // These two rows differ only in the end day, so the date part alone changes: 31 May gives
    // 31052010 and 1 June gives 01062010, each a fixed eight digits.
    QTest::newRow("nivel 2, fin de mayo") << "2" << qint64(12) << "03" << "00" << qint64(0) << QDate(2010, 5, 31)
                                          << "2120331052010";
    QTest::newRow("nivel 2, primero de junio") << "2" << qint64(12) << "03" << "00" << qint64(0) << QDate(2010, 6, 1)
                                               << "2120301062010";
    QTest::newRow("nivel 3") << "3" << qint64(12) << "03" << "07" << qint64(0) << QDate(2010, 6, 9) << "312030709062010";
    QTest::newRow("nivel 4 sin ceros delante") << "4" << qint64(12) << "03" << "07" << qint64(4321) << QDate(2010, 6, 9)
                                               << "4432109062010";
    // An establishment code at the largest 32-bit signed value, 2147483647, is written in full as
    // ten digits, with no cut to a fixed width.
    QTest::newRow("nivel 4, código largo") << "4" << qint64(1) << "01" << "01" << qint64(2147483647) << QDate(2011, 12, 25)
                                           << "4214748364725122011";
}

void tst_paquete::nombre() {
    QFETCH(QString, tipo);
    QFETCH(qint64, disa);
    QFETCH(QString, red);
    QFETCH(QString, mred);
    QFETCH(qint64, est);
    QFETCH(QDate, fin);
    QFETCH(QString, esperado);
    // CodigoRemitente builds the sender part from the level and the four codes, and NombrePaquete
    // joins the level, that part and the day.
    const QString nombre = paquete::NombrePaquete(tipo, paquete::CodigoRemitente(tipo, disa, red, mred, est), fin);
    QCOMPARE(nombre, esperado);
    // A dot in the root would make a file name like "a.b.zip", which archivozip::NombreValido
    // refuses, as the two-dot row in tst_recepcion shows.
    QVERIFY(!nombre.contains('.'));
}

void tst_paquete::seisArchivosEnOrden() {
    // The six files are compared as an ordered list, so their order is checked as well as their
    // names.
    QCOMPARE(paquete::Archivos(), (QStringList{"INTEGRAN.DBF", "REGIS.DBF", "VACUNA.DBF", "SISTEMA.DBF", "ELIMINA.DBF",
                                               "USUARIO.DBF"}));
    QStringList regis;
    // A dBase field name holds at most 10 characters, so every REGIS field name is checked against
    // that bound, and a failure names the field.
    for (const auto& c : paquete::Tabla("regis").campos) {
        QVERIFY2(c.campo.size() <= 10, qPrintable(c.campo));
        regis << c.campo;
    }
    // REGIS has 29 fields. The one at index 20 is CUsuCreaDNI cut to ten letters, and the last
    // five are the point columns cut the same way (CTipo_Punto becomes CTipo_Punt, CCod_EstPunto
    // becomes CCod_EstPu).
    QCOMPARE(regis.size(), 29);
    QCOMPARE(regis.mid(20, 1), QStringList{"CUsuCreaDN"});
    QCOMPARE(regis.mid(24), (QStringList{"CTipo_Punt", "CCod_DisaP", "CCod_REDPu", "CCod_MREDP", "CCod_EstPu"}));
    // every listed column exists in its source table
    Entorno e;
    for (const auto& t : paquete::Tablas()) {
        // Each TablaDbf names its source table in origen, and each CampoDbf gives the source
        // column in columna beside the file's field name in campo. The lookup ignores letter case.
        const QStringList columnas = gConexion.columnsOf(t.origen);
        for (const auto& c : t.campos)
            QVERIFY2(columnas.contains(c.columna, Qt::CaseInsensitive), qPrintable(t.origen + "." + c.columna));
    }
}

void tst_paquete::creaCarpeta() {
    Entorno e(false);
    // The send folder goes under the environment's folder, so the test writes nothing elsewhere.
    const QString envio = QDir(e.carpeta()).filePath("Envio");
    CreaCarpeta(envio);
    QVERIFY(QDir(envio).exists());
    // A file put into the folder after it is made lets the second call show that it empties
    // nothing.
    QFile f(QDir(envio).filePath("queda.zip"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    CreaCarpeta(envio);     // an existing folder keeps what it holds
    QVERIFY(f.exists());
    // Only the last level of a path is made. A path whose parent does not exist throws
    // std::runtime_error instead of creating the parents.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, CreaCarpeta(QDir(e.carpeta()).filePath("no/existe")));
}

// Each whole-table file: written from its table and read back, every value
// in its form (the password's hash whole, Ñ and accents, Null as Null).
void tst_paquete::tablasVanYVuelven_data() {
    QTest::addColumn<QString>("tabla");
    // One row per table that is exported whole. REGIS is not among them.
    for (const QString& t : {"INTEGRAN", "VACUNA", "SISTEMA", "ELIMINA", "USUARIO"}) QTest::newRow(qPrintable(t)) << t;
}

void tst_paquete::tablasVanYVuelven() {
    QFETCH(QString, tabla);
    Entorno e;
    // A level-4 point (DISA 12, network "03", micro-network "07", establishment 4321), so that
    // SISTEMA has a row to export.
    e.configuraPunto(4, 12, "03", "07", 4321);
    // The account's password is stored as a hash in T_Usuario. The USUARIO row reads it back
    // below.
    e.ingresaUsuario("mnunez", "40000001", "Contraseña");
    // Ñ and accented letters in the account's names test that text survives the file's encoding in
    // both directions.
    gConexion.exec("UPDATE T_Usuario SET CApP_Usu = 'NÚÑEZ', CNom_Usu = 'NÚÑEZ CÁRDENAS MARÍA' WHERE CUsuario = 'mnunez'");
    // The same person goes into both people tables with a NULL maternal surname, so INTEGRAN and
    // VACUNA each carry a Null and non-ASCII text.
    for (const char* t : {"Integrante", "T_Vacunador"})
        gConexion.exec(QString("INSERT INTO %1 (DNI, CNombre, CApP_Int, CApM_Int, CNom_Int, CCod_Est, BChkEnvio, codenviado) "
                               "VALUES ('41234567', 'PEÑA ÁVILA JOSÉ', 'PEÑA', NULL, 'JOSÉ', '0000004321', 0, 1)").arg(t));
    // A deletion row, so that ELIMINA is not empty.
    gConexion.exec("INSERT INTO RegisEli VALUES (4321, '000012', '2010-06-09')");

    const TablaDbf& t = paquete::Tabla(tabla);
    const QString carpeta = e.temporal();
    // ExportaTabla writes t.archivo into the folder and returns the row count. A count above zero
    // means the table had rows to compare.
    const int escritas = intercambio::ExportaTabla(gConexion, t, carpeta);
    QVERIFY(escritas > 0);
    QVERIFY(QFile::exists(QDir(carpeta).filePath(t.archivo)));
    // The import reads the file back into the table named t.tabla and must return the same count.
    QCOMPARE(intercambio::ImportaTabla(gConexion, t, carpeta), escritas);

    QStringList origen, importado;
    for (const auto& c : t.campos) {
        // Names are double-quoted so mixed-case names reach SQLite as written. The source side
        // uses the columns, and the imported side uses the file's field names.
        origen << '"' + c.columna + '"';
        importado << '"' + c.campo + '"';
    }
    // Both sides are ordered by rowid, so row i of the source is compared with row i of the
    // import. This holds only if the import keeps the export's order.
    const ResultSet a = gConexion.query("SELECT " + origen.join(", ") + " FROM " + t.origen + " ORDER BY rowid");
    const ResultSet b = gConexion.query("SELECT " + importado.join(", ") + " FROM " + t.tabla + " ORDER BY rowid");
    QCOMPARE(b.size(), a.size());
    for (int i = 0; i < a.size(); ++i)
        for (int k = 0; k < t.campos.size(); ++k) {
            // k walks the field list, which is also the order of both SELECT lists.
            QVariant va = a[i][k], vb = b[i][k];
            if (va.typeId() == QMetaType::QString && va.toString().isEmpty()) va = QVariant();   // "" goes as blanks
            // A pair passes when the variants are equal, or when neither is Null and their texts
            // match. So 4321 read back as text or as a number passes, while a Null against a value
            // fails.
            QVERIFY2(va == vb || (va.isValid() && vb.isValid() && va.toString() == vb.toString()),
                     qPrintable(QString("%1.%2: %3 / %4").arg(t.tabla, t.campos[k].campo, va.toString(), vb.toString())));
        }
    if (tabla == "USUARIO") {
        // A hash longer than 90 characters shows it was not cut to a narrower field on the way.
        const QString hash = gConexion.scalar("SELECT CCla_Usu FROM USUARIO WHERE CUsuario = 'mnunez'").toString();
        QVERIFY(hash.size() > 90);
        // The lowercase form of the password given to ingresaUsuario verifies against the imported
        // hash.
        QVERIFY(passwords::verify(hash, "contraseña"));
        QCOMPARE(gConexion.scalar("SELECT CNom_Usu FROM USUARIO WHERE CUsuario = 'mnunez'").toString(),
                 QString::fromUtf8("NÚÑEZ CÁRDENAS MARÍA"));
    }
}

void tst_paquete::importaReemplazaYEtiqueta() {
    Entorno e;
    // A level-1 point in DISA 12 is enough for a SISTEMA row.
    e.configuraPunto(1, 12);
    const TablaDbf& t = paquete::Tabla("SISTEMA");
    // SISTEMA.DBF is written to the temporary folder that both imports below read.
    intercambio::ExportaTabla(gConexion, t, e.temporal());
    // the file in another letter case still answers to its name
    QVERIFY(QFile::rename(QDir(e.temporal()).filePath("SISTEMA.DBF"), QDir(e.temporal()).filePath("sistema.dbf")));
    QLabel etiqueta("antes");
    // ImportaTablaDbf returns true on success. On this first import it writes the progress line
    // into the label.
    QVERIFY(ImportaTablaDbf(t, &etiqueta, e.temporal()));
    QCOMPARE(etiqueta.text(), QString("Se esta importando: SISTEMA"));

    // The label is reset so the second import's effect on it can be seen.
    etiqueta.setText("antes");
    // An extra local row. After the import the table holds only the file's single row, so the
    // import replaces the table rather than adding to it.
    gConexion.exec("INSERT INTO SISTEMA (CCod_Disa) VALUES (99)");
    QVERIFY(ImportaTablaDbf(t, &etiqueta, e.temporal()));
    // On the second import, with SISTEMA already present, the label keeps the text it had.
    QCOMPARE(etiqueta.text(), QString("antes"));
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM SISTEMA").toInt(), 1);
    // Neither import opened a message box.
    QVERIFY(e.mensajes.isEmpty());
}

void tst_paquete::importaFallidaConNo() {
    Entorno e;
    // Answers for the message boxes, taken in order: Yes to the first question, No to the second.
    e.respuestas = {QMessageBox::Yes, QMessageBox::No};
    QLabel etiqueta("antes");
    // With the file missing and the user finally answering No, ImportaTablaDbf returns false.
    QVERIFY(!ImportaTablaDbf(paquete::Tabla("REGIS"), &etiqueta, e.temporal()));   // no file there
    QCOMPARE(e.mensajes.size(), 2);          // asked, tried again, asked
    // The question names the missing file with its extension.
    QVERIFY(e.mensajes[0].text.contains("REGIS.DBF"));
    // The question offers Yes and No and shows no icon.
    QCOMPARE(e.mensajes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(e.mensajes[0].icon, QMessageBox::NoIcon);
    // A failed import leaves no REGIS table behind.
    QVERIFY(!gConexion.tableExists("REGIS"));
    // A failed import does not touch the label.
    QCOMPARE(etiqueta.text(), QString("antes"));
}

// Names come from our list: an extra field of the file is not read, a
// missing one is an error that names it.
void tst_paquete::importaSoloLosCamposDeLaLista() {
    Entorno e;
    const QString ruta = QDir(e.temporal()).filePath("ELIMINA.DBF");
    {
        // The fields are upper case and in another order than the list. One extra field has a name
        // holding a double quote and a semicolon, and it must not become a column.
        DbfTableWriter w(ruta, {{"DFECHAVAC", 'D', 8}, {"NROFORMULA", 'C', 6}, {"X\"; DROP", 'C', 3}, {"CCOD_EST", 'N', 5}});
        w.append({QDate(2010, 6, 9), "000012", "zzz", 4321});
        w.close();
    }
    // One row is imported.
    QCOMPARE(intercambio::ImportaTabla(gConexion, paquete::Tabla("ELIMINA"), e.temporal()), 1);
    // The table's columns take the list's names, spelling and order, whatever the file's order.
    // The unlisted field is absent.
    QCOMPARE(gConexion.columnsOf("ELIMINA"), (QStringList{"CCod_Est", "NroFormula", "DFechaVac"}));
    const Row r = *gConexion.queryOne("SELECT * FROM ELIMINA");
    // The number arrives as a 64-bit integer and the day as ISO text, "2010-06-09".
    QCOMPARE(r.values(), (QVariantList{qlonglong(4321), "000012", "2010-06-09"}));
    {
        // A second file, lacking DFECHAVAC, overwrites the first.
        DbfTableWriter w(ruta, {{"CCOD_EST", 'N', 5}, {"NROFORMULA", 'C', 6}});
        w.close();
    }
    try {
        // The import must throw rather than return a count.
        intercambio::ImportaTabla(gConexion, paquete::Tabla("ELIMINA"), e.temporal());
        QFAIL("a file without a listed field was imported");
    } catch (const DbfError& err) {
        // The error names the missing field in the list's spelling, DFechaVac, not in the file's.
        QVERIFY2(err.message().contains("DFechaVac"), qPrintable(err.message()));
    }
}

// Rows are imported many to a statement: every row arrives once, in the
// file's order (the row number that a message names), whatever the count.
void tst_paquete::importaCadaFilaEnSuOrden_data() {
    QTest::addColumn<int>("filas");
    QTest::addColumn<bool>("temporal");
    // 0 checks an empty file. 63, 64, 65 and 128 sit on and beside multiples of 64, and 200 spans
    // several of them.
    for (int n : {0, 1, 63, 64, 65, 128, 200}) QTest::newRow(qPrintable(QString::number(n))) << n << false;
    // The same 200 rows, imported into a temporary table.
    QTest::newRow("200, tabla temporal") << 200 << true;
}

void tst_paquete::importaCadaFilaEnSuOrden() {
    QFETCH(int, filas);
    QFETCH(bool, temporal);
    Entorno e;
    {
        DbfTableWriter w(QDir(e.temporal()).filePath("ELIMINA.DBF"),
                         {{"CCOD_EST", 'N', 5}, {"NROFORMULA", 'C', 6}, {"DFECHAVAC", 'D', 8}});
        // Row i has code i and number i padded to six digits (7 gives "000007"), so each row can
        // be checked against itself after the import.
        for (int i = 1; i <= filas; ++i) w.append({i, QString("%1").arg(i, 6, 10, QChar('0')), QDate(2010, 6, 9)});
        w.close();
    }
    TablaDbf t = paquete::Tabla("ELIMINA");
    // temporal asks for the imported table to be made as a temporary one.
    t.temporal = temporal;
    QCOMPARE(intercambio::ImportaTabla(gConexion, t, e.temporal()), filas);
    QStringList esperado;
    for (int i = 1; i <= filas; ++i) esperado << QString::number(i);
    // One query returns three things: the row count, the codes joined by commas in rowid order
    // (1,2,3,… as written), and how many rows have a number matching their own code. With zero
    // rows, group_concat and sum give Null, and coalesce turns that into '' and 0.
    const Row r = *gConexion.queryOne("SELECT count(*), coalesce(group_concat(CCod_Est), ''), "
                                      "coalesce(sum(NroFormula = printf('%06d', CCod_Est)), 0) "
                                      "FROM (SELECT * FROM ELIMINA ORDER BY rowid)");
    QCOMPARE(r[0].toInt(), filas);
    QCOMPARE(r[1].toString(), esperado.join(','));
    QCOMPARE(r[2].toInt(), filas);
    // A temporary table is not in the database file, so tableExists is false for it. A plain
    // import puts the table into the file.
    QCOMPARE(gConexion.tableExists("ELIMINA"), !temporal);
    // ExisteTabla finds the table in either case and ignores letter case, as "eliminA" shows.
    QVERIFY(intercambio::ExisteTabla(gConexion, "eliminA"));
}

// A number or a day that the file holds but that cannot be read as one is
// imported as the text read, so that a refusal can show it; a blank field,
// or a day of zeros, is Null.
void tst_paquete::importaComoSeLee_data() {
    QTest::addColumn<QByteArray>("codigo");    // the 5 bytes of CCOD_EST
    QTest::addColumn<QByteArray>("dia");       // the 8 bytes of DFECHAVAC
    QTest::addColumn<QVariant>("codigoLeido");
    QTest::addColumn<QVariant>("diaLeido");
    // A right-aligned number is read as 1102, and a valid day becomes ISO text.
    QTest::newRow("buenos") << QByteArray(" 1102") << QByteArray("20100609") << QVariant(1102LL) << QVariant("2010-06-09");
    // Unreadable values are kept as read. "   X9" loses its leading blanks, and the impossible day
    // 20100231 is shown as dd/MM/yyyy, "31/02/2010".
    QTest::newRow("letras y dia que no existe") << QByteArray("   X9") << QByteArray("20100231") << QVariant("X9")
                                                << QVariant("31/02/2010");
    // A run of asterisks stays as is. "2010AB09" is split into year, month and day and shown as
    // "09/AB/2010".
    QTest::newRow("desbordado y dia con letras") << QByteArray("*****") << QByteArray("2010AB09") << QVariant("*****")
                                                 << QVariant("09/AB/2010");
    // Blanks for the number and eight zeros for the day both become Null.
    QTest::newRow("en blanco y ceros") << QByteArray("     ") << QByteArray("00000000") << QVariant() << QVariant();
    QTest::newRow("en blanco los dos") << QByteArray("     ") << QByteArray("        ") << QVariant() << QVariant();
}

void tst_paquete::importaComoSeLee() {
    QFETCH(QByteArray, codigo);
    QFETCH(QByteArray, dia);
    QFETCH(QVariant, codigoLeido);
    QFETCH(QVariant, diaLeido);
    Entorno e;
    const QString ruta = QDir(e.temporal()).filePath("ELIMINA.DBF");
    {
        // A valid one-row file is written first, and its bytes are then overwritten in place.
        DbfTableWriter w(ruta, {{"CCOD_EST", 'N', 5}, {"NROFORMULA", 'C', 6}, {"DFECHAVAC", 'D', 8}});
        w.append({1, "000001", QDate(2010, 6, 9)});
        w.close();
    }
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray b = f.readAll();
    // Bytes 8 and 9 of a dBase header hold, low byte first, the header's length, which is where
    // the first record starts.
    const int cabecera = quint8(b[8]) | (quint8(b[9]) << 8);
    // Each record opens with a one-byte deletion flag, so CCOD_EST starts at offset 1. DFECHAVAC
    // follows the 5 bytes of the code and the 6 of NROFORMULA, at 1 + 5 + 6 = 12.
    b.replace(cabecera + 1, 5, codigo);
    b.replace(cabecera + 12, 8, dia);
    // The replaced spans keep their length, so writing the whole array from offset 0 overwrites
    // the file without changing its size.
    f.seek(0);
    f.write(b);
    f.close();
    TablaDbf t = paquete::Tabla("ELIMINA");
    t.temporal = true;
    QCOMPARE(intercambio::ImportaTabla(gConexion, t, e.temporal()), 1);
    const auto fila = gConexion.queryOne("SELECT CCod_Est, DFechaVac FROM ELIMINA");
    // The expected Null of the blank rows is compared with what was stored.
    QCOMPARE(fila->value("CCod_Est"), codigoLeido);
    QCOMPARE(fila->value("DFechaVac"), diaLeido);
}

// The list of widths beside the schema names only columns the delivered
// database has, and every column a received package writes.
void tst_paquete::anchosNombranColumnasDelEsquema() {
    Entorno e;
    QStringList faltan;
    // Each entry of anchos::Columnas reads "Table.column", and section splits it at the first dot.
    // Misses are gathered so one failure lists them all.
    for (const QString& c : anchos::Columnas()) {
        const QStringList columnas = gConexion.columnsOf(c.section('.', 0, 0));
        if (!columnas.contains(c.section('.', 1), Qt::CaseInsensitive)) faltan << c;
    }
    QVERIFY2(faltan.isEmpty(), qPrintable(faltan.join(", ")));
    for (const TablaDbf& t : paquete::Tablas()) {
        if (t.tabla == "SISTEMA") continue;     // read, never written
        // Rows received in REGIS are written into Registro. Every other table writes into the
        // table it was exported from.
        const QString destino = t.tabla == "REGIS" ? QString("Registro") : t.origen;
        for (const CampoDbf& c : t.campos)
            if (c.columna != "CNombre") QVERIFY2(anchos::De(destino, c.columna), qPrintable(destino + "." + c.columna));
    }
}

void tst_paquete::anchosDeCadaClase_data() {
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("exceso");
    // A text at 25 characters passes, and Excede returns the empty string for it.
    QTest::newRow("texto justo") << "Integrante.CApP_Int" << QVariant(QString(25, 'A')) << "";
    QTest::newRow("texto largo") << "Integrante.CApP_Int" << QVariant(QString(26, 'A')) << "admite hasta 25 caracteres, tiene 26";
    // Fifteen Ñ pass for a login, because length is counted in characters, not UTF-8 bytes, which
    // would be 30.
    QTest::newRow("eñes cuentan una") << "T_Usuario.CUsuario" << QVariant(QString::fromUtf8("ÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑ")) << "";
    // A Null never exceeds a width.
    QTest::newRow("nulo") << "Registro.CNroDNI" << QVariant() << "";
    // Edad holds a 16-bit integer: 32767 passes, and 32768 is refused with the range in the
    // message.
    QTest::newRow("entero mayor") << "Registro.Edad" << QVariant(32767) << "";
    QTest::newRow("entero uno más") << "Registro.Edad" << QVariant(32768) << "admite números enteros de -32768 a 32767";
    QTest::newRow("largo mayor") << "Registro.CCod_Est" << QVariant(2147483647LL) << "";
    // 4294968400 is 2^32 + 1104. A check of its low 32 bits alone would see 1104 and pass it, so
    // the whole value must be refused.
    QTest::newRow("largo de 33 bits") << "Registro.CCod_Est" << QVariant(4294968400LL)
                                      << "admite números enteros de -2147483648 a 2147483647";
    // A long given as text, with blanks around it, passes.
    QTest::newRow("largo como texto") << "RegisEli.CCod_Est" << QVariant(" 1102 ") << "";
    // A fraction is refused even though 1102.5 lies inside the range.
    QTest::newRow("largo con decimales") << "RegisEli.CCod_Est" << QVariant(1102.5)
                                         << "admite números enteros de -2147483648 a 2147483647";
    // T_Red.CDes_RED has an entry with no text bound, so 400 characters pass.
    QTest::newRow("texto sin ancho") << "T_Red.CDes_RED" << QVariant(QString(400, 'R')) << "";
}

void tst_paquete::anchosDeCadaClase() {
    QFETCH(QString, columna);
    QFETCH(QVariant, valor);
    QFETCH(QString, exceso);
    // The table goes in upper case and the column in lower case, so De has to match names whatever
    // their case.
    const anchos::Ancho* a = anchos::De(columna.section('.', 0, 0).toUpper(), columna.section('.', 1).toLower());
    QVERIFY(a);
    // Excede gives the empty string when the value fits, and otherwise the reason.
    QCOMPARE(anchos::Excede(*a, valor), exceso);
}

// QTEST_MAIN builds main around the class. The .moc include is needed because a Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(tst_paquete)
#include "tst_paquete.moc"
