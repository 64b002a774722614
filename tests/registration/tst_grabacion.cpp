// The checks of a whole formulario before it is saved, and its write into
// Registro: numbering from the counter, a modified formulario replaced whole
// with its creation stamps, and a failure part-way that leaves the database
// exactly as it was.
#include "core/globales.h"
#include "core/modulo.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "registration/formulario_guardado.h"
#include "registration/grabacion.h"
#include "registration/reglas.h"
#include "registration/sentencias.h"
#include "registration/valores_grilla.h"
#include "support/entorno.h"

#include <QtTest>
#include <memory>

using namespace registro;

namespace {

// kFecha serves both as the formulario's vaccination date and as "today" passed to
// RevisaFormulario, so 2010-05-11 counts as a future date.
const QDate kFecha(2010, 5, 10);
// Start of the campaign period, the lower bound for the vaccination date: 2010-03-31 is refused,
// 2010-04-01 onward passes.
const QDate kInicio(2010, 4, 1);

// "1:2=12345678;1:6=025A" -> cells of a 6-row grid, by row and column.
void Pon(Grilla& g, const QString& celdas) {
    // Empty parts are skipped, so a trailing ';' is harmless, and an empty value after '=' clears
    // the cell.
    for (const QString& c : celdas.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int dos = int(c.indexOf(QLatin1Char(':')));
        const int igual = int(c.indexOf(QLatin1Char('=')));
        // The row is one-based and turned into an index, while the column is used as given:
        // "2:7=025X" writes g[1][7].
        g[c.left(dos).toInt() - 1][c.mid(dos + 1, igual - dos - 1).toInt()] = c.mid(igual + 1);
    }
}

FilaGrid Persona(const QString& dni, const QString& orden, const QString& ubi, const QString& edadM,
                 const QString& edadF, const QString& mes, const QString& dosis, const QString& riesgo,
                 const QString& comor) {
    FilaGrid f;
    f[ColDni] = dni;
    f[ColOrden] = orden;
    f[ColUbigeo] = ubi;
    // The district name follows from the ubigeo, so a filled ubigeo always brings a filled
    // district cell; "sin nombre de distrito" clears that cell alone.
    f[ColDistrito] = ubi.isEmpty() ? QString() : QStringLiteral("DISTRITO ") + ubi;
    f[ColEdadM] = edadM;
    f[ColEdadF] = edadF;
    f[ColMesGes] = mes;
    f[ColDosis] = dosis;
    f[ColRiesgo] = riesgo;
    f[ColCoMor] = comor;
    return f;
}

// A valid formulario of three persons in rows 1, 2 and 4 (row 3 empty).
Grilla GrillaValida() {
    Grilla g(6);
    // Every order cell starts as "00", so the empty rows 3, 5 and 6 still carry an order; "grilla
    // vacia" shows that a grid with only orders counts as empty.
    for (FilaGrid& f : g) f[ColOrden] = QStringLiteral("00");
    // Row 1 is a male of 45 years. Row 2 is a pregnant woman of 25 in her fifth month with riesgo
    // 2. Row 4 is a girl of 7 months with row 2's DNI and order "01", riesgo 3 and co-morbidity 2.
    g[0] = Persona("12345678", "00", "010102", "045A", "", "", "1", "6", "1");
    g[1] = Persona("23456789", "00", "020101", "", "025A", "5", "1", "2", "1");
    g[3] = Persona("23456789", "01", "010101", "", "007M", "", "1", "3", "2");
    return g;
}

Cabecera CabeceraValida() {
    Cabecera c;
    c.codEst = "1101";
    c.nomEst = "REGIONAL DE VALLEVERDE";
    c.fechaVac = kFecha;
    c.codIns = "01";
    c.vacunadorDni = "11111111";
    c.supervisorDni = "22222222";
    return c;
}

Contexto ContextoBase(std::optional<ClaveFormulario> cargado = std::nullopt) {
    // The limits 6 and 8 match the fixture's tables. cargado names the formulario under
    // modification, whose own stored rows are passed over for marked rows.
    Contexto ctx;
    ctx.maxGrupoRiesgo = 6;
    ctx.maxCoMorbilidad = 8;
    ctx.fechaVac = kFecha;
    ctx.cargado = cargado;
    return ctx;
}

void Registra(const QString& dni, const QString& orden, int dosis, qint64 est, const QString& nro, const QDate& fecha,
              const QString& creador = "33333333", int edad = 45, const QString& tipo = "A") {
    // One stored row, created 2010-04-20 by creador. The age and its type are parameters so a
    // stored row can hold an age other than the grid's.
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, "
                   "CCod_Ubi, NroDosis, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, CSuperDNI, "
                   "FecReg, HoraReg, CUsuCreaDNI, CCod_GpoE) VALUES (?, ?, ?, 1, ?, ?, '01', '010101', ?, ?, ?, "
                   "'M', 0, 6, 1, '11111111', '22222222', '2010-04-20', '08:00:00', ?, '07')",
                   {est, nro, formats::dbDate(fecha), dni, orden, dosis, edad, tipo, creador});
}

// Everything a write may touch, as text, to tell "exactly as it was".
QString Foto() {
    // Null values print as "<null>", so a null column and an empty string differ. Rows are read in
    // rowid order, so equal dumps mean both tables are exactly as they were.
    QStringList out;
    for (const QString& tabla : {QStringLiteral("Registro"), QStringLiteral("T_Sistema")}) {
        for (const Row& r : gConexion.query("SELECT * FROM " + tabla + " ORDER BY rowid")) {
            QStringList v;
            for (const QVariant& x : r.values()) v << (x.isValid() ? x.toString() : QStringLiteral("<null>"));
            out << tabla + ": " + v.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n'));
}

// The formulario counter: it starts at 0 and a new write takes the next value, so the first number
// is 000001.
qint64 Contador() { return gConexion.scalar("SELECT NNro_Formulario FROM T_Sistema").toLongLong(); }

}  // namespace

class tst_grabacion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_e.reset(); }

    void formularioValidoPasa();
    void revisaFormulario_data();
    void revisaFormulario();
    void dosisEnOtroFormulario();
    void sinGrupoDeEdad();
    void codigoFueraDeSuTabla_data();
    void codigoFueraDeSuTabla();
    void preguntaYReferencias();

    void nuevoNumeradoDesdeElContador();
    void puntoDeNivelDisa();
    void modificadoSeReemplazaEntero();
    void fallaAMitadNoDejaRastro_data();
    void fallaAMitadNoDejaRastro();
    void fallaAlModificarConservaElFormulario();
    void registrosDelDia();
    void leeLoGrabado();
    void sentenciasGuardadasDeUnaGrabacionALaOtra();

private:
    // Rebuilt by init and reset by cleanup, so stored rows and the counter start over for every
    // function and every data row.
    std::unique_ptr<Entorno> m_e;
};

void tst_grabacion::init() {
    m_e = std::make_unique<Entorno>();
    // The point values written here appear in each written row's CTipo_Punto, CCod_DisaPunto,
    // CCod_REDPunto, CCod_MREDPunto and CCod_EstPunto.
    m_e->configuraPunto(4, 11, "01", "01", 1101);
    // ANA's document 44444444 becomes CUsuCreaDNI on new writes and CUsuModDNI on modifications.
    m_e->ingresaUsuario("ANA", "44444444");
}

void tst_grabacion::formularioValidoPasa() {
    // An empty optional means the formulario passes every check.
    QVERIFY(!RevisaFormulario(gConexion, CabeceraValida(), GrillaValida(), ContextoBase(), kInicio, kFecha));
    // No active campaign period: no lower bound.
    Cabecera c = CabeceraValida();
    // With no campaign start given, the 2009 date, well before kInicio, passes.
    c.fechaVac = QDate(2009, 1, 1);
    QVERIFY(!RevisaFormulario(gConexion, c, GrillaValida(), ContextoBase(), std::nullopt, kFecha));
}

// Each check of the save, from a valid formulario changed in one place. An
// empty mensaje: the formulario passes.
void tst_grabacion::revisaFormulario_data() {
    // ins=..;fecha=yyyy-MM-dd; cargado=est/nro/yyyy-MM-dd: the formulario being
    // modified; registra=dni/orden/dosis/est/nro/days before the date/age: a
    // stored row (more than one may be given)
    QTest::addColumn<QString>("cabecera");
    // foco is a Rechazo value naming the field to focus, fila and columna the cell (both 0 for a
    // header check), and icono a QMessageBox icon.
    QTest::addColumn<QString>("celdas");     // fila:col=valor;...
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<int>("foco");
    QTest::addColumn<int>("fila");
    QTest::addColumn<int>("columna");
    QTest::addColumn<int>("icono");

    const int C = Rechazo::Celda, crit = QMessageBox::Critical, info = QMessageBox::Information;
    const QString vacios = " No se puede Guardar por que existe datos vacíos, verifique...!!!";
    // Both an empty institution code and "00" are refused, with focus on the institution and no
    // cell.
    QTest::newRow("sin institucion") << "ins=" << "" << " Debe seleccionar el tipo de institución, verifique...!!!"
                                     << int(Rechazo::Institucion) << 0 << 0 << crit;
    QTest::newRow("institucion 00") << "ins=00" << "" << " Debe seleccionar el tipo de institución, verifique...!!!"
                                    << int(Rechazo::Institucion) << 0 << 0 << crit;
    QTest::newRow("fecha futura") << "fecha=2010-05-11" << ""
                                  << "La fecha de ingreso no puede ser mayor a la fecha actual... verifique, Gracias !!!"
                                  << int(Rechazo::Fecha) << 0 << 0 << info;
    QTest::newRow("antes de la jornada")
        << "fecha=2010-03-31" << ""
        << "La fecha no corresponde a la fecha de inicio de la Vacunación KELTO... verifique, Gracias !!!"
        << int(Rechazo::Fecha) << 0 << 0 << info;
    // Row 5 repeats row 1's DNI with order "00". The refusal points at row 1's DNI cell, the
    // earlier of the pair.
    QTest::newRow("persona repetida") << "" << "5:2=12345678;5:3=00;5:9=2"
                                      << "No se puede Guardar por que existen DNI más Orden (Hijo) duplicados en este "
                                         "formulario actual, verifique...!!!"
                                      << C << 1 << 2 << crit;
    // A DNI alone in the empty row 3 is refused at column 4, the first required cell left empty.
    QTest::newRow("solo documento") << "" << "3:2=87654321" << vacios << C << 3 << 4 << crit;
    QTest::newRow("sin nombre de distrito") << "" << "2:5=" << vacios << C << 2 << 5 << crit;
    QTest::newRow("sin dosis") << "" << "1:9=" << vacios << C << 1 << 9 << crit;
    QTest::newRow("sin edad") << "" << "1:6="
                              << " No se puede Guardar por que no se ha registrado ninguna edad (Masculino, Femenino), "
                                 "verifique...!!!"
                              << C << 1 << 6 << crit;
    // "000A" has a type but no number, and "0045" a number but no type; both are reported on the
    // male age cell.
    QTest::newRow("edad sin numero") << "" << "1:6=000A" << "Falta la edad y/o tipo de edad, verifique...!!!" << C << 1
                                     << 6 << crit;
    QTest::newRow("edad sin tipo") << "" << "1:6=0045" << "Falta ingresar el tipo de Edad, verifique...!!!" << C << 1
                                   << 6 << crit;
    QTest::newRow("tipo femenino") << "" << "2:7=025X"
                                   << "El tipo de Edad no es correcto para el Femenino, verifique...!!!" << C << 2 << 7
                                   << crit;
    // Row 1 given a female age besides its male one is reported on column 6, the male cell.
    QTest::newRow("dos edades") << "" << "1:7=045A"
                                << " No debe existir más de una Edad para el sexo Femenino y Masculino, verifique...!!!"
                                << C << 1 << 6 << crit;
    QTest::newRow("mes con masculino") << "" << "1:8=5"
                                       << " No es posible registrar mes de Gestación, cuando se ha registrado la edad "
                                          "en el sexo Masculino, verifique...!!!"
                                       << C << 1 << 6 << crit;
    // 8 and 56 years fall just outside the 9 to 55 range allowed for a pregnant woman.
    QTest::newRow("gestante de 8 años") << "" << "2:7=008A"
                                        << " Se debe ingresar una edad válida en años que está entre 9 y 55 años para "
                                           "una Gestante, verifique...!!!"
                                        << C << 2 << 7 << crit;
    QTest::newRow("gestante de 56 años") << "" << "2:7=056A"
                                         << " Se debe ingresar una edad válida en años que está entre 9 y 55 años para "
                                            "una Gestante, verifique...!!!"
                                         << C << 2 << 7 << crit;
    // Row 4 turned into a 10-year-old with a second dose is refused on its age cell.
    QTest::newRow("segunda dosis a 10 años") << "" << "4:7=010A;4:9=2"
                                             << "No es posible registrar segunda dosis en mayores de 9 años de edad, "
                                                "Verifique...!!!"
                                             << C << 4 << 7 << crit;
    // Row 4 is 18 years old with order "01", and its riesgo and co-morbidity are set to 6 and 1.
    QTest::newRow("hijo de 18") << "" << "4:7=018A;4:10=6;4:11=1"
                                << "Si registra el orden de Hijos,el valor de la columna Edad debe ser menor a 18 "
                                   "años, Verifique...!!!"
                                << C << 4 << 7 << crit;
    // Row 4 keeps riesgo 3 while co-morbidity becomes 1; the refusal falls on the riesgo column.
    QTest::newRow("comorbilidad 1 con riesgo 3") << "" << "4:11=1"
                                                 << " Una persona Con Co-Morbilidad, debe tener asignado un código de "
                                                    "Co-Morbilidad diferente de (1), verifique...!!!"
                                                 << C << 4 << 10 << crit;
    // The pregnant row 2 without its gestation month is refused on the riesgo column, not on the
    // month.
    QTest::newRow("gestante sin mes") << "" << "2:8="
                                      << " Una persona de riesgo Gestante, debe tener asignado la edad en el sexo "
                                         "Femenino y mes de gestación, verifique...!!!"
                                      << C << 2 << 10 << crit;
    QTest::newRow("niño con riesgo 1") << "" << "4:10=1"
                                       << "Para el caso de niños vacunados solo se admiten los grupos de riesgo: "
                                          "(3),(4) y (6), Verifique...!!!"
                                       << C << 4 << 10 << crit;
    QTest::newRow("menor con riesgo 5") << "" << "1:6=016A;1:10=5"
                                        << "Código de Poblacion de Riesgo: (1) ó (5) no aplicable para menores de "
                                           "edad, Verifique...!!!"
                                        << C << 1 << 10 << crit;
    // Every filled cell except the orders is cleared. The refusal has focus Ninguno, no cell and
    // an information icon.
    QTest::newRow("grilla vacia") << "" << "1:2=;1:4=;1:5=;1:6=;1:9=;1:10=;1:11=;2:2=;2:4=;2:5=;2:7=;2:8=;2:9=;2:10=;"
                                           "2:11=;4:2=;4:4=;4:5=;4:7=;4:9=;4:10=;4:11="
                                  << "Falta ingresar Datos en la Grilla, verifique...!!!" << int(Rechazo::Ninguno) << 0
                                  << 0 << info;

    // Values that reached the grid without the editor's rules (a key that
    // writes the editor's text as it is) are refused naming row and column.
    QTest::newRow("dosis 3 sin reglas") << "" << "1:9=3"
                                        << "Fila 1, columna NºDosis: Debe registrar un valor válido para la Dosis "
                                           "aplicada, verifique...!!!"
                                        << C << 1 << 9 << info;
    // From here, cell rules run again on the whole grid, and their message is prefixed with "Fila
    // n, columna <header>:".
    QTest::newRow("documento de 7") << "" << "2:2=2345678"
                                    << "Fila 2, columna DNI: La longitud del DNI debe ser 8,verifique...!!!" << C << 2
                                    << 2 << info;
    // A typed "1" left unpadded is refused, and the message quotes the padded form "01"; "45A" is
    // refused in the same way against "045A".
    QTest::newRow("orden sin completar") << "" << "4:3=1"
                                         << "Fila 4, columna Orden (Hijo): el valor \"1\" no es válido, debe ser "
                                            "\"01\", verifique...!!!"
                                         << C << 4 << 3 << crit;
    QTest::newRow("edad sin formato") << "" << "1:6=45A"
                                      << "Fila 1, columna Edad M: el valor \"45A\" no es válido, debe ser \"045A\", "
                                         "verifique...!!!"
                                      << C << 1 << 6 << crit;
    QTest::newRow("meses 12") << "" << "4:7=012M"
                              << "Fila 4, columna Edad F: El número de meses a excedido, verificar y todo caso "
                                 "registralo como años...!!!"
                              << C << 4 << 7 << info;
    QTest::newRow("mes de gestacion 3") << "" << "2:8=3"
                                        << "Fila 2, columna Mes Gest.: El valor para los meses de gestación no es el "
                                           "correcto, verifique...!!!"
                                        << C << 2 << 8 << info;
    QTest::newRow("riesgo 9") << "" << "1:10=9"
                              << "Fila 1, columna Pob. Riesgo: El valor para el código de Población en Riesgo no es "
                                 "válido, verifique...!!!"
                              << C << 1 << 10 << info;
    QTest::newRow("comorbilidad 0") << "" << "1:11=0"
                                    << "Fila 1, columna Co-Morbilidad: El valor para el código de Co-Morbilidad no es "
                                       "válido, verifique...!!!"
                                    << C << 1 << 11 << info;
    // Column 12 marks row 1 as loaded. A marked row is still refused for dose 4.
    QTest::newRow("fila cargada con dosis 4") << "" << "1:12=1;1:9=4"
                                              << "Fila 1, columna NºDosis: Debe registrar un valor válido para la "
                                                 "Dosis aplicada, verifique...!!!"
                                              << C << 1 << 9 << info;

    // A loaded row (row 4, a child of 7 months) of the formulario 000010 being
    // modified, whose own stored row is its first dose. Its dose is held
    // against the other formularios at the save, never against its own row.
    const QString modifica = "cargado=1101/000010/2010-05-10;registra=23456789/01/1/1101/000010/0/007M;";
    // Marks row 4 as loaded. modifica loads formulario 000010 of kFecha at 1101 and stores row 4's
    // person there with dose 1 and age 007M.
    const QString marcada = "4:12=1;";
    // A dose 2 of the same person stored 5 days earlier in 000009 at 1102 meets the marked row
    // once it is changed to dose 2.
    QTest::newRow("cargada pasada a dosis 2 ya registrada")
        << modifica + "registra=23456789/01/2/1102/000009/5/007M" << marcada + "4:9=2"
        << "Fila 4, columna NºDosis: Este DNI y el Orden (Hijo) ya fueron ingresados anteriormente en el "
           "formulario:000009 del Establecimiento (1102) VALLEVERDE CENTRO, verifique...!!!"
        << C << 4 << 9 << info;
    // The same stored dose 2 with the marked row left at dose 1 passes.
    QTest::newRow("cargada sin cambio") << modifica + "registra=23456789/01/2/1102/000009/5/007M" << marcada << ""
                                        << 0 << 0 << 0 << 0;
    // A first dose stored 10 days before meets the 28-day minimum between doses and is refused.
    QTest::newRow("cargada pasada a dosis 2, primera reciente")
        << modifica + "registra=23456789/01/1/1102/000008/10/007M" << marcada + "4:9=2"
        << "Fila 4, columna NºDosis: La diferencia entre la primera y segunda dosis mínimo debe ser de 28 días "
           ",verifique en el formulario:000008 del Establecimiento (1102) VALLEVERDE CENTRO"
        << C << 4 << 9 << info;
    // An unmarked row whose person is on record with another age: the save
    // finds it among rows that find nothing, and names the same formulario
    // as the age cell's rule.
    QTest::newRow("edad distinta a la registrada")
        << "registra=12345678/00/2/1102/000009/5/030A;registra=87654321/00/1/1102/000008/5/030A"
        << "5:2=87654321;5:3=00;5:4=010101;5:6=030A;5:9=2;5:10=6;5:11=1"
        << "Fila 1, columna Edad M: Para este DNI y el Orden (Hijo), la edad correspondiente es la que fue "
           "ingresada anteriormente en el formulario:000009 del Establecimiento (1102) VALLEVERDE CENTRO, "
           "verifique...!!!"
        << C << 1 << 6 << info;
    // A first dose exactly 28 days before passes, so the 28-day bound is inclusive.
    QTest::newRow("cargada pasada a dosis 2, primera a tiempo")
        << modifica + "registra=23456789/01/1/1102/000008/28/007M" << marcada + "4:9=2" << "" << 0 << 0 << 0 << 0;
}

void tst_grabacion::revisaFormulario() {
    QFETCH(QString, cabecera);
    QFETCH(QString, celdas);
    QFETCH(QString, mensaje);
    QFETCH(int, foco);
    QFETCH(int, fila);
    QFETCH(int, columna);
    QFETCH(int, icono);
    Cabecera c = CabeceraValida();
    std::optional<ClaveFormulario> cargado;
    // Each ';' part is key=value, and the value is split on '/' for cargado and registra.
    for (const QString& p : cabecera.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString valor = p.section('=', 1);
        const QStringList v = valor.split(QLatin1Char('/'));
        if (p.startsWith("ins=")) c.codIns = valor;
        if (p.startsWith("fecha=")) c.fechaVac = QDate::fromString(valor, Qt::ISODate);
        if (p.startsWith("cargado="))
            cargado = ClaveFormulario{v[0].toLongLong(), v[1], QDate::fromString(v[2], Qt::ISODate)};
        // The fifth field counts days back from kFecha. The age is split into its number and last
        // letter: "007M" becomes 7 and "M".
        if (p.startsWith("registra="))
            Registra(v[0], v[1], v[2].toInt(), v[3].toLongLong(), v[4], kFecha.addDays(-v[5].toInt()), "33333333",
                     v[6].chopped(1).toInt(), v[6].right(1));
    }
    Grilla g = GrillaValida();
    Pon(g, celdas);
    const auto r = RevisaFormulario(gConexion, c, g, ContextoBase(cargado), kInicio, kFecha);
    // An empty mensaje means the formulario must pass, and a refusal's text is printed as the
    // failure.
    if (mensaje.isEmpty()) {
        QVERIFY2(!r, r ? qPrintable(r->mensaje) : "");
        return;
    }
    QVERIFY(r);
    QCOMPARE(r->mensaje, mensaje);
    QCOMPARE(int(r->foco), foco);
    QCOMPARE(r->fila, fila);
    QCOMPARE(r->columna, columna);
    QCOMPARE(int(r->icono), icono);
    // None of the table's refusals is shown without a title.
    QVERIFY(!r->sinTitulo);
}

void tst_grabacion::dosisEnOtroFormulario() {
    // Row 2's person with order "00" is stored in 000009 at 1102 five days before kFecha.
    Registra("23456789", "00", 1, 1102, "000009", kFecha.addDays(-5));
    const Grilla g = GrillaValida();
    auto r = RevisaFormulario(gConexion, CabeceraValida(), g, ContextoBase(), kInicio, kFecha);
    QVERIFY(r);
    QCOMPARE(r->mensaje, QStringLiteral("Este DNI y el Orden (Hijo) ya fueron ingresados anteriormente en el "
                                        "formulario:000009 Codigo de Establecimiento 1102, verifique...!!!"));
    // This refusal is shown without a title or icon and points at row 2's DNI cell.
    QVERIFY(r->sinTitulo);
    QCOMPARE(r->icono, NoticeIcon::None);
    QCOMPARE(r->fila, 2);
    QCOMPARE(r->columna, int(ColDni));
    // A loaded row of the formulario being modified does not meet its own
    // stored row...
    const ClaveFormulario propia{1102, "000009", kFecha.addDays(-5)};
    Grilla cargada = g;
    // Marking row 2 as loaded while cargado names 000009's exact key passes over that stored row.
    cargada[1][ColMarca] = "1";
    QVERIFY(!RevisaFormulario(gConexion, CabeceraValida(), cargada, ContextoBase(propia), kInicio, kFecha));
    // ...but is held against any other formulario...
    const ClaveFormulario otra{1102, "000009", kFecha.addDays(-4)};
    // The same key one day earlier is another formulario, so the marked row is refused again.
    QVERIFY(RevisaFormulario(gConexion, CabeceraValida(), cargada, ContextoBase(otra), kInicio, kFecha));
    // ...and an unmarked row is found even in the formulario being modified.
    QVERIFY(RevisaFormulario(gConexion, CabeceraValida(), g, ContextoBase(propia), kInicio, kFecha));
}

void tst_grabacion::codigoFueraDeSuTabla_data() {
    QTest::addColumn<QString>("borrado");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<int>("fila");
    QTest::addColumn<int>("columna");
    QTest::newRow("ninguno") << "" << "" << 0 << 0;
    // The deleted code or distrito is used by a row of GrillaValida, and the expected refusal
    // names that row and column.
    QTest::newRow("distrito") << "DELETE FROM T_Ubigeo WHERE CCodUbi = '020101'"
                              << "Fila 2, columna Ubigeo: el distrito \"020101\" no está registrado, verifique...!!!"
                              << 2 << int(ColUbigeo);
    // A code under the table's largest one that the table lacks.
    QTest::newRow("riesgo") << "DELETE FROM T_GrpoRi WHERE CCod_GRi = 3"
                            << "Fila 4, columna Pob. Riesgo: el código \"3\" no está registrado, verifique...!!!" << 4
                            << int(ColRiesgo);
    QTest::newRow("co-morbilidad") << "DELETE FROM T_CoMorbilidad WHERE CCod_CoMor = 2"
                                   << "Fila 4, columna Co-Morbilidad: el código \"2\" no está registrado, "
                                      "verifique...!!!"
                                   << 4 << int(ColCoMor);
    // Deleting co-morbidity 1 and 2 leaves rows 1, 2 and 4 without a code. Row 1 is reported,
    // being first in grid order.
    QTest::newRow("el primero de varios") << "DELETE FROM T_CoMorbilidad WHERE CCod_CoMor IN (1, 2)"
                                          << "Fila 1, columna Co-Morbilidad: el código \"1\" no está registrado, "
                                             "verifique...!!!"
                                          << 1 << int(ColCoMor);
}

// The codes of every row are looked up together; the refusal names the first
// row and cell whose code its table lacks.
void tst_grabacion::codigoFueraDeSuTabla() {
    QFETCH(QString, borrado);
    QFETCH(QString, mensaje);
    QFETCH(int, fila);
    QFETCH(int, columna);
    // Requiring at least one deleted row keeps a case from passing with its table untouched.
    if (!borrado.isEmpty()) QVERIFY(gConexion.exec(borrado) > 0);
    // Only the codes are looked up; no header or context is needed.
    const auto r = RevisaValoresGrabables(gConexion, GrillaValida());
    if (mensaje.isEmpty()) {
        QVERIFY2(!r, r ? qPrintable(r->mensaje) : "");
        return;
    }
    QVERIFY(r);
    QCOMPARE(r->mensaje, mensaje);
    QCOMPARE(r->fila, fila);
    QCOMPARE(r->columna, columna);
}

void tst_grabacion::sinGrupoDeEdad() {
    // Row 2, a woman of 25 years, falls in the deleted group and is left with none.
    gConexion.exec("DELETE FROM T_GrpoEdad WHERE CCod_GpoE = '05'");   // 19 to 29 years
    const auto r = RevisaFormulario(gConexion, CabeceraValida(), GrillaValida(), ContextoBase(), kInicio, kFecha);
    QVERIFY(r);
    QCOMPARE(r->mensaje, QStringLiteral("No existe un grupo de edad para la edad de la fila 2, verifique...!!!"));
    QCOMPARE(r->fila, 2);
    QCOMPARE(r->columna, int(ColEdadF));

    // The write refuses it too, naming the row, and leaves nothing behind:
    // no row takes the group of the row written before it.
    const QString antes = Foto();
    try {
        // The write repeats the group lookup, throws DbError with the same message, and leaves
        // Registro and the counter as they were, even though row 1 comes before row 2.
        GrabaFormularioA1(gConexion, CabeceraValida(), GrillaValida(), std::nullopt, PuntoActual());
        QFAIL("the write should fail");
    } catch (const DbError& e) {
        QCOMPARE(e.message(), QStringLiteral("No existe un grupo de edad para la edad de la fila 2, verifique...!!!"));
    }
    QCOMPARE(Foto(), antes);
}

void tst_grabacion::preguntaYReferencias() {
    Cabecera c = CabeceraValida();
    // The vaccination date appears as dd/MM/yyyy; the second argument selects the modification
    // wording.
    QCOMPARE(PreguntaGrabar(c, false),
             QStringLiteral("Va a ser registrado el Formulario \ndel Establecimiento ::  REGIONAL DE VALLEVERDE\ncon "
                            "Fecha de Vacunación ::  10/05/2010\n Desea Grabar los Registros Ingresados...?"));
    QVERIFY(PreguntaGrabar(c, true).startsWith("Se va a Modificar el Formulario \n"));
    QVERIFY(!RevisaReferencias(c));
    // A vaccinator DNI of a single space counts as missing.
    c.vacunadorDni = " ";
    auto r = RevisaReferencias(c);
    QVERIFY(r);
    QCOMPARE(r->mensaje, QStringLiteral("Falta ingresar Vacunador, verifique...!!!"));
    QCOMPARE(r->foco, Rechazo::Vacunador);
    // The vaccinator is still blank here, yet the establishment message comes back, so the
    // establishment is checked first.
    c.codEst.clear();
    QCOMPARE(RevisaReferencias(c)->mensaje, QStringLiteral("Falta ingresar Establecimiento, verifique...!!!"));
    c = CabeceraValida();
    c.supervisorDni.clear();
    QCOMPARE(RevisaReferencias(c)->foco, Rechazo::Supervisor);
}

void tst_grabacion::nuevoNumeradoDesdeElContador() {
    // A new formulario (no key given) is numbered from the counter and moves it from 0 to 1.
    QCOMPARE(Contador(), 0);
    const Grabado g = GrabaFormularioA1(gConexion, CabeceraValida(), GrillaValida(), std::nullopt, PuntoActual());
    QCOMPARE(g.nroFormula, QStringLiteral("000001"));
    QCOMPARE(g.filas, 3);
    QCOMPARE(g.mensaje, QStringLiteral("El Formulario del Establecimiento REGIONAL DE VALLEVERDE fue Grabado con el Nº "
                                       ":::>   000001 , anótelo... "));
    QCOMPARE(Contador(), 1);

    const ResultSet rs = gConexion.query("SELECT * FROM Registro ORDER BY NCod_Reg");
    QCOMPARE(rs.size(), 3);
    // NCod_Reg is the grid row number, so the empty row 3 leaves a gap: 1, 2, 4.
    QCOMPARE(rs[0].number("NCod_Reg"), 1);
    QCOMPARE(rs[1].number("NCod_Reg"), 2);
    QCOMPARE(rs[2].number("NCod_Reg"), 4);
    // Every column of a written row.
    const Row& f = rs[2];
    QCOMPARE(f.value("CCod_Est"), QVariant(qlonglong(1101)));
    QCOMPARE(f.text("NroFormula"), QStringLiteral("000001"));
    QCOMPARE(f.text("DFechaVac"), QStringLiteral("2010-05-10"));
    QCOMPARE(f.text("CNroDNI"), QStringLiteral("23456789"));
    QCOMPARE(f.text("CNroDNIOrd"), QStringLiteral("01"));
    QCOMPARE(f.text("CCod_INS"), QStringLiteral("01"));
    QCOMPARE(f.text("CCod_Ubi"), QStringLiteral("010101"));
    QCOMPARE(f.value("NroDosis"), QVariant(qlonglong(1)));
    // "007M" from the female cell is stored as Edad 7, TipoEdad "M" and Sexo "F".
    QCOMPARE(f.value("Edad"), QVariant(qlonglong(7)));
    QCOMPARE(f.text("TipoEdad"), QStringLiteral("M"));
    QCOMPARE(f.text("Sexo"), QStringLiteral("F"));
    // An empty gestation cell is stored as 0.
    QCOMPARE(f.value("MesGes"), QVariant(qlonglong(0)));
    QCOMPARE(f.value("CCod_GRi"), QVariant(qlonglong(3)));
    QCOMPARE(f.value("CCod_CoMor"), QVariant(qlonglong(2)));
    QCOMPARE(f.text("CVacuDNI"), QStringLiteral("11111111"));
    QCOMPARE(f.text("CSuperDNI"), QStringLiteral("22222222"));
    // No time is passed to this write; its creation stamp reads 2010-05-10 10:00:00.
    QCOMPARE(f.text("FecReg"), QStringLiteral("2010-05-10"));
    QCOMPARE(f.text("HoraReg"), QStringLiteral("10:00:00"));
    QCOMPARE(f.text("CUsuCreaDNI"), QStringLiteral("44444444"));
    // The point columns come from configuraPunto(4, 11, "01", "01", 1101) in init.
    QCOMPARE(f.text("CTipo_Punto"), QStringLiteral("4"));
    QCOMPARE(f.value("CCod_DisaPunto"), QVariant(qlonglong(11)));
    QCOMPARE(f.text("CCod_REDPunto"), QStringLiteral("01"));
    QCOMPARE(f.text("CCod_MREDPunto"), QStringLiteral("01"));
    QCOMPARE(f.value("CCod_EstPunto"), QVariant(qlonglong(1101)));
    // A new write leaves the three modification columns null.
    QVERIFY(!f.value("CUsuModDNI").isValid());
    QVERIFY(!f.value("FecMod").isValid());
    QVERIFY(!f.value("HoraMod").isValid());
    // The age group is looked up per row: "01" for 7 months, "07" for 45 years, "05" for 25 years.
    QCOMPARE(f.text("CCod_GpoE"), QStringLiteral("01"));
    // "0" marks the row as not yet sent.
    QCOMPARE(f.text("CCtrlEnvio"), QStringLiteral("0"));
    // The other rows: a male of 45 and a pregnant woman of 25.
    QCOMPARE(rs[0].text("Sexo"), QStringLiteral("M"));
    QCOMPARE(rs[0].text("CCod_GpoE"), QStringLiteral("07"));
    QCOMPARE(rs[1].value("MesGes"), QVariant(qlonglong(5)));
    QCOMPARE(rs[1].text("CCod_GpoE"), QStringLiteral("05"));

    // The next one takes the next number; an empty order is written "00".
    Grilla otra(2);
    // The order cell is left empty here and is written as "00".
    otra[0] = Persona("34567890", "", "010101", "030A", "", "", "1", "6", "1");
    const Grabado g2 = GrabaFormularioA1(gConexion, CabeceraValida(), otra, std::nullopt, PuntoActual());
    QCOMPARE(g2.nroFormula, QStringLiteral("000002"));
    QCOMPARE(Contador(), 2);
    QCOMPARE(gConexion.scalar("SELECT CNroDNIOrd FROM Registro WHERE CNroDNI = '34567890'").toString(),
             QStringLiteral("00"));
}

void tst_grabacion::puntoDeNivelDisa() {
    // A level-1 point with only the first code given; the remaining codes are written as "00",
    // "00" and 0.
    m_e->configuraPunto(1, 24);
    GrabaFormularioA1(gConexion, CabeceraValida(), GrillaValida(), std::nullopt, PuntoActual());
    for (const Row& r : gConexion.query("SELECT CTipo_Punto, CCod_DisaPunto, CCod_REDPunto, CCod_MREDPunto, "
                                        "CCod_EstPunto FROM Registro")) {
        QCOMPARE(r.text("CTipo_Punto"), QStringLiteral("1"));
        QCOMPARE(r.value("CCod_DisaPunto"), QVariant(qlonglong(24)));
        QCOMPARE(r.text("CCod_REDPunto"), QStringLiteral("00"));
        QCOMPARE(r.text("CCod_MREDPunto"), QStringLiteral("00"));
        QCOMPARE(r.value("CCod_EstPunto"), QVariant(qlonglong(0)));
    }
}

void tst_grabacion::modificadoSeReemplazaEntero() {
    // Written by another user on an earlier day.
    m_e->ingresaUsuario("LUIS", "55555555");
    const QDateTime creado(QDate(2010, 5, 10), QTime(9, 15, 30));
    // Written by LUIS at an explicit time, 09:15:30, which the rewrite must keep.
    GrabaFormularioA1(gConexion, CabeceraValida(), GrillaValida(), std::nullopt, PuntoActual(), creado);
    // Another formulario of the same establishment and number on another
    // day (as a received one may be), by yet another user: untouched.
    Registra("99999999", "00", 1, 1101, "000001", kFecha.addDays(-3), "66666666");
    // Every row is marked as sent, so the rewrite's own rows can be seen going back to "0".
    gConexion.exec("UPDATE Registro SET CCtrlEnvio = '1'");
    // An older deletion of this key (and one of the other day's formulario).
    gConexion.exec("INSERT INTO RegisEli VALUES (1101, '000001', '2010-05-10'), (1101, '000001', '2010-05-07')");
    const qint64 contador = Contador();

    // Modified today by ANA: row 2 removed, a new person in row 5.
    m_e->ingresaUsuario("ANA", "44444444");
    m_e->ahora = QDateTime(QDate(2010, 5, 12), QTime(16, 45, 0));
    Grilla g = GrillaValida();
    // Every filled row is marked as loaded. Row 2 is then removed and a new, unmarked person goes
    // into row 5.
    for (FilaGrid& f : g) f[ColMarca] = f.llena() ? QStringLiteral("1") : QString();
    g[1] = FilaGrid();
    g[4] = Persona("34567890", "00", "030101", "", "033A", "", "1", "6", "1");
    Cabecera c = CabeceraValida();
    c.nroFormula = "000001";
    const ClaveFormulario clave{1101, "000001", kFecha};
    // Checked with 2010-05-12 as today, the day of the modification.
    QVERIFY(!RevisaFormulario(gConexion, c, g, ContextoBase(clave), kInicio, QDate(2010, 5, 12)));
    // Passing the key takes the modification path: the number is kept and the counter does not
    // move.
    const Grabado gr = GrabaFormularioA1(gConexion, c, g, clave, PuntoActual());
    QCOMPARE(gr.nroFormula, QStringLiteral("000001"));
    QCOMPARE(gr.mensaje, QStringLiteral("El Formulario del Establecimiento REGIONAL DE VALLEVERDE con Nº :::>   000001 "
                                        "fue grabado... "));
    QCOMPARE(Contador(), contador);

    const ResultSet rs = gConexion.query("SELECT * FROM Registro WHERE DFechaVac = '2010-05-10' ORDER BY NCod_Reg");
    QCOMPARE(rs.size(), 3);
    QCOMPARE(rs[0].text("CNroDNI"), QStringLiteral("12345678"));
    QCOMPARE(rs[1].text("CNroDNI"), QStringLiteral("23456789"));
    // Rows are renumbered from the grid: rows 1, 4 and 5 give NCod_Reg 1, 4 and 5.
    QCOMPARE(rs[1].number("NCod_Reg"), 4);
    QCOMPARE(rs[2].text("CNroDNI"), QStringLiteral("34567890"));
    QCOMPARE(rs[2].number("NCod_Reg"), 5);
    // The added row 5 takes the creation stamps of LUIS's original write as well.
    for (const Row& r : rs) {
        // Creation stamps kept, on the added row too; modification stamped.
        QCOMPARE(r.text("CUsuCreaDNI"), QStringLiteral("55555555"));
        QCOMPARE(r.text("FecReg"), QStringLiteral("2010-05-10"));
        QCOMPARE(r.text("HoraReg"), QStringLiteral("09:15:30"));
        QCOMPARE(r.text("CUsuModDNI"), QStringLiteral("44444444"));
        QCOMPARE(r.text("FecMod"), QStringLiteral("2010-05-12"));
        QCOMPARE(r.text("HoraMod"), QStringLiteral("16:45:00"));
        QCOMPARE(r.text("CCtrlEnvio"), QStringLiteral("0"));   // pending for the next send again
    }
    // The other day's row keeps its creator and its sent mark.
    const Row otro = *gConexion.queryOne("SELECT * FROM Registro WHERE DFechaVac = '2010-05-07'");
    QCOMPARE(otro.text("CNroDNI"), QStringLiteral("99999999"));
    QCOMPARE(otro.text("CUsuCreaDNI"), QStringLiteral("66666666"));
    QCOMPARE(otro.text("CCtrlEnvio"), QStringLiteral("1"));
    // Written again, the formulario's key leaves RegisEli; the other stays.
    QCOMPARE(gConexion.scalar("SELECT group_concat(DFechaVac) FROM RegisEli").toString(), QStringLiteral("2010-05-07"));
}

// A failure at any statement of the write leaves Registro and the counter as
// they were, and the number is not consumed.
void tst_grabacion::fallaAMitadNoDejaRastro_data() {
    QTest::addColumn<QString>("disparador");
    // The setup write has made 000001, so the failing write is 000002. The trigger aborts once two
    // of its rows exist, which is the third insert of the three-row grid.
    QTest::newRow("tercera insercion")
        << "CREATE TEMP TRIGGER falla BEFORE INSERT ON Registro "
           "WHEN (SELECT COUNT(*) FROM Registro WHERE NroFormula = '000002') >= 2 "
           "BEGIN SELECT RAISE(ABORT, 'falla inyectada'); END";
    // Aborts the counter update in T_Sistema.
    QTest::newRow("contador") << "CREATE TEMP TRIGGER falla BEFORE UPDATE ON T_Sistema "
                                 "BEGIN SELECT RAISE(ABORT, 'falla inyectada'); END";
}

void tst_grabacion::fallaAMitadNoDejaRastro() {
    QFETCH(QString, disparador);
    GrabaFormularioA1(gConexion, CabeceraValida(), GrillaValida(), std::nullopt, PuntoActual());
    const QString antes = Foto();
    gConexion.execScript(disparador);
    try {
        GrabaFormularioA1(gConexion, CabeceraValida(), GrillaValida(), std::nullopt, PuntoActual());
        QFAIL("the write should fail");
    } catch (const DbError& e) {
        QVERIFY(e.message().contains("falla inyectada"));
    }
    QCOMPARE(Foto(), antes);
    // The counter still shows the setup write only.
    QCOMPARE(Contador(), 1);
    gConexion.execScript("DROP TRIGGER falla");
    // With the trigger dropped, the next write gets 000002, so the failed write did not use the
    // number.
    QCOMPARE(GrabaFormularioA1(gConexion, CabeceraValida(), GrillaValida(), std::nullopt, PuntoActual()).nroFormula,
             QStringLiteral("000002"));
}

void tst_grabacion::fallaAlModificarConservaElFormulario() {
    GrabaFormularioA1(gConexion, CabeceraValida(), GrillaValida(), std::nullopt, PuntoActual());
    const QString antes = Foto();
    // The delete runs, then the second insert fails.
    gConexion.execScript("CREATE TEMP TRIGGER falla BEFORE INSERT ON Registro "
                         "WHEN (SELECT COUNT(*) FROM Registro) >= 1 "
                         "BEGIN SELECT RAISE(ABORT, 'falla inyectada'); END");
    Grilla g = GrillaValida();
    // A change in one cell, so the rewrite differs from what is stored.
    g[0][ColCoMor] = "2";
    QVERIFY_THROWS_EXCEPTION(DbError, GrabaFormularioA1(gConexion, CabeceraValida(), g,
                                                        ClaveFormulario{1101, "000001", kFecha}, PuntoActual()));
    QCOMPARE(Foto(), antes);
    // The three original rows are back after the failed rewrite.
    QCOMPARE(gConexion.scalar("SELECT COUNT(*) FROM Registro").toInt(), 3);
}

void tst_grabacion::registrosDelDia() {
    // Counts rows by creator's document and date: ANA's three on kFecha, none on the next day, and
    // none for another document.
    QCOMPARE(RegistrosDelDia(gConexion, "44444444", kFecha), 0);
    GrabaFormularioA1(gConexion, CabeceraValida(), GrillaValida(), std::nullopt, PuntoActual());
    QCOMPARE(RegistrosDelDia(gConexion, "44444444", kFecha), 3);
    QCOMPARE(RegistrosDelDia(gConexion, "44444444", kFecha.addDays(1)), 0);
    QCOMPARE(RegistrosDelDia(gConexion, "55555555", kFecha), 0);
}

// The stored formulario reads back as it was written: its key, its header
// with the people's names, and its rows in order with their age cells.
void tst_grabacion::leeLoGrabado() {
    // Only the supervisor is in Integrante, so the vaccinator's name lookup finds no row.
    gConexion.exec("INSERT INTO Integrante (DNI, CNombre) VALUES ('22222222', 'SUPERVISORA UNO')");
    const Grabado g = GrabaFormularioA1(gConexion, CabeceraValida(), GrillaValida(), std::nullopt, PuntoActual());
    // The formulario number is passed as the integer 1, without its zeros.
    const auto f = LeeFormularioGuardado(gConexion, 1, 1101, kFecha);
    QVERIFY(f.has_value());
    QCOMPARE(f->nroFormula, g.nroFormula);
    QCOMPARE(f->codEst, qint64(1101));
    QCOMPARE(f->fechaVac, kFecha);
    QCOMPARE(f->codIns, QString("01"));
    QCOMPARE(f->supervisor, QString("SUPERVISORA UNO"));
    QCOMPARE(f->vacunadorDni, QString("11111111"));
    QCOMPARE(f->vacunador, QString("0"));      // no such vaccinator: the one-value lookup's "no row"
    QCOMPARE(f->filas.size(), 3);
    // The age cell is rebuilt in four-character form from Edad and TipoEdad.
    QCOMPARE(f->filas[0].edad, QString("045A"));
    QCOMPARE(f->filas[0].sexo, QString("M"));
    QCOMPARE(f->filas[2].dni, QString("23456789"));
    QCOMPARE(f->filas[2].orden, QString("01"));
    QCOMPARE(f->filas[2].edad, QString("007M"));
    QCOMPARE(f->filas[2].sexo, QString("F"));
    // A gestation month stored as 0 reads back as an empty cell.
    QCOMPARE(f->filas[2].mesGes, QString());
    QCOMPARE(f->filas[1].mesGes, QString("5"));
    QCOMPARE(f->filas[2].riesgo, QString("3"));
    QVERIFY(!f->filas[0].distrito.isEmpty());
    // Another date or establishment has no such formulario.
    QVERIFY(!LeeFormularioGuardado(gConexion, 1, 1101, kFecha.addDays(1)));
    QVERIFY(!LeeFormularioGuardado(gConexion, 1, 1102, kFecha));
}

// The statements that a screen keeps serve one save after another: each
// check binds its own rows and its own loaded formulario, each write its own
// number, and a connection opened again gets statements of its own.
void tst_grabacion::sentenciasGuardadasDeUnaGrabacionALaOtra() {
    const Grilla a = GrillaValida();
    Grilla aCargada = a;
    // Marks exactly the rows holding a person, as a loaded formulario's rows would be marked.
    for (FilaGrid& f : aCargada)
        if (!f[ColDni].isEmpty()) f[ColMarca] = "1";
    // Other persons, ages and groups, in as many rows as the first.
    Grilla b(6);
    b[0] = Persona("34567890", "00", "010102", "070A", "", "", "1", "6", "1");
    b[1] = Persona("45678901", "00", "020101", "", "009M", "", "1", "3", "2");
    b[2] = Persona("56789012", "00", "010101", "012A", "", "", "1", "4", "1");
    const ClaveFormulario claveA{1101, "000001", kFecha};
    const ClaveFormulario otraClave{1101, "000002", kFecha};
    // The untitled refusal for an unmarked row that meets a stored one.
    const auto enFormulario = [](const QString& nro) {
        return "Este DNI y el Orden (Hijo) ya fueron ingresados anteriormente en el formulario:" + nro +
               " Codigo de Establecimiento 1101, verifique...!!!";
    };
    // A marked row checked under a key other than its own is refused on its dose cell, naming the
    // formulario it meets.
    const QString dosisDeA = QString::fromUtf8(
        "Fila 1, columna NºDosis: Este DNI y el Orden (Hijo) ya fueron ingresados anteriormente en el "
        "formulario:000001 del Establecimiento (1101) REGIONAL DE VALLEVERDE, verifique...!!!");

    enum Accion { Revisa, Graba, Reabre };
    struct Paso {
        const char* nombre;
        Accion accion;
        const Grilla* grilla;
        std::optional<ClaveFormulario> cargado;
        QString esperado;   // Revisa: the refusal ("" passes); Graba: the number issued
    };
    // The steps run in order, and each relies on what earlier steps wrote. The same prepared
    // statements must give fresh answers after each write and after the connection is reopened.
    const QList<Paso> pasos = {
        {"A as a new formulario", Revisa, &a, {}, ""},
        {"A written", Graba, &a, {}, "000001"},
        {"A again as a new formulario", Revisa, &a, {}, enFormulario("000001")},
        {"A loaded", Revisa, &aCargada, claveA, ""},
        {"A's rows loaded under another key", Revisa, &aCargada, otraClave, dosisDeA},
        {"A loaded again", Revisa, &aCargada, claveA, ""},
        {"the connection opened again", Reabre, nullptr, {}, ""},
        {"A as a new formulario on the new connection", Revisa, &a, {}, enFormulario("000001")},
        {"A loaded on the new connection", Revisa, &aCargada, claveA, ""},
        {"B as a new formulario", Revisa, &b, {}, ""},
        {"B written", Graba, &b, {}, "000002"},
        {"B again as a new formulario", Revisa, &b, {}, enFormulario("000002")},
    };
    // One Sentencias object on gConexion serves every step, as a screen keeps one across saves.
    Sentencias s(gConexion);
    for (const Paso& p : pasos) {
        switch (p.accion) {
        case Reabre:
            // Closing and reopening the connection between steps; the checks after it must still
            // pass on the new connection.
            gConexion.close();
            AbreConexion();
            break;
        case Graba:
            QCOMPARE(GrabaFormularioA1(s, CabeceraValida(), *p.grilla, std::nullopt, PuntoActual()).nroFormula,
                     p.esperado);
            break;
        case Revisa: {
            const auto r = RevisaFormulario(s, CabeceraValida(), *p.grilla, ContextoBase(p.cargado), kInicio, kFecha);
            // A step expects a refusal exactly when its esperado is non-empty, and the step's name
            // is printed on failure.
            QVERIFY2(r.has_value() == !p.esperado.isEmpty(), p.nombre);
            if (r) {
                QVERIFY2(r->mensaje == p.esperado, qPrintable(QString(p.nombre) + ": " + r->mensaje));
                // Each expected refusal falls on row 1, the first row in each grid to meet a
                // stored one.
                QCOMPARE(r->fila, 1);
            }
            break;
        }
        }
    }
    // Every written row carries the group of its own age.
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro").toInt(), 6);
    // Counts rows whose group differs from the one their own age gives in T_GrpoEdad; none may, so
    // no write reused an earlier row's group.
    QCOMPARE(gConexion.scalar("SELECT count(*) FROM Registro r WHERE CCod_GpoE IS NOT (SELECT CCod_GpoE FROM "
                              "T_GrpoEdad WHERE Tipo = r.TipoEdad AND Inicio <= r.Edad AND fin >= r.Edad LIMIT 1)")
                 .toInt(),
             0);
    // B's 70 years, 9 months and 12 years fall in three different groups.
    QCOMPARE(gConexion.scalar("SELECT count(DISTINCT CCod_GpoE) FROM Registro WHERE NroFormula = '000002'").toInt(), 3);
}

QTEST_MAIN(tst_grabacion)
#include "tst_grabacion.moc"
