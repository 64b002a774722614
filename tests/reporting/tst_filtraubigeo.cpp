// The geography filter: the department → province → district lists after
// each change, and what the chosen place adds to a formula, to a listing's
// condition and to the report's parameters.
#include "reporting/filtraubigeo.h"
#include "core/globales.h"
#include "reporting/habitosreporte.h"
#include "support/entorno.h"

#include <QComboBox>
#include <QDialog>
#include <QtTest>

namespace {

// Item texts in list order, for comparing a whole list in one QCOMPARE.
QStringList textos(const QComboBox* lista) {
    QStringList t;
    for (int i = 0; i < lista->count(); ++i) t << lista->itemText(i);
    return t;
}

// The combos are parented to d, so d deletes them. Members are built in declaration order, so the
// three lists exist before f is given them as department, province and district, and f is
// destroyed before d.
struct Filtro {
    QDialog d;
    QComboBox* dpto = new QComboBox(&d);
    QComboBox* prov = new QComboBox(&d);
    QComboBox* dist = new QComboBox(&d);
    FiltraUbigeo f{{dpto, prov, dist}};

    // findData gives -1 for an unknown code; only an empty code may give it, and
    // setCurrentIndex(-1) then leaves the list without a choice. A failed QVERIFY here returns
    // from elige only.
    void elige(QComboBox* lista, const QString& codigo) {
        const int i = lista->findData(codigo);
        QVERIFY2(i >= 0 || codigo.isEmpty(), qPrintable(codigo));
        lista->setCurrentIndex(i);
    }
    // Chooses a place the way a user does, from the top; "" leaves a list without a choice.
    void eligeLugar(const QString& d1, const QString& p1, const QString& x1) {
        elige(dpto, d1);
        // A null QString skips the list and leaves whatever the refill chose, while "" is not null
        // and clears the choice; piezas relies on this when it passes QString() for the district.
        if (!p1.isNull()) elige(prov, p1);
        if (!x1.isNull()) elige(dist, x1);
    }
};

}  // namespace

// Each slot builds its own Entorno and Filtro, so schema changes and inserts made in one slot do
// not reach another.
class tst_filtraubigeo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void alLlenar();
    void cascada_data();
    void cascada();
    void todosVaciaYOtroDepartamentoRellena();
    void rellenoSinFilasVacia();
    void consultaQueFallaDejaLasListas();
    void piezas_data();
    void piezas();
};

void tst_filtraubigeo::alLlenar() {
    Entorno e;
    Filtro f;
    // With false, no department is chosen after the fill.
    f.f.LlenaDepartamentos(false);
    QCOMPARE(textos(f.dpto), (QStringList{"COSTA DORADA", "SIERRAZUL", "TODOS", "VALLEVERDE"}));
    QCOMPARE(f.dpto->currentIndex(), -1);
    // no department: the province list offers its all-row alone, and it stands chosen
    QCOMPARE(textos(f.prov), QStringList{"TODAS"});
    // The all-row of the province list carries code "00".
    QCOMPARE(CodigoTexto(f.prov), QString("00"));
    QCOMPARE(f.dist->count(), 0);
    QCOMPARE(f.f.nivel(), FiltraUbigeo::Nivel::Todos);

    f.f.LlenaDepartamentos(true);       // the first department stays chosen and the lists follow
    QCOMPARE(CodigoTexto(f.dpto), QString("03"));
    QCOMPARE(textos(f.prov), (QStringList{"PUERTO DORADO", "TODAS"}));
    QCOMPARE(textos(f.dist), (QStringList{"PLAYA ANCHA", "PUERTO DORADO", "TODOS"}));
    QCOMPARE(f.f.nivel(), FiltraUbigeo::Nivel::Distrito);
}

void tst_filtraubigeo::cascada_data() {
    QTest::addColumn<QString>("dpto");
    QTest::addColumn<QString>("prov");
    QTest::addColumn<QStringList>("provincias");
    QTest::addColumn<QStringList>("distritos");
    QTest::addColumn<QString>("provElegida");
    QTest::addColumn<QString>("distElegido");
    // after a refill the first row by name is chosen; the all-row only where its name sorts first
    QTest::newRow("departamento") << "01" << QString() << QStringList{"RIO CLARO", "TODAS", "VALLEVERDE"}
                                  << QStringList{"CAÑAVERAL", "PUERTO ALEGRE", "RIO CLARO", "TODOS"} << "02"
                                  << "03";
    // the same province code under another department never brings its districts
    QTest::newRow("provincia de otro departamento")
        << "02" << "01" << QStringList{"ALTO PAMPAS", "SIERRAZUL", "TODAS"}
        << QStringList{"CHACRAPAMPA", "LAGUNA NEGRA", "SIERRAZUL", "TODOS"} << "01" << "02";
    // Choosing the province all-row "00" leaves the district list empty and without a choice, so
    // its code reads as "".
    QTest::newRow("provincia en todas") << "01" << "00" << QStringList{"RIO CLARO", "TODAS", "VALLEVERDE"}
                                        << QStringList{} << "00" << "";
    // codes are compared as they are: a wildcard in a code matches nothing else
    QTest::newRow("codigo con comodin") << "_1" << "_1" << QStringList{"TODAS", "UNO"}
                                        << QStringList{"SOLO", "TODOS"} << "_1" << "_1";
}

void tst_filtraubigeo::cascada() {
    QFETCH(QString, dpto);
    QFETCH(QString, prov);
    QFETCH(QStringList, provincias);
    QFETCH(QStringList, distritos);
    QFETCH(QString, provElegida);
    QFETCH(QString, distElegido);
    Entorno e;
    // Every code here has an underscore, the single-character wildcard of SQL LIKE; under LIKE
    // "_1" would also match "01". The row expects only UNO and SOLO, so codes must be compared
    // with equality.
    gConexion.exec("INSERT INTO T_Departamento (CCod_Dpto, CDes_Dpto) VALUES ('_1', 'COMODIN')");
    gConexion.exec("INSERT INTO T_Provincia (CCod_Dpto, CCod_Prov, CDes_Prov) VALUES ('_1', '_1', 'UNO')");
    gConexion.exec("INSERT INTO T_Ubigeo (CCodUbi, CCod_Dpto, CCod_Prov, CCod_Dist, CDesUbi) "
                   "VALUES ('_1_1_1', '_1', '_1', '_1', 'SOLO')");
    Filtro f;
    f.f.LlenaDepartamentos(false);
    // The district is passed as QString(), so the district list keeps whatever the province change
    // chose.
    f.eligeLugar(dpto, prov, QString());
    QCOMPARE(textos(f.prov), provincias);
    QCOMPARE(textos(f.dist), distritos);
    QCOMPARE(CodigoTexto(f.prov), provElegida);
    QCOMPARE(CodigoTexto(f.dist), distElegido);
}

void tst_filtraubigeo::todosVaciaYOtroDepartamentoRellena() {
    Entorno e;
    Filtro f;
    f.f.LlenaDepartamentos(false);
    // Department, province and district 02 are chosen first, so there are rows that the all-row
    // must remove.
    f.eligeLugar("02", "02", "02");
    f.elige(f.dpto, "00");
    QCOMPARE(f.prov->count(), 0);
    QCOMPARE(f.dist->count(), 0);
    QCOMPARE(f.f.nivel(), FiltraUbigeo::Nivel::Todos);
    f.elige(f.dpto, "01");
    QCOMPARE(textos(f.prov), (QStringList{"RIO CLARO", "TODAS", "VALLEVERDE"}));
    QCOMPARE(f.dist->count(), 4);       // refilled through the province list's change
    QCOMPARE(f.f.nivel(), FiltraUbigeo::Nivel::Distrito);
}

// A refill that finds nothing leaves no rows of the earlier place behind.
void tst_filtraubigeo::rellenoSinFilasVacia() {
    Entorno e;
    // The provinces under "00" are removed before the fill.
    gConexion.exec("DELETE FROM T_Provincia WHERE CCod_Dpto = '00'");
    // Department 04 has no provinces, so choosing it refills both lower lists with nothing.
    gConexion.exec("INSERT INTO T_Departamento (CCod_Dpto, CDes_Dpto) VALUES ('04', 'SIN PROVINCIAS')");
    Filtro f;
    f.f.LlenaDepartamentos(false);
    f.eligeLugar("01", "02", "02");
    // Confirms the district list holds rows that a refill could leave behind.
    QVERIFY(f.dist->count() > 0);
    f.elige(f.dpto, "04");
    QCOMPARE(f.prov->count(), 0);
    QCOMPARE(f.dist->count(), 0);
    QCOMPARE(f.f.nivel(), FiltraUbigeo::Nivel::Departamento);
    // With no province, only the department condition goes into the formula.
    QCOMPARE(f.f.piezaFormula(), QString(" and {T_Ubigeo.CCod_Dpto} = '04'"));
}

void tst_filtraubigeo::consultaQueFallaDejaLasListas() {
    Entorno e;
    Filtro f;
    f.f.LlenaDepartamentos(false);
    f.eligeLugar("01", "02", QString());
    // The rename makes the next province query fail.
    gConexion.exec("ALTER TABLE T_Provincia RENAME TO T_Provincia_otra");
    f.elige(f.dpto, "02");
    // The failure is reported once, titled Sistema and naming the table, and both lists still show
    // department 01's rows.
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(e.mensajes.first().title, QString("Sistema"));
    QVERIFY(e.ultimoTexto().contains("T_Provincia"));
    QCOMPARE(textos(f.prov), (QStringList{"RIO CLARO", "TODAS", "VALLEVERDE"}));
    QCOMPARE(f.dist->count(), 4);
}

// Each row gives a chosen place, the formula piece, the residence and vaccination conditions with
// their bound values, and the three names.
void tst_filtraubigeo::piezas_data() {
    QTest::addColumn<QString>("dpto");
    QTest::addColumn<QString>("prov");
    QTest::addColumn<QString>("dist");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("residencia");
    QTest::addColumn<QVariantList>("valoresResidencia");
    QTest::addColumn<QString>("vacunacion");
    QTest::addColumn<QVariantList>("valoresVacunacion");
    QTest::addColumn<QStringList>("nombres");
    QTest::newRow("sin departamento") << "" << QString() << QString() << "" << "" << QVariantList{} << ""
                                      << QVariantList{} << QStringList{"Todos", "Todos", "Todos"};
    QTest::newRow("departamento en todos") << "00" << QString() << QString() << "" << "" << QVariantList{} << ""
                                           << QVariantList{} << QStringList{"Todos", "Todos", "Todos"};
    // The residence condition compares a prefix of CCod_Ubi: two characters for a department, four
    // for a province, all of it for a district; with department 01 and province 02 the bound value
    // is "0102".
    QTest::newRow("departamento") << "01" << "00" << QString() << " and {T_Ubigeo.CCod_Dpto} = '01'"
                                  << " AND substr(CRegistro.CCod_Ubi, 1, 2) = ?" << QVariantList{"01"}
                                  << " AND T_Establec.CCOD_DPTO = ?" << QVariantList{"01"}
                                  << QStringList{"VALLEVERDE", "Todos", "Todos"};
    // The vaccination condition binds each code on its own against T_Establec, one value per
    // chosen level.
    QTest::newRow("provincia")
        << "01" << "02" << "00" << " and {T_Ubigeo.CCod_Dpto} = '01' and {T_Ubigeo.CCod_Prov} = '02'"
        << " AND substr(CRegistro.CCod_Ubi, 1, 4) = ?" << QVariantList{"0102"}
        << " AND T_Establec.CCOD_DPTO = ? AND T_Establec.CCOD_PROV = ?" << QVariantList{"01", "02"}
        << QStringList{"VALLEVERDE", "RIO CLARO", "Todos"};
    QTest::newRow("distrito")
        << "01" << "02" << "03"
        << " and {T_Ubigeo.CCod_Dpto} = '01' and {T_Ubigeo.CCod_Prov} = '02' and {T_Ubigeo.CCod_Dist} = '03'"
        << " AND CRegistro.CCod_Ubi = ?" << QVariantList{"010203"}
        << " AND T_Establec.CCOD_DPTO = ? AND T_Establec.CCOD_PROV = ? AND T_Establec.CCOD_DIST = ?"
        << QVariantList{"01", "02", "03"} << QStringList{"VALLEVERDE", "RIO CLARO", "CAÑAVERAL"};
}

void tst_filtraubigeo::piezas() {
    QFETCH(QString, dpto);
    QFETCH(QString, prov);
    QFETCH(QString, dist);
    QFETCH(QString, formula);
    QFETCH(QString, residencia);
    QFETCH(QVariantList, valoresResidencia);
    QFETCH(QString, vacunacion);
    QFETCH(QVariantList, valoresVacunacion);
    QFETCH(QStringList, nombres);
    Entorno e;
    Filtro f;
    f.f.LlenaDepartamentos(false);
    f.eligeLugar(dpto, prov, dist);
    // The formula piece writes the codes as quoted text, while the listing conditions use ? and
    // put the values in v.
    QCOMPARE(f.f.piezaFormula(), formula);
    QVariantList v;
    QCOMPARE(f.f.condicionListado(LugarUbigeo::Residencia, v), residencia);
    QCOMPARE(v, valoresResidencia);
    // v is emptied so the vaccination call's values are compared on their own.
    v.clear();
    QCOMPARE(f.f.condicionListado(LugarUbigeo::Vacunacion, v), vacunacion);
    QCOMPARE(v, valoresVacunacion);
    QCOMPARE(f.f.nombres("Todos"), nombres);
}

QTEST_MAIN(tst_filtraubigeo)
#include "tst_filtraubigeo.moc"
