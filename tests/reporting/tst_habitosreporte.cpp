// The report screens' shared habits: list labels computed in SQL, the fill
// of a list, the network cascade, the level filter's pieces and the
// directorate's name.
#include "core/globales.h"
#include "reporting/filtranivel.h"
#include "reporting/habitosreporte.h"
#include "support/entorno.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

// Each slot builds its own Entorno, so the table renames, deletes and gCodDisa change made in a
// slot stay inside it.
class tst_habitosreporte : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void etiquetaEstablecimiento_data();
    void etiquetaEstablecimiento();
    void etiquetasDeRedes();
    void llenaComboReemplazaYAvisaUnaVez();
    void filtraNivel();
    void cascadaTrasCambioDeRed_data();
    void cascadaTrasCambioDeRed();
    void hospitalTodosEsHospitalesEInstitutos();
    void listaQueFallaSeMuestra();
    void establecimientosHabilitadosConFilas();
    void opcionesDeLasPantallas_data();
    void opcionesDeLasPantallas();
    void hospitalQueFallaNoDejaOtrasFilas();
    void nombreDisa();
};

// Each row gives a type code, a state (a null QString stands for SQL NULL) and the expected label;
// a null QVariant means the expression must yield NULL.
void tst_habitosreporte::etiquetaEstablecimiento_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("estado");
    QTest::addColumn<QVariant>("etiqueta");
    QTest::newRow("hospital activo") << "01" << "1" << QVariant("HOSP. NUEVO - [Activo]");
    QTest::newRow("centro inactivo") << "02" << "0" << QVariant("C.S. NUEVO - [Inactivo]");
    // A NULL state reads as Inactivo, the same as "0".
    QTest::newRow("puesto sin estado") << "03" << QString() << QVariant("P.S. NUEVO - [Inactivo]");
    QTest::newRow("instituto") << "04" << "1" << QVariant("INST. NUEVO - [Activo]");
    // Type "00" gives the bare name, with no prefix and no state.
    QTest::newRow("todos") << "00" << "0" << QVariant("NUEVO");
    // A type code not in the expression's cases gives NULL rather than the name.
    QTest::newRow("tipo desconocido") << "07" << "1" << QVariant();
}

void tst_habitosreporte::etiquetaEstablecimiento() {
    QFETCH(QString, tipo);
    QFETCH(QString, estado);
    QFETCH(QVariant, etiqueta);
    Entorno e;
    // A null estado is bound as a null QVariant, so the column is NULL rather than an empty
    // string.
    gConexion.exec("INSERT INTO T_Establec (CCod_Est, CNom_EST, CCodTEst, ESTCEST) VALUES (9999, 'NUEVO', ?, ?)",
                   {tipo, estado.isNull() ? QVariant() : QVariant(estado)});
    // ArmaEtiquetaCombo returns SQL expression text, which is spliced into a SELECT on the
    // inserted row.
    const QVariant v =
        gConexion.scalar("SELECT " + ArmaEtiquetaCombo(NivelLista::Establecimiento) + " FROM T_Establec WHERE CCod_Est = 9999");
    // Nullness is compared first, because a NULL result has no text to compare.
    QCOMPARE(v.isNull(), etiqueta.isNull());
    if (!etiqueta.isNull()) QCOMPARE(v.toString(), etiqueta.toString());
}

void tst_habitosreporte::etiquetasDeRedes() {
    Entorno e;
    // The directorate code 11 set here is the one that condicionListado later binds.
    e.configuraPunto(1, 11);
    QComboBox redes, microredes;
    // With its default arguments the fill leaves the first row chosen, network 01.
    LlenaRedes(&redes);
    QCOMPARE(redes.count(), 4);
    QCOMPARE(redes.itemText(0), QString("RED DE SALUD VALLEVERDE - [Activo]"));
    QCOMPARE(redes.itemText(3), QString("RED DE SALUD LOS SAUCES - [Inactivo]"));
    QCOMPARE(CodigoTexto(&redes), QString("01"));
    // The label's state part reflects each row's own state, so an inactive network's micro-network
    // reads Inactivo too.
    LlenaMicroRedes(&microredes, "04");
    QCOMPARE(microredes.itemText(0), QString("MICRORED LOS SAUCES - [Inactivo]"));
    // the values are bound: a code with a quote finds nothing and breaks nothing
    LlenaMicroRedes(&microredes, "0' OR '1'='1");
    QCOMPARE(microredes.count(), 0);
}

void tst_habitosreporte::llenaComboReemplazaYAvisaUnaVez() {
    Entorno e;
    QComboBox lista;
    // The spy counts currentIndexChanged, so each LlenaCombo must give exactly one signal,
    // including the fill that leaves the list empty.
    QSignalSpy cambios(&lista, &QComboBox::currentIndexChanged);
    LlenaCombo(&lista, gConexion.query("SELECT CCod_RED, CDes_RED FROM T_Red WHERE CCod_DISA = 11 ORDER BY CCod_RED"));
    QCOMPARE(cambios.size(), 1);
    QCOMPARE(lista.count(), 4);
    QCOMPARE(lista.currentText(), QString("RED DE SALUD VALLEVERDE"));
    // No network belongs to directorate 99, so this fill has no rows.
    LlenaCombo(&lista, gConexion.query("SELECT CCod_RED, CDes_RED FROM T_Red WHERE CCod_DISA = 99"));
    QCOMPARE(cambios.size(), 2);
    QCOMPARE(lista.count(), 0);          // no stale rows of the earlier fill
    QCOMPARE(CodigoTexto(&lista), QString());
}

namespace {
// A level filter on a dialog, "RED" chosen and the directorate's networks listed without a choice.
struct Nivel {
    QDialog d;
    FiltraNivel::Controles c;
    std::unique_ptr<FiltraNivel> f;
    // The filter is built only after every control exists, since it is given the whole Controles
    // set at once.
    explicit Nivel(const FiltraNivel::Opciones& o = {}) {
        c.red = new QRadioButton("RED", &d);
        c.hospital = new QRadioButton("HOSPITAL", &d);
        c.redes = new QComboBox(&d);
        c.microredes = new QComboBox(&d);
        c.etiquetaMicrored = new QLabel("Microred :", &d);
        c.establecimientos = new QComboBox(&d);
        f = std::make_unique<FiltraNivel>(c, o, nullptr);
        // The dialog is shown, so the isVisible checks on the controls can be true at all.
        d.show();
        c.red->click();
        // false leaves the network list filled without a choice.
        LlenaRedes(c.redes, false);
    }
    // Unlike the Filtro helper, an unknown code is not checked and simply clears the choice.
    static void elige(QComboBox* lista, const QVariant& codigo) { lista->setCurrentIndex(lista->findData(codigo)); }
};
QStringList textos(const QComboBox* lista) {
    QStringList t;
    for (int i = 0; i < lista->count(); ++i) t << lista->itemText(i);
    return t;
}
}  // namespace

void tst_habitosreporte::filtraNivel() {
    Entorno e;
    e.configuraPunto(1, 11);
    Nivel n;
    const FiltraNivel::Controles& c = n.c;
    const FiltraNivel& f = *n.f;
    // With no network chosen the level is the whole directorate, and the formula adds nothing.
    QCOMPARE(f.nivel(), FiltraNivel::Nivel::Directorate);
    QCOMPARE(f.piezaFormula(), QString());
    c.redes->setCurrentIndex(0);                     // network 01: its micro-networks, none chosen
    QCOMPARE(c.microredes->count(), 2);
    QCOMPARE(f.nivel(), FiltraNivel::Nivel::Red);
    QCOMPARE(f.piezaFormula(), QString(" and {TEstablec.CCod_RED} = '01'"));
    c.microredes->setCurrentIndex(1);                // 02: its establishments, none chosen
    QCOMPARE(c.establecimientos->count(), 3);
    QCOMPARE(c.establecimientos->itemText(0), QString("P.S. EL MIRADOR - [Inactivo]"));
    QCOMPARE(f.piezaFormula(), QString(" and {TEstablec.CCod_RED} = '01' and {TEstablec.CCod_MRED} = '02'"));
    c.establecimientos->setCurrentIndex(c.establecimientos->findData("1104"));
    // The establishment part is compared exactly, with two spaces before "and", and its code is a
    // bare number while network codes are quoted.
    QCOMPARE(f.piezaFormula(), QString(" and {TEstablec.CCod_RED} = '01' and {TEstablec.CCod_MRED} = '02'  and "
                                       "{TEstablec.CCod_Est} = 1104"));
    QVariantList v;
    // The listing condition binds the directorate, then the establishment.
    QCOMPARE(f.condicionListado(v), QString(" AND T_Establec.CCOD_DISA = ? AND T_Establec.CCod_Est = ?"));
    QCOMPARE(v, (QVariantList{11, 1104}));

    // Under HOSPITAL the network list and the micro-network label are hidden, and the
    // establishment list is refilled with hospitals by name and the all-row.
    c.hospital->click();
    QVERIFY(!c.redes->isVisible());
    QVERIFY(!c.etiquetaMicrored->isVisible());
    QStringList nombres;
    for (int i = 0; i < c.establecimientos->count(); ++i) nombres << c.establecimientos->itemText(i);
    QCOMPARE(nombres, (QStringList{"DE APOYO RIO CLARO", QString::fromUtf8("DE SALUD DEL NIÑO"), "REGIONAL DE VALLEVERDE",
                                   "TODOS LOS ESTABLECIMIENTOS"}));
    QCOMPARE(f.piezaFormula(), QString(" and {TEstablec.CCod_Est} = 1201"));

    c.red->click();                                  // the establishment list empties; the choices above stay
    QCOMPARE(c.establecimientos->count(), 0);
    QCOMPARE(CodigoTexto(c.microredes), QString("02"));
    QCOMPARE(f.nivel(), FiltraNivel::Nivel::MicroRed);
}


void tst_habitosreporte::cascadaTrasCambioDeRed_data() {
    QTest::addColumn<QString>("red");
    QTest::addColumn<QStringList>("microredes");
    QTest::newRow("red con microredes")
        << "02" << QStringList{"MICRORED RIO CLARO - [Activo]", "MICRORED PUERTO ALEGRE - [Activo]"};
    // Network 09 is inserted by the test with no micro-networks.
    QTest::newRow("red sin microredes") << "09" << QStringList{};
}

// After a change of network the lists below hold that network's entries
// only, none chosen: never rows or a choice of the network before.
void tst_habitosreporte::cascadaTrasCambioDeRed() {
    QFETCH(QString, red);
    QFETCH(QStringList, microredes);
    Entorno e;
    e.configuraPunto(1, 11);
    gConexion.exec("INSERT INTO T_Red (CCod_DISA, CCod_RED, CDes_RED, REDCEST) VALUES (11, '09', 'RED VACIA', '1')");
    Nivel n;
    Nivel::elige(n.c.redes, "01");
    Nivel::elige(n.c.microredes, "02");
    Nivel::elige(n.c.establecimientos, qlonglong(1104));
    QCOMPARE(n.f->nivel(), FiltraNivel::Nivel::Establecimiento);
    // Changing the network must drop the micro-network choice and every establishment row of
    // network 01.
    Nivel::elige(n.c.redes, red);
    QCOMPARE(textos(n.c.microredes), microredes);
    QCOMPARE(n.c.microredes->currentIndex(), -1);
    QCOMPARE(n.c.establecimientos->count(), 0);
    QCOMPARE(n.f->nivel(), FiltraNivel::Nivel::Red);
    QCOMPARE(n.f->piezaFormula(), " and {TEstablec.CCod_RED} = '" + red + "'");
    QCOMPARE(n.f->encabezados(), (QStringList{n.c.redes->currentText(), "Todos", "Todos"}));
    // No message, so the refills ran without errors.
    QVERIFY(e.mensajes.isEmpty());
}

// The row of code 0 under "HOSPITAL" stands for every hospital and
// institute of the directorate, never for an establishment numbered 0.
void tst_habitosreporte::hospitalTodosEsHospitalesEInstitutos() {
    Entorno e;
    e.configuraPunto(1, 11);
    Nivel n;
    n.c.hospital->click();
    // The code-0 row chooses the Hospitales level, not one establishment.
    Nivel::elige(n.c.establecimientos, qlonglong(0));
    QCOMPARE(n.f->nivel(), FiltraNivel::Nivel::Hospitales);
    // The piece selects establishment types 01 or 04.
    QCOMPARE(n.f->piezaFormula(), QString(" and ({TEstablec.CCodTEst} = '01' or {TEstablec.CCodTEst} = '04')"));
    QCOMPARE(n.f->encabezados(), (QStringList{" Ninguna ", " Ninguna ", "TODOS LOS ESTABLECIMIENTOS"}));
    QVariantList v;
    // The condition is run against T_Establec to check the rows it picks: the three hospitals and
    // institutes, and no establishment 0.
    const QString c = n.f->condicionListado(v);
    QVariantList codigos;
    for (const Row& r : gConexion.query("SELECT CCod_Est FROM T_Establec WHERE 1 = 1" + c + " ORDER BY CCod_Est", v))
        codigos << r[0];
    QCOMPARE(codigos, (QVariantList{1101, 1103, 1201}));
    Nivel::elige(n.c.establecimientos, qlonglong(1103));
    QCOMPARE(n.f->nivel(), FiltraNivel::Nivel::Hospital);
    QCOMPARE(n.f->piezaFormula(), QString(" and {TEstablec.CCod_Est} = 1103"));
    QCOMPARE(n.f->encabezados(), (QStringList{" Ninguna ", " Ninguna ", QString::fromUtf8("DE SALUD DEL NIÑO")}));
}

void tst_habitosreporte::listaQueFallaSeMuestra() {
    Entorno e;
    e.configuraPunto(1, 11);
    Nivel n;
    Nivel::elige(n.c.redes, "01");
    // The rename makes the micro-network fill for network 02 fail.
    gConexion.exec("ALTER TABLE T_MicroRed RENAME TO T_MicroRed_otra");
    Nivel::elige(n.c.redes, "02");
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(e.mensajes.first().title, QString("Sistema"));
    QCOMPARE(e.mensajes.first().icon, QMessageBox::Critical);
    // After the critical Sistema message the list still holds network 01's micro-networks.
    QCOMPARE(textos(n.c.microredes),
             (QStringList{"MICRORED VALLEVERDE CENTRO - [Activo]", "MICRORED SAN ISIDRO - [Activo]"}));
}

// A "HOSPITAL" fill without rows disables the establishment list; the next
// fill that gives it rows enables it again.
void tst_habitosreporte::establecimientosHabilitadosConFilas() {
    Entorno e;
    e.configuraPunto(1, 11);
    // Every hospital, institute and code-0 row is removed, so the HOSPITAL fill finds nothing.
    gConexion.exec("DELETE FROM T_Establec WHERE CCod_Est = 0 OR CCodTEst IN ('01', '04')");
    Nivel n;
    n.c.hospital->click();
    QCOMPARE(n.c.establecimientos->count(), 0);
    QVERIFY(!n.c.establecimientos->isEnabled());
    QCOMPARE(n.f->nivel(), FiltraNivel::Nivel::Hospitales);
    // Back under RED, a micro-network with one establishment refills the list and enables it.
    n.c.red->click();
    Nivel::elige(n.c.redes, "01");
    Nivel::elige(n.c.microredes, "01");
    QCOMPARE(textos(n.c.establecimientos), QStringList{"C.S. VALLEVERDE CENTRO - [Activo]"});
    QVERIFY(n.c.establecimientos->isEnabled());
}

void tst_habitosreporte::opcionesDeLasPantallas_data() {
    // Each row gives the two options, the micro-network code chosen after the network refill, the
    // establishment list and its chosen index.
    QTest::addColumn<bool>("eligePrimera");
    QTest::addColumn<bool>("establecimientoTodos");
    QTest::addColumn<QString>("microred");          // chosen after the network's refill
    QTest::addColumn<QStringList>("establecimientos");
    QTest::addColumn<int>("elegido");               // of the establishment list
    QTest::newRow("consolidado: nada elegido, sin fila de todos")
        << false << false << ""
        << QStringList{"P.S. EL MIRADOR - [Inactivo]", "P.S. LOS SAUCES - [Activo]",
                       "C.S. SAN ISIDRO DEL VALLE - [Activo]"}
        << -1;
    QTest::newRow("cobertura: la primera fila elegida y la fila de código 0")
        << true << true << "01"
        << QStringList{QString::fromUtf8("INST. DE SALUD DEL NIÑO - [Activo]"), "HOSP. REGIONAL DE VALLEVERDE - [Activo]",
                       "TODOS LOS ESTABLECIMIENTOS", "C.S. VALLEVERDE CENTRO - [Activo]"}
        << 0;
}

// The same filter on the screens that differ: whether each refill keeps its
// first row chosen, and whether the establishments under "RED" include the
// row that stands for all of them.
void tst_habitosreporte::opcionesDeLasPantallas() {
    QFETCH(bool, eligePrimera);
    QFETCH(bool, establecimientoTodos);
    QFETCH(QString, microred);
    QFETCH(QStringList, establecimientos);
    QFETCH(int, elegido);
    Entorno e;
    e.configuraPunto(1, 11);
    Nivel n(FiltraNivel::Opciones{eligePrimera, establecimientoTodos});
    // The filter's own LlenaRedes applies the options, unlike the free LlenaRedes(c.redes, false)
    // in Nivel's constructor.
    n.f->LlenaRedes();
    QCOMPARE(n.c.redes->currentIndex(), eligePrimera ? 0 : -1);
    Nivel::elige(n.c.redes, "01");
    QCOMPARE(CodigoTexto(n.c.microredes), microred);
    // When refills choose nothing, micro-network 02 is chosen by hand; otherwise the refill has
    // already chosen 01.
    if (!eligePrimera) Nivel::elige(n.c.microredes, "02");
    QCOMPARE(textos(n.c.establecimientos), establecimientos);
    QCOMPARE(n.c.establecimientos->currentIndex(), elegido);
    QVERIFY(n.c.establecimientos->isEnabled());
    // either way the row of code 0 reads as all of the micro-network
    if (elegido >= 0) Nivel::elige(n.c.establecimientos, qlonglong(0));
    // The code-0 row, or no choice at all, leaves the level at MicroRed.
    QCOMPARE(n.f->nivel(), FiltraNivel::Nivel::MicroRed);
    QVERIFY(e.mensajes.isEmpty());
}

// A "HOSPITAL" list that cannot be read is said, and the establishment list
// is left empty: never with the rows that "RED" had put there.
void tst_habitosreporte::hospitalQueFallaNoDejaOtrasFilas() {
    Entorno e;
    e.configuraPunto(1, 11);
    Nivel n;
    Nivel::elige(n.c.redes, "01");
    Nivel::elige(n.c.microredes, "02");
    Nivel::elige(n.c.establecimientos, qlonglong(1104));
    QCOMPARE(n.c.establecimientos->count(), 3);
    // The rename makes the HOSPITAL fill fail.
    gConexion.exec("ALTER TABLE T_Establec RENAME TO T_Establec_otra");
    n.c.hospital->click();
    QCOMPARE(e.mensajes.size(), 1);
    QCOMPARE(e.mensajes.first().title, QString("Sistema"));
    // The list is left empty and disabled, with the level Hospitales.
    QCOMPARE(n.c.establecimientos->count(), 0);
    QVERIFY(!n.c.establecimientos->isEnabled());
    QCOMPARE(n.f->nivel(), FiltraNivel::Nivel::Hospitales);
    // The table gets its name back before the Entorno goes out of scope.
    gConexion.exec("ALTER TABLE T_Establec_otra RENAME TO T_Establec");
}

void tst_habitosreporte::nombreDisa() {
    Entorno e;
    e.configuraPunto(1, 11);
    QCOMPARE(MuestraNombreDisa(), QString("DISA/DIRESA DIRECCION REGIONAL DE SALUD VALLEVERDE"));
    // false drops the "DISA/DIRESA " prefix.
    QCOMPARE(MuestraNombreDisa(false), QString("DIRECCION REGIONAL DE SALUD VALLEVERDE"));
    // No directorate has code 99, so the name is only the prefix.
    gCodDisa = 99;
    QCOMPARE(MuestraNombreDisa(), QString("DISA/DIRESA "));
}

QTEST_MAIN(tst_habitosreporte)
#include "tst_habitosreporte.moc"
