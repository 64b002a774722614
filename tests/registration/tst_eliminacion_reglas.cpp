// The deletion screen's cell rules and editor keys, without the screen.
#include "core/globales.h"
#include "registration/reglas_d1.h"
#include "support/entorno.h"

#include <QtTest>

using namespace eliminacion;

namespace {

// Rows 1 and 3: a mother and her first child; row 2: the row under edit.
// MaxGrupoRiesgo 6 and MaxCoMorbilidad 8, as delivered.
Grilla grillaDePrueba(const QString& dni2 = QString(), const QString& orden2 = "00") {
    // Only the DNI and order cells are filled, so a case can collide with another row only through
    // those two columns. Row 3 holds the same DNI as row 1 but order "01", so an order of "1"
    // typed into the edited row meets it once padded.
    Grilla g(3);
    g[0][2] = "41111111";
    g[0][3] = "00";
    g[1][2] = dni2;
    g[1][3] = orden2;
    g[2][2] = "41111111";
    g[2][3] = "01";
    return g;
}

}  // namespace

// A data-driven Qt Test suite for the cell and key rules. One Entorno is shared by every test
// function and data row, so the Registro row inserted in initTestCase is visible to all of them.
class tst_eliminacion_reglas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void celda_data();
    void celda();
    void teclasDelEditor_data();
    void teclasDelEditor();
    void lecturas();

private:
    // Created in initTestCase and deleted in cleanupTestCase, so it lives across all functions
    // rather than being rebuilt per row.
    Entorno* e = nullptr;
};

void tst_eliminacion_reglas::initTestCase() {
    e = new Entorno;
    // One stored person, 48888888 with order "00", at establishment 1102. With order "00" it draws
    // the plural message, and with order "02" it does not, so the stored lookup matches DNI and
    // order together.
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd) "
                   "VALUES (1102, '000001', '2010-05-03', 1, '48888888', '00')");
}

void tst_eliminacion_reglas::cleanupTestCase() { delete e; }

// Each row gives the edited row's DNI and order, the column typed into, the text typed, the
// expected message, and the text expected afterwards: the cell's value when accepted, the editor's
// text when refused.
void tst_eliminacion_reglas::celda_data() {
    QTest::addColumn<QString>("dni2");       // column 2 of the edited row
    QTest::addColumn<QString>("orden2");     // column 3 of the edited row
    QTest::addColumn<int>("columna");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensaje");    // empty: accepted
    QTest::addColumn<QString>("resultado");  // accepted: the cell; refused: the editor

    const QString longitud = QString::fromUtf8("La longitud del DNI debe ser 8,verifique...!!!");
    const QString singular = QString::fromUtf8("Este DNI y el Ordinal ya fueron ingresado, verifique...!!!");
    const QString plural = QString::fromUtf8("Este DNI y el Ordinal ya fueron ingresados, verifique...!!!");
    // DNI column cases: eight digits pass. Seven digits are refused, and the editor keeps the
    // seven. 41111111 with order "00" meets grid row 1 and draws the singular message, but with
    // order "02" it meets nothing. 48888888 meets the stored row and draws the plural message. All
    // zeros and empty text pass with no rule.
    QTest::newRow("dni ocho digitos") << "" << "00" << 2 << "42222222" << "" << "42222222";
    QTest::newRow("dni siete digitos") << "" << "00" << 2 << "4222222" << longitud << "4222222";
    QTest::newRow("dni repetido en la grilla") << "" << "00" << 2 << "41111111" << singular << "41111111";
    QTest::newRow("dni otro orden en la grilla") << "" << "02" << 2 << "41111111" << "" << "41111111";
    QTest::newRow("dni ya registrado") << "" << "00" << 2 << "48888888" << plural << "48888888";
    QTest::newRow("dni registrado otro orden") << "" << "02" << 2 << "48888888" << "" << "48888888";
    QTest::newRow("dni ceros sin regla") << "" << "00" << 2 << "00000000" << "" << "00000000";
    QTest::newRow("dni vacio") << "" << "00" << 2 << "" << "" << "";

    // Order column cases: "1" is padded to "01" when the row has a DNI. Without a DNI it is
    // refused, and the editor still shows "01". "0" passes as typed. With DNI 41111111, "1"
    // becomes "01", which grid row 3 already holds, so it is refused and the editor goes back to
    // "00".
    QTest::newRow("orden 1") << "42222222" << "00" << 3 << "1" << "" << "01";
    QTest::newRow("orden sin dni") << "" << "00" << 3 << "1" << QString::fromUtf8("Falta ingresar el DNI, verifique...!!!")
                                   << "01";
    QTest::newRow("orden cero tal cual") << "41111111" << "00" << 3 << "0" << "" << "0";
    QTest::newRow("orden repetido vuelve a 00") << "41111111" << "00" << 3 << "1" << plural << "00";

    // Columns 6 and 7 upper-case the text and left-pad it with zeros to four characters, accepted
    // or not: "25a" becomes "025A", "5M" becomes "005M". In column 6, 5 months is refused as too
    // few and 12 as too many, while column 7 accepts 5 months and "150a" without an upper bound.
    QTest::newRow("edad M 25a") << "" << "00" << 6 << "25a" << "" << "025A";
    QTest::newRow("edad M 5M") << "" << "00" << 6 << "5M"
                               << QString::fromUtf8("El número de meses es menor a lo permitido, verificar...!!!") << "005M";
    QTest::newRow("edad M 12M")
        << "" << "00" << 6 << "12M"
        << QString::fromUtf8("El número de meses a excedido, verificar y todo caso registralo como años...!!!") << "012M";
    QTest::newRow("edad M 25") << "" << "00" << 6 << "25" << QString::fromUtf8("Falta ingresar el tipo de Edad...!!!")
                               << "0025";
    QTest::newRow("edad M A") << "" << "00" << 6 << "A" << QString::fromUtf8("Falta ingresar la Edad...!!!") << "000A";
    QTest::newRow("edad M 25X") << "" << "00" << 6 << "25X"
                                << QString::fromUtf8("El tipo de Edad no es correcto para el Masculino...!!!") << "025X";
    QTest::newRow("edad M 1MA") << "" << "00" << 6 << "1MA" << QString::fromUtf8("Existe más de un tipo de Edad..!!!")
                                << "01MA";
    QTest::newRow("edad M vacia") << "" << "00" << 6 << "" << "" << "";
    QTest::newRow("edad F 5M") << "" << "00" << 7 << "5M" << "" << "005M";
    QTest::newRow("edad F 25X") << "" << "00" << 7 << "25X"
                                << QString::fromUtf8("El tipo de Edad no es correcto Masculino...!!!") << "025X";
    QTest::newRow("edad F 1MA") << "" << "00" << 7 << "1MA" << QString::fromUtf8("Existe más un tipo de Edad..!!!")
                                << "01MA";
    QTest::newRow("edad F 150a sin tope") << "" << "00" << 7 << "150a" << "" << "150A";

    const QString gestacion =
        QString::fromUtf8("El valor para los meses de gestación no es el correcto, verifique...!!!");
    // Gestation and dose differ on empty input: an empty gestation cell passes, while an empty
    // dose is refused with its own message.
    QTest::newRow("gestacion 5") << "" << "00" << 8 << "5" << "" << "5";
    QTest::newRow("gestacion 3") << "" << "00" << 8 << "3" << gestacion << "3";
    QTest::newRow("gestacion vacia") << "" << "00" << 8 << "" << "" << "";
    QTest::newRow("dosis 2") << "" << "00" << 9 << "2" << "" << "2";
    QTest::newRow("dosis 3") << "" << "00" << 9 << "3" << QString::fromUtf8("El valor para la Dosis válido, verifique...!!!")
                             << "3";
    QTest::newRow("dosis vacia") << "" << "00" << 9 << ""
                                 << QString::fromUtf8("Debe ingresar un valor válido para la Dosis aplicada") << "";
    const QString riesgo = QString::fromUtf8("El valor para el código de Población en Riesgo no es válido, verifique...!!!");
    // Checked against maxRiesgo, which the fixture's table sets to 6: 6 passes, 7 is above it and
    // 0 below it. A single space counts as no value and stays in the editor as typed.
    QTest::newRow("riesgo 6") << "" << "00" << 10 << "6" << "" << "6";
    QTest::newRow("riesgo 7") << "" << "00" << 10 << "7" << riesgo << "7";
    QTest::newRow("riesgo 0") << "" << "00" << 10 << "0" << riesgo << "0";
    QTest::newRow("riesgo vacio") << "" << "00" << 10 << " "
                                  << QString::fromUtf8("Debe ingresar un valor para el código de Población en Riesgo") << " ";
    const QString comor = QString::fromUtf8("El valor para el código de Co-Morbilidad no es válido, verifique...!!!");
    // Checked against maxComor, 8 in the fixture: 8 passes, 9 is refused, and empty is refused.
    QTest::newRow("comorbilidad 8") << "" << "00" << 11 << "8" << "" << "8";
    QTest::newRow("comorbilidad 9") << "" << "00" << 11 << "9" << comor << "9";
    QTest::newRow("comorbilidad vacia") << "" << "00" << 11 << ""
                                        << QString::fromUtf8("Debe ingresar un valor para el código de Co-Morbilidad") << "";
}

void tst_eliminacion_reglas::celda() {
    QFETCH(QString, dni2);
    QFETCH(QString, orden2);
    QFETCH(int, columna);
    QFETCH(QString, texto);
    QFETCH(QString, mensaje);
    QFETCH(QString, resultado);
    // Both limits are read from the lookup tables the fixture delivers, so the data rows' 6 and 8
    // follow whatever those tables hold.
    const int maxRiesgo = gConexion.scalar("select max(CCod_GRi) from T_GrpoRi").toInt();
    const int maxComor = gConexion.scalar("select max(CCod_CoMor) from T_CoMorbilidad").toInt();
    const Veredicto v = ConfirmaCelda(gConexion, grillaDePrueba(dni2, orden2), 2, columna, texto, maxRiesgo, maxComor);
    QCOMPARE(v.mensaje, mensaje);
    // A refusal is exactly a non-empty message. Which text is compared then depends on acceptance:
    // the cell value, or the text left in the editor.
    QCOMPARE(v.aceptado, mensaje.isEmpty());
    QCOMPARE(v.aceptado ? v.valor : v.editor, resultado);
}

void tst_eliminacion_reglas::teclasDelEditor_data() {
    QTest::addColumn<int>("columna");
    QTest::addColumn<QString>("teclas");      // characters typed in the editor
    QTest::addColumn<QString>("pasan");       // those let through
    QTest::newRow("dni solo digitos") << 2 << "12a_3" << "123";
    QTest::newRow("edad letras y digitos") << 6 << "25a[M" << "25a[M";
    QTest::newRow("gestacion 4 a 9") << 8 << "0349" << "49";
    QTest::newRow("dosis 1 a 4") << 9 << "01459" << "14";
    QTest::newRow("riesgo digitos") << 10 << "1x9" << "19";
}

// Each character is offered to TeclaCelda on its own and kept only if allowed, so "12a_3" in
// column 2 leaves "123".
void tst_eliminacion_reglas::teclasDelEditor() {
    QFETCH(int, columna);
    QFETCH(QString, teclas);
    QFETCH(QString, pasan);
    QString paso;
    for (QChar c : teclas)
        if (TeclaCelda(columna, c)) paso += c;
    QCOMPARE(paso, pasan);
}

void tst_eliminacion_reglas::lecturas() {
    // First keys on the grid and what they put into the editor.
    QVERIFY(AbreEditor(2, 55) && AbreEditor(2, 96) && !AbreEditor(2, 8));
    QVERIFY(!AbreEditor(6, 48) && AbreEditor(6, 96) && AbreEditor(7, 109) && AbreEditor(6, 8));
    QVERIFY(!AbreEditor(9, 51) && AbreEditor(9, 98));
    QVERIFY(AbreEditor(8, 8) && !AbreEditor(8, 51));
    QVERIFY(!AbreEditor(4, 13) && !AbreEditor(5, 55) && !AbreEditor(1, 55));
    // PoneDigitoCelda gives the text a key code puts into a freshly opened editor.
    QCOMPARE(PoneDigitoCelda(96), QString("0"));
    QCOMPARE(PoneDigitoCelda(55), QString("7"));
    QCOMPARE(PoneDigitoCelda(65), QString("A"));
    QCOMPARE(PoneDigitoCelda(109), QString("M"));
    // Maximum editor length per column: 8 for the DNI, 4 for an age cell, 2 for co-morbidity.
    QCOMPARE(LargoEditor(2), 8);
    QCOMPARE(LargoEditor(6), 4);
    QCOMPARE(LargoEditor(11), 2);
    // Valor skips leading spaces and reads digits up to the first non-digit, so "  12ab" gives 12.
    // Text that starts with a letter gives 0.
    QCOMPARE(Valor("  12ab"), 12);
    QCOMPARE(Valor("a12"), 0);
    // Surrounding spaces are allowed, inner ones are not, and empty text is not a number.
    QVERIFY(EsNumero(" 12 ") && !EsNumero("1 2") && !EsNumero(""));
}

// Q_OBJECT in a .cpp needs the generated .moc included here for the slots to be found.
QTEST_MAIN(tst_eliminacion_reglas)
#include "tst_eliminacion_reglas.moc"
