// The compliance reports' figures against a recount: over varied rows of
// several establishments, doses and days, each report's statement (as the
// engine assembles it with a selection of days and directorate) gives per
// establishment the counts that a plain count of Registro gives, read through
// the counting index or, with the indexes gone, through the table.
#include "platform/database.h"
#include "platform/report.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <random>

namespace {

// Reads the whole file as UTF-8 text. A file that cannot be opened gives an empty text instead of
// an error.
QString leeArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The selection as a report formula: vaccination days from 2 to 8 May 2010 and directorate 11.
// These are the same days and directorate that the recount's BETWEEN and CCOD_DISA = 11 in the
// data rows use.
const QString kFormula =
    "{Registro.DFechaVac} >= #05/02/2010# and {Registro.DFechaVac} <= #05/08/2010# and {TEstablec.CCod_Disa} = 11";

// Per establishment code: the report's rows as "column=value" texts of the columns asked for.
QMap<QString, QString> porEstablecimiento(Database& db, const report::Definition& def, const QStringList& columnas) {
    // The formula is compiled against the definition into SQL with bound values, and the
    // definition wraps that SQL in its own statement, as the engine would.
    const report::Selection sel = report::compileFormula(kFormula, def);
    QMap<QString, QString> m;
    const ResultSet rs = db.query(def.statement(sel.sql), sel.values);
    for (const Row& r : rs) {
        QStringList v;
        for (const QString& c : columnas) v << c + "=" + r[c].toString();
        // Rows are keyed by the "establecimiento" column. QMap::insert replaces an earlier entry
        // under the same key, so two establishments with one name would leave only the last.
        m.insert(r.text("establecimiento"), v.join(' '));
    }
    return m;
}

}  // namespace

class tst_conteos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cumplimientoComoElRecuento_data();
    void cumplimientoComoElRecuento();

private:
    QTemporaryDir m_dir;
    Database m_db;
};

void tst_conteos::initTestCase() {
    // A fresh encrypted database in the temporary folder, built from the delivered schema and data
    // scripts, shared by every row of the data table.
    m_db.create(m_dir.filePath("conteos.db"), "clave-de-prueba");
    m_db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/schema.sql")));
    m_db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/datos.sql")));
    // A fixed seed, so each run draws the same 3000 rows.
    std::mt19937 rnd(7);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rnd); };
    QList<qint64> est;
    for (const Row& r : m_db.query("SELECT CCod_Est FROM T_Establec WHERE CCod_Est <> 0")) est << r.number("CCod_Est");
    QVERIFY(est.size() > 3);
    Transaction t(m_db);
    Statement ins = m_db.prepare(
        "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, CCod_Ubi,"
        " NroDosis, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor) VALUES (?, '000001', ?, 1, ?, '00', '01',"
        " '010101', ?, ?, ?, ?, 0, 1, 1)");
    // Days run from 1 to 10 May, so some rows fall outside the 2–8 May selection. Doses 1 to 3 put
    // dose 3 only in the total. Sex is "F" or a lower-case "m", which the recount's upper() still
    // counts as masculine.
    for (int i = 0; i < 3000; ++i)
        ins.run({est[entre(0, int(est.size()) - 1)], QDate(2010, 5, 1).addDays(entre(0, 9)).toString("yyyy-MM-dd"),
                 QString::number(10000000 + i), entre(1, 3), entre(1, 90), entre(0, 5) ? "A" : "M",
                 entre(0, 1) ? "F" : "m"});
    t.commit();
}

void tst_conteos::cumplimientoComoElRecuento_data() {
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QStringList>("columnas");
    QTest::addColumn<QString>("recuento");
    // The grouping is by establishment code, but the comparison keys rows by max(CNom_EST), the
    // name, just as porEstablecimiento does.
    const QString desde = " FROM Registro r JOIN T_Establec e ON e.CCod_Est = r.CCod_Est WHERE e.CCOD_DISA = 11"
                          " AND r.DFechaVac BETWEEN '2010-05-02' AND '2010-05-08' GROUP BY r.CCod_Est";
    QTest::newRow("por dosis") << "Rpt_Cumplimiento.rpt" << QStringList{"dosis1", "dosis2", "total"}
                               << "SELECT max(e.CNom_EST) AS establecimiento, sum(r.NroDosis = 1) AS dosis1,"
                                  " sum(r.NroDosis = 2) AS dosis2, count(*) AS total" + desde;
    QTest::newRow("por sexo") << "Rpt_CumplimientoS.rpt" << QStringList{"masculino", "femenino", "total"}
                              << "SELECT max(e.CNom_EST) AS establecimiento, sum(upper(r.Sexo) = 'M') AS masculino,"
                                 " sum(upper(r.Sexo) = 'F') AS femenino, count(*) AS total" + desde;
}

void tst_conteos::cumplimientoComoElRecuento() {
    QFETCH(QString, archivo);
    QFETCH(QStringList, columnas);
    QFETCH(QString, recuento);
    const report::Definition def = report::Definition::load(QStringLiteral(KELTO_SOURCE_DIR "/data/assets/") + archivo);
    for (const QString& c : columnas)
        QVERIFY2(def.select.contains(" AS " + c), qPrintable(c));
    QMap<QString, QString> esperado;
    for (const Row& r : m_db.query(recuento)) {
        QStringList v;
        for (const QString& c : columnas) v << c + "=" + r[c].toString();
        esperado.insert(r.text("establecimiento"), v.join(' '));
    }
    // More than three establishments in the range keeps the comparison from passing on an almost
    // empty result.
    QVERIFY(esperado.size() > 3);

    const QMap<QString, QString> conIndice = porEstablecimiento(m_db, def, columnas);
    QCOMPARE(conIndice, esperado);
    {
        // The two counting indexes are dropped inside a transaction that is then rolled back
        // rather than committed. The same statement must then give the same counts through the
        // table.
        Transaction t(m_db);
        m_db.execScript("DROP INDEX IX_Registro_ConteoEst; DROP INDEX IX_Registro_ConteoUbi");
        QCOMPARE(porEstablecimiento(m_db, def, columnas), esperado);
        t.rollback();
    }
}

QTEST_MAIN(tst_conteos)
#include "tst_conteos.moc"
