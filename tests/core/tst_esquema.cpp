// The delivered database offers every table, view and column that the
// program's statements name, with the defaults and indexes they rely on.
#include "core/globales.h"
#include "support/entorno.h"

#include <QFile>
#include <QtTest>

class tst_esquema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columnasEsperadas();
    void ordenDeCRegistro();
    void valoresPorDefecto();
    void loginUnicoSinDistinguirMayusculas();
    void busquedaDePersonaUsaIndice();
    void gruposDeEdadCubrenCadaEdad();
    void filasQueSignificanTodos();
};

void tst_esquema::columnasEsperadas() {
    Entorno e;
    // Each useful line of the file is object.column; blank lines and lines starting with '#' are
    // skipped.
    QFile f(QStringLiteral(KELTO_SOURCE_DIR) + "/tests/core/esquema_esperado.txt");
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, QSet<QString>> columnas;
    QStringList faltan;
    int revisadas = 0;
    while (!f.atEnd()) {
        const QString linea = QString::fromUtf8(f.readLine()).trimmed();
        if (linea.isEmpty() || linea.startsWith('#')) continue;
        // The object is the part before the first dot, the column everything after it.
        const QString objeto = linea.section('.', 0, 0);
        const QString columna = linea.section('.', 1).toLower();
        if (!columnas.contains(objeto)) {
            // Each object's columns are read once, lower-cased and cached, so the check ignores
            // case.
            const QStringList nombres = gConexion.columnsOf(objeto);
            QSet<QString> set;
            for (const QString& n : nombres) set.insert(n.toLower());
            columnas.insert(objeto, set);
        }
        if (!columnas[objeto].contains(columna)) faltan << linea;
        ++revisadas;
    }
    // The count guards against an empty or cut-short list passing unnoticed.
    QVERIFY(revisadas > 200);
    QVERIFY2(faltan.isEmpty(), qPrintable("faltan: " + faltan.join(", ")));
}

void tst_esquema::ordenDeCRegistro() {
    Entorno e;
    const QStringList esperadas = {"CCod_Est", "CNom_EST", "CCodTEst", "NroFormula", "DFechaVac", "NCod_Reg",
                                   "CNroDNI", "CNroDNIOrd", "CCod_INS", "CDes_INS", "CCod_Ubi", "NroDosis",
                                   "Edad", "TipoEdad", "Sexo", "MesGes", "CCod_GRi", "Desc_CoMor", "CVacuDNI",
                                   "T_Vacunador.CNombre", "CSuperDNI", "Integrante.CNombre"};
    // `WHERE 0` returns no rows but still gives the view's column names in order, qualified names
    // included.
    const QStringList reales = gConexion.query("SELECT * FROM CRegistro WHERE 0").columns;
    QCOMPARE(reales.size(), esperadas.size());
    // Both count and order must match, compared without regard to case.
    for (int i = 0; i < esperadas.size(); ++i) QCOMPARE(reales[i].toLower(), esperadas[i].toLower());
}

void tst_esquema::valoresPorDefecto() {
    Entorno e;
    // Only the key columns are given, so the other columns show their defaults.
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, CNroDNI, CNroDNIOrd) "
                   "VALUES (1, '000001', '2010-05-10', '12345678', '00')");
    auto r = gConexion.queryOne("SELECT CCtrlEnvio, CUsuModDNI, FecMod, HoraMod FROM Registro");
    QVERIFY(r);
    // CCtrlEnvio defaults to "0", while the modification columns start null.
    QCOMPARE((*r)["CCtrlEnvio"].toString(), QString("0"));
    QVERIFY(!(*r)["CUsuModDNI"].isValid());
    QVERIFY(!(*r)["FecMod"].isValid());
    gConexion.exec("INSERT INTO T_Sistema (CCod_Disa, CTipo) VALUES (11, '1')");
    // The form counter of a new T_Sistema row starts at 0.
    QCOMPARE(gConexion.scalar("SELECT NNro_Formulario FROM T_Sistema").toInt(), 0);
}

void tst_esquema::loginUnicoSinDistinguirMayusculas() {
    Entorno e;
    // 'admin' is refused because a login differing only in case exists, and lookups also ignore
    // case.
    QVERIFY_THROWS_EXCEPTION(DbError, gConexion.exec("INSERT INTO T_Usuario (CUsuario, DNI) VALUES ('admin', '1')"));
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Usuario WHERE CUsuario = 'Admin'").toInt(), 1);
}

void tst_esquema::busquedaDePersonaUsaIndice() {
    Entorno e;
    const ResultSet plan = gConexion.query(
        "EXPLAIN QUERY PLAN SELECT NroDosis FROM Registro WHERE CNroDNI = ? AND CNroDNIOrd = ? AND NroDosis = ?",
        {"12345678", "00", 1});
    QString texto;
    // The detail text of each plan row is its last column; "INDEX" there means the lookup uses an
    // index rather than a full scan.
    for (const Row& r : plan) texto += r[r.size() - 1].toString() + "\n";
    QVERIFY2(texto.contains("INDEX"), qPrintable(texto));
    const ResultSet clave = gConexion.query(
        "EXPLAIN QUERY PLAN SELECT 1 FROM Registro WHERE CCod_Est = ? AND NroFormula = ? AND DFechaVac = ?",
        {1, "000001", "2010-05-10"});
    texto.clear();
    for (const Row& r : clave) texto += r[r.size() - 1].toString() + "\n";
    QVERIFY2(texto.contains("INDEX"), qPrintable(texto));
}

void tst_esquema::gruposDeEdadCubrenCadaEdad() {
    Entorno e;
    auto grupos = [](const char* tipo, int edad) {
        // Counts the groups of one type whose Inicio..fin range holds the age; 0 would be a gap, 2
        // an overlap.
        return gConexion.scalar("SELECT count(*) FROM T_GrpoEdad WHERE Tipo = ? AND ? BETWEEN Inicio AND fin",
                                {QString(tipo), edad}).toInt();
    };
    // Months 6 to 11 and years 1 to 999 must each fall in exactly one group.
    for (int m = 6; m <= 11; ++m) QCOMPARE(grupos("M", m), 1);
    for (int a = 1; a <= 999; ++a) QCOMPARE(grupos("A", a), 1);
}

void tst_esquema::filasQueSignificanTodos() {
    Entorno e;
    // Rows with all-zero codes must exist, and establishment 0 has type "00".
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Departamento WHERE CCod_Dpto = '00'").toInt(), 1);
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Provincia WHERE CCod_Dpto = '00' AND CCod_Prov = '00'").toInt(), 1);
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM T_Ubigeo WHERE CCodUbi = '000000'").toInt(), 1);
    QCOMPARE(gConexion.scalar("SELECT CCodTEst FROM T_Establec WHERE CCod_Est = 0").toString(), QString("00"));
    // Each establishment type 01 to 04 has at least one establishment.
    for (const char* tipo : {"01", "02", "03", "04"})
        QVERIFY(gConexion.scalar("SELECT count(*) FROM T_Establec WHERE CCodTEst = ?", {QString(tipo)}).toInt() > 0);
}

QTEST_MAIN(tst_esquema)
#include "tst_esquema.moc"
