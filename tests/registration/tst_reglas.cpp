// The rules of a confirmed cell and the row checks of the grid's Enter, on
// the real database: what each column accepts and writes, what it refuses
// and with which message, and what the lookups against Registro find.
#include "core/globales.h"
#include "platform/formats.h"
#include "registration/reglas.h"
#include "support/entorno.h"

#include <QtTest>
#include <memory>

using namespace registro;

namespace {

// Fixed vaccination date used by ContextoBase. Registra dates are written as offsets from it, so
// day gaps such as 27 and 28 are exact.
const QDate kFecha(2010, 5, 10);

// "2=12345678;3=01|2=87654321" -> row 1 and row 2 of a 5-row grid.
Grilla GrillaDe(const QString& filas) {
    // Builds a five-row grid; the parts split on '|' fill g[0], g[1] and so on, so pass at most
    // five. For example, "2=12345678;3=01|2=87654321" sets g[0][2], g[0][3] and g[1][2], while
    // g[1][3] keeps the "00" from the next line.
    Grilla g(5);
    // Every row starts with order "00", so a row given only a DNI still has an order. Writing "3="
    // explicitly sets it back to empty.
    for (FilaGrid& f : g) f[ColOrden] = QStringLiteral("00");
    const QStringList partes = filas.split(QLatin1Char('|'));
    for (int i = 0; i < partes.size(); ++i) {
        for (const QString& celda : partes[i].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Each cell needs an '='. Without one, indexOf gives -1, left(-1) keeps the whole
            // text, toInt reads 0, and the whole text is written into column 0.
            const int igual = int(celda.indexOf(QLatin1Char('=')));
            g[i][celda.left(igual).toInt()] = celda.mid(igual + 1);
        }
    }
    return g;
}

// The limits 6 and 8 are the codes the tables test: risk code 7 and co-morbidity code 9 are
// refused. fechaVac is the date that day gaps to stored doses are measured from.
Contexto ContextoBase() {
    Contexto ctx;
    ctx.maxGrupoRiesgo = 6;
    ctx.maxCoMorbilidad = 8;
    ctx.fechaVac = kFecha;
    return ctx;
}

// A stored row of an earlier formulario.
void Registra(const QString& dni, const QString& orden, int dosis, int edad, const QString& tipo,
              const QString& sexo, const QDate& fecha, qint64 est = 1101, const QString& nro = "000007",
              int mesGes = 0, int riesgo = 6, int comor = 1, const QString& ubi = "010102") {
    // Inserts one Registro row. The 14 placeholders take est, nro, fecha, dni, orden, ubi, dosis,
    // edad, tipo, sexo, mesGes, riesgo, comor and fecha again, so fecha is both the vaccination
    // date and the registration date. The defaults 1101 and "000007" are the establishment and
    // formulario that the expected messages quote.
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, "
                   "CCod_Ubi, NroDosis, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, CSuperDNI, "
                   "FecReg, HoraReg, CUsuCreaDNI, CCod_GpoE) "
                   "VALUES (?, ?, ?, 1, ?, ?, '01', ?, ?, ?, ?, ?, ?, ?, ?, '11111111', '22222222', ?, '09:00:00', "
                   "'33333333', '02')",
                   {est, nro, formats::dbDate(fecha), dni, orden, ubi, dosis, edad, tipo, sexo, mesGes, riesgo, comor,
                    formats::dbDate(fecha)});
}

}  // namespace

// QtTest runs each private slot as a test. Every check runs against gConexion and the Registro
// rows that the test itself inserts.
class tst_reglas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before each test function and each data row, and cleanup after it.
    // Data-driven tests such as dosisContraRegistro insert the same person in every row, so they
    // depend on each new Entorno starting without those rows.
    void init() { m_e = std::make_unique<Entorno>(); }
    void cleanup() { m_e.reset(); }

    // Each _data slot declares the columns and rows that QFETCH reads in the slot of the same
    // name, which then runs once per row.
    void lecturas_data();
    void lecturas();
    void teclas();
    void celda_data();
    void celda();
    void ordenPrellenaSegundaDosis();
    void ordenPrimeraDosisDeAdulto();
    void edadDistintaALaRegistrada();
    void dosisContraRegistro_data();
    void dosisContraRegistro();
    void formularioCargadoSeExcluyePorSuClaveCompleta();
    void enterDeLaGrilla();

private:
    std::unique_ptr<Entorno> m_e;
};

void tst_reglas::lecturas_data() {
    QTest::addColumn<QString>("celda");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("tipo");
    // The age text is trimmed, upper-cased and padded to four characters, keeping the last three
    // digits: "1234A" reads as 234. The type is the last letter, so "6AM" gives 6 and 'M'. An
    // empty cell reads "0000" with type '0'.
    QTest::newRow("5a") << "5a" << "005A" << 5 << "A";
    QTest::newRow("11M") << "11M" << "011M" << 11 << "M";
    QTest::newRow("1234A") << "1234A" << "234A" << 234 << "A";
    QTest::newRow("vacia") << "" << "0000" << 0 << "0";
    QTest::newRow("blancos") << "  25a " << "025A" << 25 << "A";
    QTest::newRow("6AM") << "6AM" << "06AM" << 6 << "M";
}

void tst_reglas::lecturas() {
    QFETCH(QString, celda);
    QFETCH(QString, texto);
    QFETCH(int, numero);
    QFETCH(QString, tipo);
    // LeeEdad and TextoEdad must produce the same four-character text for every row.
    const Edad e = LeeEdad(celda);
    QCOMPARE(e.texto, texto);
    QCOMPARE(TextoEdad(celda), texto);
    QCOMPARE(e.numero, numero);
    QCOMPARE(QString(e.tipo), tipo);
    // Formulario numbers are trimmed and left-padded with zeros to six digits. Longer input keeps
    // its last six digits: " 1234567 " becomes "234567".
    QCOMPARE(FormateaNroFormulario("25"), QStringLiteral("000025"));
    QCOMPARE(FormateaNroFormulario(" 1234567 "), QStringLiteral("234567"));
    FilaGrid f;
    f[ColDni] = "12345678";
    f[ColOrden] = " 01 ";
    // The person key is the DNI followed by the trimmed order.
    QCOMPARE(ClavePersona(f), QStringLiteral("1234567801"));
}

// Keystroke filters per column. DNI takes digits, while order, risk and co-morbidity refuse
// letters. The month of pregnancy refuses '3' but takes '9', and the dose takes '4' but refuses
// '5'. Both age columns take a, A, m, M and digits, and the district column takes any key.
void tst_reglas::teclas() {
    QVERIFY(!TeclaCelda(ColDni, 'b'));
    QVERIFY(TeclaCelda(ColDni, '7'));
    QVERIFY(!TeclaCelda(ColOrden, 'b'));
    QVERIFY(!TeclaCelda(ColRiesgo, 'b'));
    QVERIFY(!TeclaCelda(ColCoMor, 'x'));
    QVERIFY(!TeclaCelda(ColMesGes, '3'));
    QVERIFY(TeclaCelda(ColMesGes, '9'));
    QVERIFY(!TeclaCelda(ColDosis, '5'));
    QVERIFY(TeclaCelda(ColDosis, '4'));
    for (QChar c : {QChar('a'), QChar('A'), QChar('m'), QChar('M'), QChar('0')}) {
        QVERIFY(TeclaCelda(ColEdadM, c));
        QVERIFY(TeclaCelda(ColEdadF, c));
    }
    QVERIFY(!TeclaCelda(ColEdadF, 'b'));
    QVERIFY(TeclaCelda(ColDistrito, 'z'));
}

// One table for every column: the row's other cells, what is typed, and the
// outcome: the cell's text when accepted, or the message, the icon, whether
// it is the cell message, and what the editor holds.
void tst_reglas::celda_data() {
    // ConfirmaCelda numbers rows from 1, as GrillaDe's comment does. Row 1 is the first '|' part,
    // g[0], the row being edited; later parts are the other rows it is compared with. Column
    // numbers are the grid's: 2 DNI, 3 order, 6 and 7 the male and female ages, 8 month, 9 dose,
    // 10 risk, 11 co-morbidity.
    QTest::addColumn<QString>("filas");
    QTest::addColumn<int>("columna");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("aceptado");
    QTest::addColumn<QString>("esperado");     // valor, or message
    QTest::addColumn<QString>("editor");       // after a refusal
    QTest::addColumn<bool>("critico");

    // The same duplicate message is used for the DNI and the order columns. After a duplicate, the
    // editor holds what the cell had before, not the typed text.
    const QString dup = "Este DNI y el Orden (Hijo) ya fueron ingresados en este formulario, verifique...!!!";
    // Document.
    QTest::newRow("dni 8") << "" << 2 << " 12345678 " << true << "12345678" << "" << false;
    // A 7-digit DNI is refused and the editor keeps the typed text. An 8-digit DNI is trimmed, and
    // all zeros or an empty DNI are accepted.
    QTest::newRow("dni 7") << "" << 2 << "1234567" << false << "La longitud del DNI debe ser 8,verifique...!!!"
                           << "1234567" << false;
    QTest::newRow("dni ceros") << "" << 2 << "00000000" << true << "00000000" << "" << false;
    QTest::newRow("dni vacio") << "" << 2 << "" << true << "" << "" << false;
    // Both rows carry order 01, so typing the DNI of row 2 into row 1 is a duplicate.
    QTest::newRow("dni duplicado con orden") << "3=01|2=12345678;3=01" << 2 << "12345678" << false << dup << ""
                                             << false;
    // With order 00 on both rows the same DNI passes the cell check. RevisaPersonaEnGrilla in
    // enterDeLaGrilla refuses the same pair on Enter.
    QTest::newRow("dni repetido con orden 00") << "|2=12345678" << 2 << "12345678" << true << "12345678" << ""
                                               << false;
    // Child order.
    QTest::newRow("orden 1") << "2=12345678" << 3 << "1" << true << "01" << "" << false;
    // Without a DNI in the row, the order is refused, and the editor already shows the padded
    // "01".
    QTest::newRow("orden sin dni") << "" << 3 << "1" << false << "Falta ingresar el DNI, verifique...!!!" << "01"
                                   << false;
    // Row 2 already holds this DNI with order 01, so typing 1 in row 1 is refused. The editor
    // returns to the "00" the row had.
    QTest::newRow("orden duplicado") << "2=12345678|2=12345678;3=01" << 3 << "1" << false << dup << "00" << false;
    QTest::newRow("orden 0") << "2=12345678" << 3 << "0" << true << "0" << "" << false;
    // Ages.
    QTest::newRow("5a") << "" << 6 << "5a" << true << "005A" << "" << false;
    QTest::newRow("a") << "" << 6 << "a" << false << "Falta ingresar la Edad...!!!" << "000A" << false;
    QTest::newRow("5") << "" << 6 << "5" << false << "Falta ingresar el tipo de Edad...!!!" << "0005" << false;
    QTest::newRow("12m") << "" << 6 << "12m" << false
                         << "El número de meses a excedido, verificar y todo caso registralo como años...!!!"
                         << "012M" << false;
    QTest::newRow("5m") << "" << 7 << "5m" << false << "El número de meses es menor a lo permitido, verificar...!!!"
                        << "005M" << false;
    QTest::newRow("6m") << "" << 6 << "6m" << true << "006M" << "" << false;
    QTest::newRow("11m") << "" << 7 << "11m" << true << "011M" << "" << false;
    // The male and female columns word the two-type message differently ("más de un" against "más
    // un"), and the comparison is exact.
    QTest::newRow("6AM M") << "" << 6 << "6AM" << false << "Existe más de un tipo de Edad..!!!" << "06AM" << false;
    QTest::newRow("6AM F") << "" << 7 << "6AM" << false << "Existe más un tipo de Edad..!!!" << "06AM" << false;
    // "5AM" reads as 5 months, so the month minimum is reported before the two-type check. "6AM"
    // passes the minimum and is then refused for its two letters.
    QTest::newRow("5AM") << "" << 6 << "5AM" << false << "El número de meses es menor a lo permitido, verificar...!!!"
                         << "05AM" << false;
    QTest::newRow("tipo M") << "" << 6 << "25x" << false << "El tipo de Edad no es correcto para el Masculino...!!!"
                            << "025X" << false;
    QTest::newRow("tipo F") << "" << 7 << "25x" << false << "El tipo de Edad no es correcto para el Femenino...!!!"
                            << "025X" << false;
    // Row 1 already has a male age, so a female age in the same row is refused.
    QTest::newRow("dos edades") << "6=025A" << 7 << "25a" << false
                                << "No debe existir más de una Edad (Masculino y Femenino)..!!!" << "025A" << false;
    // With an order set, the age must be under 18 years. This is the only age refusal with the
    // Critical icon, and it is not shown as the cell message.
    QTest::newRow("hijo 17") << "3=01" << 6 << "17a" << true << "017A" << "" << false;
    QTest::newRow("hijo 18") << "3=01" << 7 << "18a" << false
                             << "Si registra el orden de Hijos,el valor de la columna Edad debe ser menor a 18 años, "
                                "Verifique...!!!"
                             << "018A" << true;
    QTest::newRow("edad borrada") << "" << 6 << "" << true << "" << "" << false;
    // Month of pregnancy.
    const QString gestante =
        "Se debe ingresar una edad válida en años que está entre 9 y 55 años para una Gestante, verifique...!!!";
    // Month 3 is refused here as well as by the keystroke filter.
    QTest::newRow("mes 3") << "7=025A" << 8 << "3" << false
                           << "El valor para los meses de gestación no es el correcto, verifique...!!!" << "3"
                           << false;
    QTest::newRow("mes con masculino") << "6=025A" << 8 << "5" << false
                                       << "No es posible registrar mes de Gestación, cuando se ha registrado la edad "
                                          "en el sexo Masculino, verifique...!!!"
                                       << "5" << false;
    QTest::newRow("mes sin edad") << "" << 8 << "5" << false
                                  << "No es posible registrar mes de Gestación,cuando no se ha registrado la edad en "
                                     "el sexo Femenino, verifique...!!!"
                                  << "5" << false;
    // A month of pregnancy needs a female age in years from 9 to 55. 8A, 56A and 7M are refused,
    // while 9A and 55A are accepted. Clearing the month is accepted even next to a male age.
    QTest::newRow("mes 8 años") << "7=008A" << 8 << "5" << false << gestante << "5" << false;
    QTest::newRow("mes 56 años") << "7=056A" << 8 << "5" << false << gestante << "5" << false;
    QTest::newRow("mes 7 meses") << "7=007M" << 8 << "5" << false << gestante << "5" << false;
    QTest::newRow("mes 9 años") << "7=009A" << 8 << "5" << true << "5" << "" << false;
    QTest::newRow("mes 55 años") << "7=055A" << 8 << "9" << true << "9" << "" << false;
    QTest::newRow("mes borrado") << "6=025A" << 8 << "" << true << "" << "" << false;
    // Dose.
    QTest::newRow("dosis vacia") << "" << 9 << " " << false << "Debe registrar un valor válido para la Dosis aplicada"
                                 << " " << false;
    QTest::newRow("dosis 3") << "" << 9 << "3" << false
                             << "Debe registrar un valor válido para la Dosis aplicada, verifique...!!!" << "3" << false;
    // A second dose is refused from 10 years in either sex column. 9 years and any age in months
    // (11M) are accepted.
    QTest::newRow("dosis 2 a 10 años") << "6=010A" << 9 << "2" << false
                                       << "No es posible registrar segunda dosis en mayores de 9 años de edad, "
                                          "Verifique...!!!"
                                       << "2" << false;
    QTest::newRow("dosis 2 a 10 años F") << "7=010A" << 9 << "2" << false
                                         << "No es posible registrar segunda dosis en mayores de 9 años de edad, "
                                            "Verifique...!!!"
                                         << "2" << false;
    QTest::newRow("dosis 2 a 9 años") << "6=009A" << 9 << "2" << true << "2" << "" << false;
    QTest::newRow("dosis 2 a 11 meses") << "7=011M" << 9 << "2" << true << "2" << "" << false;
    QTest::newRow("dosis 1") << "6=045A" << 9 << "1" << true << "1" << "" << false;
    // Risk population.
    const QString menores =
        "Código de Poblacion de Riesgo: (1) ó (5) no aplicable para menores de edad, Verifique...!!!";
    QTest::newRow("riesgo vacio") << "" << 10 << "" << false
                                  << "Debe ingresar un valor para el código de Población en Riesgo" << "" << false;
    QTest::newRow("riesgo 0") << "" << 10 << "0" << false
                              << "El valor para el código de Población en Riesgo no es válido, verifique...!!!" << "0"
                              << false;
    QTest::newRow("riesgo 7") << "" << 10 << "7" << false
                              << "El valor para el código de Población en Riesgo no es válido, verifique...!!!" << "7"
                              << false;
    // Risk 2 needs a female age and a month in the row. Without the month it is refused with the
    // Critical icon.
    QTest::newRow("riesgo 2 sin mes") << "7=025A" << 10 << "2" << false
                                      << " Una persona de riesgo Gestante, debe tener asignado la edad en el sexo "
                                         "Femenino y mes de gestación, verifique...!!!"
                                      << "2" << true;
    QTest::newRow("riesgo 2 gestante") << "7=025A;8=5" << 10 << "2" << true << "2" << "" << false;
    // Codes 1 and 5 are refused at 16 years and at any age in months, but accepted at 17 years and
    // with no age at all.
    QTest::newRow("riesgo 1 a 16") << "6=016A" << 10 << "1" << false << menores << "1" << false;
    QTest::newRow("riesgo 5 en meses") << "7=008M" << 10 << "5" << false << menores << "5" << false;
    QTest::newRow("riesgo 1 a 17") << "6=017A" << 10 << "1" << true << "1" << "" << false;
    QTest::newRow("riesgo 1 sin edad") << "" << 10 << "1" << true << "1" << "" << false;
    // Co-morbidity.
    QTest::newRow("comor vacia") << "" << 11 << "" << false << "Debe ingresar un valor para el código de Co-Morbilidad"
                                 << "" << false;
    QTest::newRow("comor 0") << "" << 11 << "0" << false
                             << "El valor para el código de Co-Morbilidad no es válido, verifique...!!!" << "0" << false;
    QTest::newRow("comor 9") << "" << 11 << "9" << false
                             << "El valor para el código de Co-Morbilidad no es válido, verifique...!!!" << "9" << false;
    QTest::newRow("comor 1 con riesgo 3") << "10=3" << 11 << "1" << false
                                          << "Una persona Con Co-Morbilidad, debe tener asignado un código de "
                                             "Co-Morbilidad diferente de (1), verifique...!!!"
                                          << "1" << false;
    QTest::newRow("comor 2 con riesgo 3") << "10=3" << 11 << "2" << true << "2" << "" << false;
    QTest::newRow("comor 1 con riesgo 6") << "10=6" << 11 << "1" << true << "1" << "" << false;
}

void tst_reglas::celda() {
    QFETCH(QString, filas);
    QFETCH(int, columna);
    QFETCH(QString, texto);
    QFETCH(bool, aceptado);
    QFETCH(QString, esperado);
    QFETCH(QString, editor);
    QFETCH(bool, critico);
    // Row 1 is the first part of filas; see celda_data. When the cell is accepted only the value
    // is checked; a refusal checks the message, the editor, the icon and mensajeCelda.
    const Veredicto v = ConfirmaCelda(gConexion, GrillaDe(filas), 1, columna, texto, ContextoBase());
    QCOMPARE(v.aceptado, aceptado);
    if (aceptado) {
        QCOMPARE(v.valor, esperado);
        return;
    }
    QCOMPARE(v.mensaje, esperado);
    QCOMPARE(v.editor, editor);
    QCOMPARE(v.icono, critico ? NoticeIcon::Critical : NoticeIcon::Information);
    // Every refusal of this table that is not critical is the cell message.
    QCOMPARE(v.mensajeCelda, !critico);
}

// The stored first dose belongs to a female child of 3 years at order 01. Confirming order 1 on a
// row holding only the DNI returns a prefilled row built from that record.
void tst_reglas::ordenPrellenaSegundaDosis() {
    // A child of 3 years vaccinated 30 days before, as the holder's child 01.
    Registra("12345678", "01", 1, 3, "A", "F", kFecha.addDays(-30), 1101, "000007", 0, 4, 2, "010102");
    Veredicto v = ConfirmaCelda(gConexion, GrillaDe("2=12345678"), 1, ColOrden, "1", ContextoBase());
    QVERIFY(v.aceptado);
    QCOMPARE(v.valor, QStringLiteral("01"));
    QVERIFY(v.prefill);
    const FilaGrid& f = *v.prefill;
    QCOMPARE(f[ColUbigeo], QStringLiteral("010102"));
    // The district text is the name the lookup found for ubigeo 010102.
    QCOMPARE(f[ColDistrito], QStringLiteral("SAN ISIDRO DEL VALLE - VALLEVERDE - VALLEVERDE"));
    QCOMPARE(f[ColEdadF], QStringLiteral("003A"));
    QCOMPARE(f[ColEdadM], QString());
    QCOMPARE(f[ColMesGes], QString());
    // The prefill puts the age in the column of the stored sex, leaves the other age and the month
    // empty, proposes dose 2, and copies risk and co-morbidity.
    QCOMPARE(f[ColDosis], QStringLiteral("2"));
    QCOMPARE(f[ColRiesgo], QStringLiteral("4"));
    QCOMPARE(f[ColCoMor], QStringLiteral("2"));

    // 28 days is enough, 27 is not.
    gConexion.exec("UPDATE Registro SET DFechaVac = ?", {formats::dbDate(kFecha.addDays(-28))});
    QVERIFY(ConfirmaCelda(gConexion, GrillaDe("2=12345678"), 1, ColOrden, "1", ContextoBase()).prefill);
    gConexion.exec("UPDATE Registro SET DFechaVac = ?", {formats::dbDate(kFecha.addDays(-27))});
    QVERIFY(!ConfirmaCelda(gConexion, GrillaDe("2=12345678"), 1, ColOrden, "1", ContextoBase()).prefill);

    // A person who already has a second dose is not prefilled.
    gConexion.exec("UPDATE Registro SET DFechaVac = ?", {formats::dbDate(kFecha.addDays(-60))});
    Registra("12345678", "01", 2, 3, "A", "F", kFecha.addDays(-30));
    QVERIFY(!ConfirmaCelda(gConexion, GrillaDe("2=12345678"), 1, ColOrden, "1", ContextoBase()).prefill);
}

void tst_reglas::ordenPrimeraDosisDeAdulto() {
    // An adult of 25 years at order 00 with a first dose 3 days before kFecha.
    Registra("12345678", "00", 1, 25, "A", "M", kFecha.addDays(-3));
    const QString msg = "Este DNI y el Orden (Hijo) ya fueron ingresados anteriormente en el formulario:000007 del "
                        "Establecimiento (1101) REGIONAL DE VALLEVERDE, verifique...!!!";
    // Retyping order 00 is refused with the stored formulario and the establishment name. Unlike
    // the duplicate within the grid, this is not the cell message.
    Veredicto v = ConfirmaCelda(gConexion, GrillaDe("2=12345678"), 1, ColOrden, "00", ContextoBase());
    QVERIFY(!v.aceptado);
    QCOMPARE(v.mensaje, msg);
    QVERIFY(!v.mensajeCelda);
    QCOMPARE(v.editor, QStringLiteral("00"));
    // A loaded row is not held against its own registration...
    v = ConfirmaCelda(gConexion, GrillaDe("2=12345678;3=00;12=1"), 1, ColOrden, "00", ContextoBase());
    QVERIFY(v.aceptado);
    QVERIFY(!v.vaciaMarca);
    // ...until its order changes: the marker goes and the lookup runs.
    Registra("12345678", "01", 1, 30, "A", "F", kFecha.addDays(-3), 1102, "000008");
    v = ConfirmaCelda(gConexion, GrillaDe("2=12345678;3=00;12=1"), 1, ColOrden, "1", ContextoBase());
    QVERIFY(!v.aceptado);
    QVERIFY(v.vaciaMarca);
    QVERIFY(v.mensaje.contains("formulario:000008 del Establecimiento (1102) VALLEVERDE CENTRO"));
    // A document changed on a loaded row empties the marker.
    v = ConfirmaCelda(gConexion, GrillaDe("2=12345678;12=1"), 1, ColDni, "87654321", ContextoBase());
    QVERIFY(v.aceptado && v.vaciaMarca);
    v = ConfirmaCelda(gConexion, GrillaDe("2=12345678;12=1"), 1, ColDni, "12345678", ContextoBase());
    QVERIFY(v.aceptado && !v.vaciaMarca);
}

void tst_reglas::edadDistintaALaRegistrada() {
    // The stored age is 3 years in the male column, 40 days before.
    Registra("12345678", "00", 1, 3, "A", "M", kFecha.addDays(-40));
    // Any other age is refused; the editor shows the typed age formatted as "004A".
    Veredicto v = ConfirmaCelda(gConexion, GrillaDe("2=12345678"), 1, ColEdadM, "4a", ContextoBase());
    QVERIFY(!v.aceptado);
    QCOMPARE(v.mensaje, QStringLiteral("Para este DNI y el Orden (Hijo), la edad correspondiente es la que fue "
                                       "ingresada anteriormente en el formulario:000007 del Establecimiento (1101) "
                                       "REGIONAL DE VALLEVERDE, verifique...!!!"));
    QCOMPARE(v.editor, QStringLiteral("004A"));
    QVERIFY(ConfirmaCelda(gConexion, GrillaDe("2=12345678"), 1, ColEdadM, "3a", ContextoBase()).aceptado);
    // Every earlier formulario counts, the one being modified too.
    Contexto ctx = ContextoBase();
    // ctx.cargado is set to the exact key of the stored formulario and the age is still refused.
    // This differs from the dose and order checks in formularioCargadoSeExcluyePorSuClaveCompleta.
    ctx.cargado = ClaveFormulario{1101, "000007", kFecha.addDays(-40)};
    QVERIFY(!ConfirmaCelda(gConexion, GrillaDe("2=12345678"), 1, ColEdadM, "4a", ctx).aceptado);
}

void tst_reglas::dosisContraRegistro_data() {
    // diasAntes is how many days before kFecha the stored first dose lies, so -2 puts it after
    // kFecha. An empty message means the dose is accepted.
    QTest::addColumn<int>("diasAntes");
    QTest::addColumn<QString>("dosis");
    QTest::addColumn<QString>("mensaje");
    const QString mismo = "Este DNI y el Orden (Hijo) ya fueron ingresados anteriormente en el formulario:000007 del "
                          "Establecimiento (1101) REGIONAL DE VALLEVERDE, verifique...!!!";
    // The early-dose message ends in a space and has no "verifique...!!!".
    const QString pronto = "La diferencia entre la primera y segunda dosis mínimo debe ser de 28 días ,verifique en el "
                           "formulario:000007 del Establecimiento (1101) REGIONAL DE VALLEVERDE ";
    QTest::newRow("misma dosis") << 40 << "1" << mismo;
    // Dose 2 needs at least 28 days after the stored dose 1: 27 days, or a first dose dated after
    // kFecha, is refused. Repeating dose 1 is refused with the already-registered message.
    QTest::newRow("27 dias") << 27 << "2" << pronto;
    QTest::newRow("primera despues") << -2 << "2" << pronto;
    QTest::newRow("28 dias") << 28 << "2" << "";
}

void tst_reglas::dosisContraRegistro() {
    QFETCH(int, diasAntes);
    QFETCH(QString, dosis);
    QFETCH(QString, mensaje);
    Registra("12345678", "01", 1, 3, "A", "F", kFecha.addDays(-diasAntes));
    // A single part, so all cells are in row 1, the row both checks look at.
    const Grilla g = GrillaDe("2=12345678;3=01;7=003A;9=" + dosis);
    // The cell check and the Enter check must agree on acceptance and message. Neither refusal is
    // the cell message.
    const Veredicto celda = ConfirmaCelda(gConexion, g, 1, ColDosis, dosis, ContextoBase());
    const Veredicto enter = RevisaDosis(gConexion, g, 1, ContextoBase());
    QCOMPARE(celda.aceptado, mensaje.isEmpty());
    QCOMPARE(enter.aceptado, mensaje.isEmpty());
    QCOMPARE(celda.mensaje, mensaje);
    QCOMPARE(enter.mensaje, mensaje);
    QVERIFY(!celda.mensajeCelda);
    // A loaded row runs no lookup.
    const Grilla cargada = GrillaDe("2=12345678;3=01;7=003A;12=1;9=" + dosis);
    QVERIFY(ConfirmaCelda(gConexion, cargada, 1, ColDosis, dosis, ContextoBase()).aceptado);
    QVERIFY(RevisaDosis(gConexion, cargada, 1, ContextoBase()).aceptado);
}

void tst_reglas::formularioCargadoSeExcluyePorSuClaveCompleta() {
    // An adult first dose stored at kFecha in establishment 1101, formulario 000007.
    Registra("12345678", "00", 1, 25, "A", "M", kFecha, 1101, "000007");
    const Grilla g = GrillaDe("2=12345678;6=025A;9=1");
    Contexto ctx = ContextoBase();
    // The formulario being modified is not held against itself...
    ctx.cargado = ClaveFormulario{1101, "7", kFecha};
    QVERIFY(ConfirmaCelda(gConexion, g, 1, ColDosis, "1", ctx).aceptado);
    QVERIFY(ConfirmaCelda(gConexion, g, 1, ColOrden, "00", ctx).aceptado);
    QVERIFY(RevisaPersonaEnGrilla(gConexion, g, 1, ctx).aceptado);
    QVERIFY(RevisaDosis(gConexion, g, 1, ctx).aceptado);
    // ...but a formulario of the same number at another date, or of another
    // establishment, is.
    for (const ClaveFormulario& otra : {ClaveFormulario{1101, "000007", kFecha.addDays(-1)},
                                        ClaveFormulario{1102, "000007", kFecha}}) {
        ctx.cargado = otra;
        QVERIFY(!ConfirmaCelda(gConexion, g, 1, ColDosis, "1", ctx).aceptado);
        QVERIFY(!ConfirmaCelda(gConexion, g, 1, ColOrden, "00", ctx).aceptado);
        QVERIFY(!RevisaPersonaEnGrilla(gConexion, g, 1, ctx).aceptado);
        QVERIFY(!RevisaDosis(gConexion, g, 1, ctx).aceptado);
    }
}

void tst_reglas::enterDeLaGrilla() {
    // The same person twice in the grid (an empty order reads "00").
    Veredicto v = RevisaPersonaEnGrilla(gConexion, GrillaDe("2=12345678;3=00|2=12345678;3="), 1, ContextoBase());
    QVERIFY(!v.aceptado);
    QCOMPARE(v.mensaje, QStringLiteral("Este DNI y el Orden (Hijo) ya fueron ingresados,verifique...!!!"));
    // The prefill of a child's second dose, with order 00.
    Registra("12345678", "00", 1, 8, "M", "M", kFecha.addDays(-30), 1101, "000007", 0, 6, 1, "020101");
    // Unlike the adult in ordenPrimeraDosisDeAdulto, a stored age in months with order 00 is
    // prefilled for dose 2 instead of refused.
    v = RevisaPersonaEnGrilla(gConexion, GrillaDe("2=12345678;3=00"), 1, ContextoBase());
    QVERIFY(v.aceptado);
    QVERIFY(v.prefill);
    QCOMPARE((*v.prefill)[ColEdadM], QStringLiteral("008M"));
    QCOMPARE((*v.prefill)[ColDistrito], QStringLiteral("SIERRAZUL - SIERRAZUL - SIERRAZUL"));
    QCOMPARE((*v.prefill)[ColDosis], QStringLiteral("2"));
    // A first dose as an adult; the prefill of the row found before stands.
    Registra("87654321", "00", 1, 40, "A", "F", kFecha.addDays(-30), 2401, "000003");
    v = RevisaPersonaEnGrilla(gConexion, GrillaDe("2=87654321;3=00"), 1, ContextoBase());
    QVERIFY(!v.aceptado);
    QCOMPARE(v.mensaje, QStringLiteral("Este DNI y el Orden (Hijo) ya fueron ingresados anteriormente en el "
                                       "formulario:000003 del Establecimiento (2401) REGIONAL DE SIERRAZUL, "
                                       "verifique...!!!"));
    // The loaded-row marker makes the Enter check accept the same person.
    QVERIFY(RevisaPersonaEnGrilla(gConexion, GrillaDe("2=87654321;3=00;12=1"), 1, ContextoBase()).aceptado);
}

// QTEST_MAIN supplies main() for this test class. The moc include follows because a Q_OBJECT class
// is defined in this .cpp file.
QTEST_MAIN(tst_reglas)
#include "tst_reglas.moc"
