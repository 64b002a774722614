// The hierarchy's levels as data, and the cascade of lists that screens put
// over them: each choice fills the next list and empties the ones below.
#include "core/cascada.h"
#include "core/globales.h"
#include "core/jerarquia.h"
#include "support/entorno.h"

#include <QComboBox>
#include <QDialog>
#include <QtTest>

namespace {

// Collects the first column of each row as text, keeping the row order, so a comparison also
// checks the order the query returns.
QStringList codigos(const ResultSet& filas) {
    QStringList r;
    for (const Row& f : filas) r << f[0].toString();
    return r;
}

// Reads each entry's item data (the code), not its shown text, in list order, so the expected
// lists are codes, not names.
QStringList codigos(const QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemData(i).toString();
    return r;
}

// Selects the entry whose item data equals the code through setCurrentIndex, the same change a
// user's pick makes, which is what drives the cascade below it. A code that is not in the list
// fails the current test with its code in the text.
void elige(QComboBox* c, const QString& codigo) {
    for (int k = 0; k < c->count(); ++k)
        if (c->itemData(k).toString() == codigo) {
            c->setCurrentIndex(k);
            return;
        }
    QFAIL(qPrintable("no code " + codigo + " in the list"));
}

}  // namespace

// Each test builds its own Entorno, so every row starts from the same seeded database reached
// through gConexion.
class tst_jerarquia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void niveles_data();
    void niveles();
    void cascadaLlenaYVaciaHaciaAbajo();
    void cascadaEligeElPreferido();
    void etiquetaEstablecimiento_data();
    void etiquetaEstablecimiento();
};

// The chosen codes grow by one with each level: none for a directorate, the directorate for a
// network, directorate and network for a micro-network, and all three for an establishment.
void tst_jerarquia::niveles_data() {
    QTest::addColumn<int>("nivel");
    QTest::addColumn<QVariantList>("elegidos");
    QTest::addColumn<QStringList>("esperados");
    // Only active entries, ordered as the lists show them.
    QTest::newRow("directorates by name") << int(jerarquia::Disa) << QVariantList{}
                                          << QStringList{"24", "11"};
    // Networks are ordered by code: "01", "02", "03" under directorate 11.
    QTest::newRow("active networks by code") << int(jerarquia::Red) << QVariantList{11}
                                             << QStringList{"01", "02", "03"};
    QTest::newRow("micro-networks of a network") << int(jerarquia::MicroRed) << QVariantList{11, "01"}
                                                 << QStringList{"01", "02"};
    // Ordered by name, so "1105" comes before "1104" even though its code is higher.
    QTest::newRow("active establishments by name")
        << int(jerarquia::Establecimiento) << QVariantList{11, "01", "02"} << QStringList{"1105", "1104"};
    // A network code with no rows gives an empty list, not an error.
    QTest::newRow("nothing under an unknown network") << int(jerarquia::MicroRed) << QVariantList{11, "99"}
                                                      << QStringList{};
}

// The level travels through the data table as an int and is cast back to jerarquia::Nivel before
// Entradas is called.
void tst_jerarquia::niveles() {
    QFETCH(int, nivel);
    QFETCH(QVariantList, elegidos);
    QFETCH(QStringList, esperados);
    Entorno e;
    QCOMPARE(codigos(jerarquia::Entradas(gConexion, jerarquia::Nivel(nivel), elegidos)), esperados);
}

void tst_jerarquia::cascadaLlenaYVaciaHaciaAbajo() {
    Entorno e;
    QDialog pantalla;
    QComboBox disa(&pantalla), red(&pantalla), mred(&pantalla), est(&pantalla);
    // The boxes are listed from the top level down; that order decides which box each level's list
    // fills.
    CascadaJerarquia cascada(&pantalla, {&disa, &red, &mred, &est});
    // Filling the top list chooses nothing (index -1) and leaves every lower list empty.
    cascada.LlenaDisas(jerarquia::Disas(gConexion));
    QCOMPARE(disa.currentIndex(), -1);
    QCOMPARE(red.count() + mred.count() + est.count(), 0);

    elige(&disa, "11");
    QCOMPARE(codigos(&red), QStringList({"01", "02", "03"}));
    // A filled list waits for a choice; nothing is picked for the user.
    QCOMPARE(red.currentIndex(), -1);
    elige(&red, "01");
    QCOMPARE(codigos(&mred), QStringList({"01", "02"}));
    elige(&mred, "02");
    QCOMPARE(codigos(&est), QStringList({"1105", "1104"}));
    // Codigo gives the item data of the entry chosen at that level.
    QCOMPARE(cascada.Codigo(jerarquia::MicroRed).toString(), QString("02"));

    // Another network: its micro-networks, and no establishment until one is chosen.
    elige(&red, "02");
    QCOMPARE(codigos(&mred), QStringList({"01", "02"}));
    QCOMPARE(mred.currentIndex(), -1);
    QCOMPARE(est.count(), 0);
    // An empty level has no chosen code, so Codigo returns an invalid QVariant rather than an
    // empty string.
    QVERIFY(!cascada.Codigo(jerarquia::Establecimiento).isValid());

    // Another directorate empties everything below it.
    elige(&disa, "24");
    // Only the levels two or more below the changed one are counted, since the network list is
    // refilled with directorate 24's networks.
    QCOMPARE(mred.count() + est.count(), 0);
    // The whole cascade runs without raising any message box.
    QVERIFY(e.mensajes.isEmpty());
}

void tst_jerarquia::cascadaEligeElPreferido() {
    Entorno e;
    QDialog pantalla;
    QComboBox disa(&pantalla), red(&pantalla), mred(&pantalla);
    CascadaJerarquia cascada(&pantalla, {&disa, &red, &mred});
    // The preference is set before any list is filled, and it is applied when the network list is
    // filled after directorate 11 is chosen.
    cascada.Prefiere(jerarquia::Red, QString("02"));
    cascada.LlenaDisas(jerarquia::Disas(gConexion));
    elige(&disa, "11");
    QCOMPARE(cascada.Codigo(jerarquia::Red).toString(), QString("02"));
    // Chosen without going down: the micro-networks wait for a choice of the user.
    QCOMPARE(mred.count(), 0);
}

// The establishment's name as lists and listings show it, for every type
// code, an unknown one included, and both states.
void tst_jerarquia::etiquetaEstablecimiento_data() {
    // esperado is a QVariant so that a null one can stand for an SQL NULL result; tipo and estado
    // are bound as text.
    QTest::addColumn<int>("forma");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("estado");
    QTest::addColumn<QVariant>("esperado");
    using E = jerarquia::Etiqueta;
    // A default QVariant is null; the rows that use it expect the expression to yield NULL.
    const QVariant nulo;
    QTest::newRow("nombre, sin tipo") << int(E::Nombre) << "00" << "1" << QVariant("SAN JUAN");
    QTest::newRow("nombre, hospital") << int(E::Nombre) << "01" << "0" << QVariant("HOSP. SAN JUAN");
    QTest::newRow("nombre, centro") << int(E::Nombre) << "02" << "1" << QVariant("C.S. SAN JUAN");
    QTest::newRow("nombre, puesto") << int(E::Nombre) << "03" << "1" << QVariant("P.S. SAN JUAN");
    QTest::newRow("nombre, institución") << int(E::Nombre) << "04" << "1" << QVariant("INST. SAN JUAN");
    // With Nombre, a type code outside "00" to "04" yields NULL, while NombreSiempre falls back to
    // the bare name.
    QTest::newRow("nombre, tipo desconocido") << int(E::Nombre) << "05" << "1" << nulo;
    QTest::newRow("siempre, tipo desconocido") << int(E::NombreSiempre) << "05" << "1" << QVariant("SAN JUAN");
    QTest::newRow("siempre, centro") << int(E::NombreSiempre) << "02" << "1" << QVariant("C.S. SAN JUAN");
    // Type "00" has no prefix, and in ConEstado form it also gets no state suffix, even with state
    // "0".
    QTest::newRow("estado, sin tipo") << int(E::ConEstado) << "00" << "0" << QVariant("SAN JUAN");
    QTest::newRow("estado, activo") << int(E::ConEstado) << "01" << "1" << QVariant("HOSP. SAN JUAN - [Activo]");
    QTest::newRow("estado, inactivo") << int(E::ConEstado) << "03" << "0" << QVariant("P.S. SAN JUAN - [Inactivo]");
    // An unknown type code in ConEstado form yields NULL as well, whatever the state.
    QTest::newRow("estado, tipo desconocido") << int(E::ConEstado) << "07" << "1" << nulo;
}

// The expression is built for the alias "x" and evaluated over a one-row subquery whose columns
// carry the names the expression reads; the type and state are bound as parameters.
void tst_jerarquia::etiquetaEstablecimiento() {
    QFETCH(int, forma);
    QFETCH(QString, tipo);
    QFETCH(QString, estado);
    QFETCH(QVariant, esperado);
    Entorno e;
    const QString expr = jerarquia::EtiquetaEstablecimiento(jerarquia::Etiqueta(forma), "x");
    const QVariant v = gConexion.scalar("SELECT " + expr +
                                            " FROM (SELECT ? AS CCodTEst, 'SAN JUAN' AS CNom_EST, ? AS ESTCEST) x",
                                        {tipo, estado});
    // Nullness is compared first because a NULL and an empty string both give an empty toString();
    // text is compared only when a value is expected.
    QCOMPARE(v.isNull(), esperado.isNull());
    if (!esperado.isNull()) QCOMPARE(v.toString(), esperado.toString());
}

QTEST_MAIN(tst_jerarquia)
#include "tst_jerarquia.moc"
