// A stored formulario found by its whole key as the index holds it: the
// number as six zero-padded digits, a number typed without its zeros padded
// first. The loading, the modify-save, the deletion and the list of
// registered formularios read Registro through its indexes, and so does the
// change of a vaccinator's or supervisor's document.
#include "core/globales.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "registration/formulario_guardado.h"
#include "registration/grabacion.h"
#include "registration/reglas.h"
#include "registration/reglas_d1.h"
#include "support/entorno.h"

#include <QtTest>
#include <memory>

using namespace registro;

namespace {

const QDate kDia(2010, 5, 3);

void Registra(qint64 est, const QString& nro, const QDate& fecha, int fila, const QString& dni,
              const QString& vacunador = "11111111", const QString& supervisor = "22222222") {
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, "
                   "CCod_Ubi, NroDosis, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, CSuperDNI, "
                   "FecReg, HoraReg, CUsuCreaDNI, CCod_GpoE) VALUES (?, ?, ?, ?, ?, '00', '01', '010101', 1, 45, "
                   "'A', 'M', 0, 6, 1, ?, ?, '2010-05-03', '08:00:00', '33333333', '07')",
                   {est, nro, formats::dbDate(fecha), fila, dni, vacunador, supervisor});
}

// Formulario 000012 of 1104 on kDia (rows stored out of grid order), the same
// number at another day and at another establishment, 000120 and 000121, and
// a formulario 7 of 1102 whose number was stored without its zeros.
void Fixture() {
    Registra(1104, "000012", kDia, 2, "10000002");
    Registra(1104, "000012", kDia, 1, "10000001");
    Registra(1104, "000012", kDia.addDays(1), 1, "10000003");
    Registra(1102, "000012", kDia, 1, "10000004");
    Registra(1104, "000120", kDia, 1, "10000005");
    Registra(1104, "000121", kDia, 1, "10000006");
    Registra(1104, "000121", kDia, 2, "10000007");
    Registra(1102, "7", kDia, 1, "10000008");
}

QString Plan(const QString& sql, const QVariantList& valores) {
    QString texto;
    for (const Row& r : gConexion.query("EXPLAIN QUERY PLAN " + sql, valores)) texto += r[r.size() - 1].toString() + "\n";
    return texto;
}

QStringList Documentos(const ResultSet& rs) {
    QStringList l;
    for (const Row& r : rs) l << r.text("CNroDNI");
    return l;
}

}  // namespace

class tst_formulario_guardado : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_e = std::make_unique<Entorno>(); }
    void cleanup() { m_e.reset(); }

    void numeroGuardado_data();
    void numeroGuardado();
    void filasDeUnFormulario_data();
    void filasDeUnFormulario();
    void claveLeidaPorElIndiceEntero();
    void modificadoConNumeroSinCeros();
    void eliminadoConNumeroSinCeros();
    void listaDeFormularios();
    void cambioDeDocumentoPorIndice_data();
    void cambioDeDocumentoPorIndice();

private:
    std::unique_ptr<Entorno> m_e;
};

void tst_formulario_guardado::numeroGuardado_data() {
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("guardado");   // "-" for none
    QTest::newRow("sin ceros") << 12.0 << "000012";
    QTest::newRow("cero") << 0.0 << "000000";
    QTest::newRow("seis cifras") << 999999.0 << "999999";
    QTest::newRow("siete cifras") << 1000012.0 << "-";
    QTest::newRow("con decimales") << 12.5 << "-";
    QTest::newRow("negativo") << -12.0 << "-";
}

void tst_formulario_guardado::numeroGuardado() {
    QFETCH(double, valor);
    QFETCH(QString, guardado);
    const std::optional<QString> n = NroFormulaGuardado(valor);
    QCOMPARE(n.value_or("-"), guardado);
    const QStringList formas = FormasNroFormula(valor);
    if (guardado == "-") {
        QVERIFY(formas.isEmpty());
    } else {
        // The six digits first, then every shorter writing of the same value.
        QCOMPARE(formas.size(), 6);
        QCOMPARE(formas.first(), guardado);
        for (const QString& f : formas) {
            QCOMPARE(f.toLongLong(), qint64(valor));
            QVERIFY(f.size() <= 6);
        }
    }
}

void tst_formulario_guardado::filasDeUnFormulario_data() {
    QTest::addColumn<qint64>("est");
    QTest::addColumn<double>("numero");
    QTest::addColumn<int>("dias");          // after kDia
    QTest::addColumn<QStringList>("dnis");  // in grid order
    QTest::newRow("en orden de la grilla") << qint64(1104) << 12.0 << 0 << QStringList{"10000001", "10000002"};
    QTest::newRow("otro dia") << qint64(1104) << 12.0 << 1 << QStringList{"10000003"};
    QTest::newRow("otro establecimiento") << qint64(1102) << 12.0 << 0 << QStringList{"10000004"};
    QTest::newRow("no un prefijo") << qint64(1104) << 120.0 << 0 << QStringList{"10000005"};
    QTest::newRow("siete cifras no se recortan") << qint64(1104) << 1000012.0 << 0 << QStringList{};
    QTest::newRow("con decimales") << qint64(1104) << 12.5 << 0 << QStringList{};
    QTest::newRow("ningun dia") << qint64(1104) << 12.0 << 5 << QStringList{};
    QTest::newRow("guardado sin ceros") << qint64(1102) << 7.0 << 0 << QStringList{"10000008"};
    QTest::newRow("guardado sin ceros, otro numero") << qint64(1102) << 70.0 << 0 << QStringList{};
}

void tst_formulario_guardado::filasDeUnFormulario() {
    QFETCH(qint64, est);
    QFETCH(double, numero);
    QFETCH(int, dias);
    QFETCH(QStringList, dnis);
    Fixture();
    const ResultSet rs = FilasFormulario(gConexion, est, numero, kDia.addDays(dias));
    QCOMPARE(Documentos(rs), dnis);
    // Every column, as the screens fill the header and the grid from them.
    QVERIFY(rs.columns.contains("CSuperDNI", Qt::CaseInsensitive));
    QVERIFY(rs.columns.contains("CCod_CoMor", Qt::CaseInsensitive));
}

// The formulario's rows are found through the three columns of its index,
// never by reading every row of an establishment's day.
void tst_formulario_guardado::claveLeidaPorElIndiceEntero() {
    const QVariantList v = ValoresClaveGuardada(1104, kDia, 12);
    for (const QString& sql : {QStringLiteral("SELECT * FROM Registro WHERE %1 ORDER BY NCod_Reg"),
                               QStringLiteral("DELETE FROM Registro WHERE %1"),
                               QStringLiteral("SELECT DISTINCT CUsuCreaDNI, FecReg, HoraReg FROM Registro WHERE %1")}) {
        const QString plan = Plan(sql.arg(QLatin1String(kPorClaveGuardada)), v);
        QVERIFY2(plan.contains("IX_Registro_Formulario (CCod_Est=? AND DFechaVac=? AND NroFormula=?)"),
                 qPrintable(plan));
    }
}

// A modified formulario named by a number without its zeros replaces the
// stored one and keeps its creation stamps; the same number on another day
// is untouched.
void tst_formulario_guardado::modificadoConNumeroSinCeros() {
    m_e->configuraPunto(4, 11, "01", "01", 1104);
    m_e->ingresaUsuario("ANA", "44444444");
    Fixture();
    Cabecera c;
    c.codEst = "1104";
    c.nomEst = "SAN ISIDRO DEL VALLE";
    c.nroFormula = "12";
    c.fechaVac = kDia;
    c.codIns = "01";
    c.vacunadorDni = "11111111";
    c.supervisorDni = "22222222";
    Grilla g(3);
    g[0][ColDni] = "10000009";
    g[0][ColOrden] = "00";
    g[0][ColUbigeo] = "010101";
    g[0][ColEdadF] = "030A";
    g[0][ColDosis] = "1";
    g[0][ColRiesgo] = "6";
    g[0][ColCoMor] = "1";
    const Grabado hecho =
        GrabaFormularioA1(gConexion, c, g, ClaveFormulario{1104, "12", kDia}, PuntoActual(),
                          QDateTime(kDia.addDays(2), QTime(9, 0)));
    QCOMPARE(hecho.nroFormula, QString("000012"));
    const ResultSet rs = FilasFormulario(gConexion, 1104, 12, kDia);
    QCOMPARE(Documentos(rs), QStringList{"10000009"});
    QCOMPARE(rs[0].text("NroFormula"), QString("000012"));
    QCOMPARE(rs[0].text("CUsuCreaDNI"), QString("33333333"));
    QCOMPARE(rs[0].text("FecReg"), QString("2010-05-03"));
    QCOMPARE(rs[0].text("CUsuModDNI"), QString("44444444"));
    QCOMPARE(Documentos(FilasFormulario(gConexion, 1104, 12, kDia.addDays(1))), QStringList{"10000003"});
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro").toInt(), 7);
}

void tst_formulario_guardado::eliminadoConNumeroSinCeros() {
    Fixture();
    QCOMPARE(eliminacion::EliminaFormulario(gConexion, {1104, "121", kDia}), 2);
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro WHERE NroFormula = '000121'").toInt(), 0);
    const ResultSet log = gConexion.query("SELECT CCod_Est, NroFormula, DFechaVac FROM RegisEli");
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].text("NroFormula"), QString("000121"));
    QCOMPARE(log[0].text("DFechaVac"), QString("2010-05-03"));
    // A number with more than six digits is no stored number: nothing goes.
    QCOMPARE(eliminacion::EliminaFormulario(gConexion, {1104, "1000012", kDia}), 0);
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro").toInt(), 6);
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM RegisEli").toInt(), 1);
}

// Each formulario once, with its establishment's type and name, ordered by
// day, number and name, as the grouping of every row listed them; the rows
// come in the day index's order, only each day's rows sorted, so the first
// ones are read without going through the whole table.
void tst_formulario_guardado::listaDeFormularios() {
    Fixture();
    const QString sql =
        "SELECT " + CamposFormulariosRegistrados().join(" , ") + " FROM " + TablasFormulariosRegistrados();
    const ResultSet rs = gConexion.query(sql);
    QStringList filas;
    for (const Row& r : rs) {
        QStringList v;
        for (const QVariant& x : r.values()) v << x.toString();
        filas << v.join('|');
    }
    const ResultSet antes = gConexion.query(
        "SELECT Registro.CCod_Est , CDesTEst , CNom_Est , NroFormula , DFechaVac FROM Registro,T_Establec,T_TipoEst "
        "WHERE Registro.CCod_Est = T_Establec.CCod_Est and T_Establec.CCodTEst = T_TipoEst.CCodTEst GROUP BY "
        "Registro.CCod_Est , CDesTEst , CNom_Est , NroFormula , DFechaVac Order by DFechaVac,NroFormula,CNom_Est ");
    QCOMPARE(rs.columns, antes.columns);
    QCOMPARE(rs.size(), 6);
    QCOMPARE(rs.size(), antes.size());
    for (int i = 0; i < rs.size(); ++i) QCOMPARE(rs[i].values(), antes[i].values());
    QCOMPARE(filas.first().section('|', 3, 4), QString("000012|2010-05-03"));
    QCOMPARE(filas.last().section('|', 3, 4), QString("000012|2010-05-04"));

    const QString plan = Plan(sql, {});
    QVERIFY2(plan.contains("USING INDEX IX_Registro_DFechaVac"), qPrintable(plan));
    QVERIFY2(plan.contains("RIGHT PART OF ORDER BY"), qPrintable(plan));
}

void tst_formulario_guardado::cambioDeDocumentoPorIndice_data() {
    QTest::addColumn<QString>("columna");
    QTest::newRow("vacunador") << "CVacuDNI";
    QTest::newRow("supervisor") << "CSuperDNI";
}

// The change of a person's document finds the rows that name the old one
// through an index, and moves exactly those.
void tst_formulario_guardado::cambioDeDocumentoPorIndice() {
    QFETCH(QString, columna);
    Registra(1104, "000001", kDia, 1, "10000001", "11111111", "11111111");
    Registra(1104, "000001", kDia, 2, "10000002", "55555555", "55555555");
    const QString sql = "UPDATE Registro SET " + columna + " = ? WHERE " + columna + " = ?";
    const QString plan = Plan(sql, {"66666666", "11111111"});
    QVERIFY2(plan.contains("INDEX IX_Registro_" + columna + " (" + columna + "=?)"), qPrintable(plan));
    QCOMPARE(gConexion.exec(sql, {"66666666", "11111111"}), 1);
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro WHERE " + columna + " = '66666666'").toInt(), 1);
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro WHERE " + columna + " = '55555555'").toInt(), 1);
}

QTEST_MAIN(tst_formulario_guardado)
#include "tst_formulario_guardado.moc"
