// The rules of the catalog screens, without widgets or database.
#include "catalogs/reglas_catalogos.h"

#include <QSet>
#include <QtTest>

using namespace catalogos;

// The rule functions are pure: lookups come in as callables, so the tests need no application
// object or database.
class tst_reglas_catalogos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filtraTeclaLetra_data();
    void filtraTeclaLetra();
    void validaDni_data();
    void validaDni();
    void generaLogin_data();
    void generaLogin();
    void revisaUsuario_data();
    void revisaUsuario();
    void revisaPersona_data();
    void revisaPersona();
};

// The rows check the edges of what the filter lets through. '@' (64) and '{' (123) are refused,
// while '[' (91) and '`' (96) between the two cases are accepted. Space, backspace, ñ and Ñ also
// pass, but á and digits do not.
void tst_reglas_catalogos::filtraTeclaLetra_data() {
    QTest::addColumn<QChar>("tecla");
    QTest::addColumn<bool>("pasa");
    QTest::newRow("A") << QChar('A') << true;
    QTest::newRow("z") << QChar('z') << true;
    QTest::newRow("corchete 91") << QChar('[') << true;
    QTest::newRow("acento grave 96") << QChar('`') << true;
    QTest::newRow("blanco") << QChar(' ') << true;
    QTest::newRow("retroceso") << QChar(8) << true;
    QTest::newRow("eñe") << QChar(0xF1) << true;
    QTest::newRow("Eñe") << QChar(0xD1) << true;
    QTest::newRow("á") << QChar(0xE1) << false;
    QTest::newRow("dígito") << QChar('5') << false;
    QTest::newRow("llave 123") << QChar('{') << false;
    QTest::newRow("comilla") << QChar('\'') << false;
    QTest::newRow("arroba 64") << QChar('@') << false;
}

void tst_reglas_catalogos::filtraTeclaLetra() {
    QFETCH(QChar, tecla);
    QFETCH(bool, pasa);
    QCOMPARE(FiltraTeclaLetra(tecla), pasa);
}

// The results are checked in this order: blank gives Vacio with no message, and all zeros or any
// non-digit gives Cero. Only the Cero message, with its surrounding spaces, is critical. Seven
// digits give Corto, a known document gives Existe, and anything else is Valido.
void tst_reglas_catalogos::validaDni_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("resultado");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<bool>("critico");
    const QString cero = QString::fromUtf8(" El Nº de DNI no puede ser cero, cambielo...!!! ");
    QTest::newRow("vacío") << "" << int(Dni::Vacio) << "" << false;
    QTest::newRow("blancos") << "   " << int(Dni::Vacio) << "" << false;
    QTest::newRow("ocho ceros") << "00000000" << int(Dni::Cero) << cero << true;
    QTest::newRow("no numérico") << "1234a678" << int(Dni::Cero) << cero << true;
    QTest::newRow("siete dígitos") << "1234567" << int(Dni::Corto) << QString::fromUtf8("Ingrese 8 dígitos") << false;
    QTest::newRow("existente") << "12345678" << int(Dni::Existe) << QString::fromUtf8("Número de DNI ya Existe")
                               << false;
    QTest::newRow("nuevo") << "87654321" << int(Dni::Valido) << "" << false;
}

void tst_reglas_catalogos::validaDni() {
    QFETCH(QString, texto);
    QFETCH(int, resultado);
    QFETCH(QString, mensaje);
    QFETCH(bool, critico);
    // The only existing document is "12345678".
    const auto v = ValidaDni(texto, [](const QString& d) { return d == "12345678"; });
    QCOMPARE(int(v.resultado), resultado);
    QCOMPARE(v.mensaje, mensaje);
    QCOMPARE(v.critico, critico);
}

// The login is the first letter of the trimmed names, then the trimmed paternal surname, then the
// first letter of the trimmed maternal surname, all uppercased. For example, "  ana ", " DE LA
// CRUZ " and " rojas" give "A" + "DE LA CRUZ" + "R". Empty parts add nothing, a current value of
// "admin" is returned as it is, and there is no length cap.
void tst_reglas_catalogos::generaLogin_data() {
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("nombres");
    QTest::addColumn<QString>("paterno");
    QTest::addColumn<QString>("materno");
    QTest::addColumn<QString>("login");
    QTest::newRow("nombres completos") << "" << "JUAN CARLOS" << "PEREZ" << "GOMEZ" << "JPEREZG";
    QTest::newRow("solo paterno") << "" << "" << "perez" << "" << "PEREZ";
    QTest::newRow("blancos alrededor") << "X" << "  ana " << " DE LA CRUZ " << " rojas" << "ADE LA CRUZR";
    QTest::newRow("admin no se reemplaza") << "admin" << "JUAN" << "PEREZ" << "GOMEZ" << "admin";
    QTest::newRow("más largo que la caja")
        << "" << "MARIA" << "VILLANUEVA SANTISTEBAN" << "LOPEZ" << "MVILLANUEVA SANTISTEBANL";
}

void tst_reglas_catalogos::generaLogin() {
    QFETCH(QString, actual);
    QFETCH(QString, nombres);
    QFETCH(QString, paterno);
    QFETCH(QString, materno);
    QFETCH(QString, login);
    QCOMPARE(GeneraLogin(actual, nombres, paterno, materno), login);
}

namespace {
// A new user that passes every check. Each case below changes only what it names.
DatosUsuario usuarioBueno() {
    DatosUsuario d;
    d.dni = "41234567";
    d.paterno = "PEREZ";
    d.materno = "GOMEZ";
    d.nombre = "JUAN";
    d.login = "JPEREZG";
    d.clave = d.clave2 = "Clave1";
    return d;
}
}  // namespace

// Needed so DatosUsuario can be a QTest data column.
Q_DECLARE_METATYPE(DatosUsuario)

void tst_reglas_catalogos::revisaUsuario_data() {
    QTest::addColumn<DatosUsuario>("datos");
    QTest::addColumn<QString>("mensaje");        // empty: accepted
    QTest::addColumn<int>("foco");
    QTest::addColumn<bool>("guardaClave");
    // guarda is the expected guardaClave, which is only checked when the data is accepted.
    auto caso = [](const char* nombre, std::function<void(DatosUsuario&)> cambia, const char* mensaje,
                   CampoUsuario foco, bool guarda = true) {
        DatosUsuario d = usuarioBueno();
        cambia(d);
        QTest::newRow(nombre) << d << QString::fromUtf8(mensaje) << int(foco) << guarda;
    };
    caso("nueva cuenta válida", [](DatosUsuario&) {}, "", CampoUsuario::Ninguno);
    caso("sin dni", [](DatosUsuario& d) { d.dni = ""; }, "Falta ingresar D.N.I. del Usuario...!!!", CampoUsuario::Dni);
    caso("dni cero", [](DatosUsuario& d) { d.dni = "00000000"; }, " El Nº de DNI no puede ser cero, cambielo...!!! ",
         CampoUsuario::Dni);
    caso("dni corto", [](DatosUsuario& d) { d.dni = "4123456"; }, " El Nº de D.N.I. debe tener 8 dígitos ",
         CampoUsuario::Dni);
    caso("sin paterno", [](DatosUsuario& d) { d.paterno = ""; }, "Falta ingresar Apellido Paterno",
         CampoUsuario::Paterno);
    // A paternal surname of only spaces passes here, whereas RevisaPersona refuses one.
    caso("paterno en blanco pasa", [](DatosUsuario& d) { d.paterno = "  "; }, "", CampoUsuario::Ninguno);
    caso("sin materno", [](DatosUsuario& d) { d.materno = ""; }, "Falta ingresar Apellido Materno",
         CampoUsuario::Materno);
    caso("sin nombre", [](DatosUsuario& d) { d.nombre = ""; }, "Falta ingresar Nombre", CampoUsuario::Nombre);
    caso("sin login", [](DatosUsuario& d) { d.login = ""; }, "Falta ingresar Usuario - Login", CampoUsuario::Login);
    // Fifteen characters is the limit: sixteen are refused and fifteen pass.
    caso("login de 16", [](DatosUsuario& d) { d.login = "MVILLANUEVASANT1"; },
         "El Usuario - Login no puede tener más de 15 caracteres...!!!", CampoUsuario::Login);
    caso("login de 15", [](DatosUsuario& d) { d.login = "MVILLANUEVASANT"; }, "", CampoUsuario::Ninguno);
    caso("sin segunda clave", [](DatosUsuario& d) { d.clave2 = ""; }, "Debe ingresar contraseña",
         CampoUsuario::Clave);
    // Passwords are compared case-sensitively.
    caso("claves distintas por mayúsculas", [](DatosUsuario& d) { d.clave2 = "clave1"; }, "No coincide la contraseña",
         CampoUsuario::Clave);
    caso("clave de blancos", [](DatosUsuario& d) { d.clave = d.clave2 = "   "; },
         "La contraseña no puede ser solo espacios en blanco...!!!", CampoUsuario::Clave);
    caso("dni provisional", [](DatosUsuario& d) { d.dni = "99999999"; }, "Número de DNI no es correcto",
         CampoUsuario::Dni);
    // "Admin" is found because the lookup in revisaUsuario ignores case.
    caso("login ya registrado", [](DatosUsuario& d) { d.login = "Admin"; },
         "Usuario ya se encuentra registrado en la Base de Datos", CampoUsuario::Login);
    caso("dni ya registrado", [](DatosUsuario& d) { d.dni = "12345678"; }, "Número de DNI ya Existe",
         CampoUsuario::Dni);
    // When modifying an account with a stored password and both boxes empty, the account is
    // accepted and the password is not saved. Without a stored password, or with only one box
    // filled, a password is demanded.
    caso("modificar sin retipear la clave",
         [](DatosUsuario& d) {
             d.nuevo = false;
             d.login = "admin";
             d.claveGuardada = true;
             d.clave = d.clave2 = "";
         },
         "", CampoUsuario::Ninguno, false);
    caso("modificar una cuenta sin clave exige una",
         [](DatosUsuario& d) {
             d.nuevo = false;
             d.login = "admin";
             d.clave = d.clave2 = "";
         },
         "Debe ingresar contraseña", CampoUsuario::Clave);
    caso("modificar con una sola caja",
         [](DatosUsuario& d) {
             d.nuevo = false;
             d.login = "admin";
             d.claveGuardada = true;
             d.clave2 = "";
         },
         "Debe ingresar contraseña", CampoUsuario::Clave);
    // Modifying a login the lookup does not know is refused with focus on the name.
    caso("modificar una cuenta que no existe",
         [](DatosUsuario& d) {
             d.nuevo = false;
             d.login = "nadie";
         },
         "Existe un problema con el Usuario", CampoUsuario::Nombre);
    // On a first login as ADMIN, a maternal surname of " admin " must be changed. The provisional
    // document is checked before the surnames.
    caso("primera vez con apellido ADMIN",
         [](DatosUsuario& d) {
             d.nuevo = false;
             d.primeraVez = true;
             d.login = "ADMIN";
             d.materno = " admin ";
         },
         "Debe de cambiarse los apellidos", CampoUsuario::Paterno);
    caso("primera vez con dni provisional antes que apellidos",
         [](DatosUsuario& d) {
             d.nuevo = false;
             d.primeraVez = true;
             d.login = "ADMIN";
             d.dni = "99999999";
             d.paterno = "ADMIN";
         },
         "Número de DNI no es correcto", CampoUsuario::Dni);
}

void tst_reglas_catalogos::revisaUsuario() {
    QFETCH(DatosUsuario, datos);
    QFETCH(QString, mensaje);
    QFETCH(int, foco);
    QFETCH(bool, guardaClave);
    ConsultasUsuario q;
    // Logins match "ADMIN" in any case, and only "12345678" is a known document.
    q.loginExiste = [](const QString& l) { return l.compare("ADMIN", Qt::CaseInsensitive) == 0; };
    q.dniExiste = [](const QString& d) { return d == "12345678"; };
    const auto v = RevisaUsuario(datos, q);
    QCOMPARE(v.mensaje, mensaje);
    // Acceptance means an empty message.
    QCOMPARE(v.aceptado, mensaje.isEmpty());
    QCOMPARE(int(v.foco), foco);
    if (v.aceptado) QCOMPARE(v.guardaClave, guardaClave);
}

// Needed so DatosPersona can be a QTest data column.
Q_DECLARE_METATYPE(DatosPersona)

void tst_reglas_catalogos::revisaPersona_data() {
    QTest::addColumn<DatosPersona>("datos");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<int>("foco");
    // Each case starts from a person with no maternal surname and the default dorva, who passes,
    // and changes only what it names.
    auto caso = [](const char* nombre, const char* palabra, std::function<void(DatosPersona&)> cambia,
                   const char* mensaje, CampoPersona foco) {
        DatosPersona d;
        d.dni = "11111111";
        d.paterno = "RAMOS";
        d.nombres = "LUIS";
        d.establecimiento = "1234";
        d.palabra = QString::fromUtf8(palabra);
        cambia(d);
        QTest::newRow(nombre) << d << QString::fromUtf8(mensaje) << int(foco);
    };
    caso("válido sin materno", "Supervisor", [](DatosPersona&) {}, "", CampoPersona::Ninguno);
    caso("sin paterno", "Supervisor", [](DatosPersona& d) { d.paterno = "  "; },
         "No ingreso el Apellido Paterno del Supervisor...!", CampoPersona::Paterno);
    caso("sin nombres", "Vacunador", [](DatosPersona& d) { d.nombres = ""; },
         "No ingreso el Nombre del Vacunador...!", CampoPersona::Nombres);
    caso("sin dni", "Vacunador", [](DatosPersona& d) { d.dni = ""; }, "No ingreso el DNI del Vacunador...!",
         CampoPersona::Dni);
    // These messages have no surrounding spaces, unlike ValidaDni's zero message.
    caso("dni cero", "Supervisor", [](DatosPersona& d) { d.dni = "00000000"; },
         "El Nº de DNI no puede ser cero, cambielo...!!!", CampoPersona::Dni);
    // The document is checked before the establishment.
    caso("corto antes que establecimiento", "Supervisor",
         [](DatosPersona& d) {
             d.dni = "1111111";
             d.establecimiento = "";
         },
         "El Nº de D.N.I. debe tener 8 dígitos", CampoPersona::Dni);
    caso("dni ajeno", "Supervisor", [](DatosPersona& d) { d.dni = "22222222"; }, "Número de DNI ya Existe",
         CampoPersona::Dni);
    // When modifying without changing the document, even a saved short one like "123" is accepted,
    // so the document checks apply only when it changes.
    caso("modifica sin cambiar un dni corto guardado", "Supervisor",
         [](DatosPersona& d) {
             d.modifica = true;
             d.dni = d.dniAnterior = "123";
         },
         "", CampoPersona::Ninguno);
    caso("modifica hacia un dni ajeno", "Supervisor",
         [](DatosPersona& d) {
             d.modifica = true;
             d.dniAnterior = "11111111";
             d.dni = "22222222";
         },
         "Número de DNI ya Existe", CampoPersona::Dni);
    caso("sin establecimiento", "Supervisor", [](DatosPersona& d) { d.establecimiento = " "; },
         "No ingreso el Establecimiento al cual esta asignado...!", CampoPersona::Establecimiento);
    // With DORVA set, the code must be in the directorate's catalog.
    caso("DORVA de otra dirección", "Supervisor", [](DatosPersona& d) { d.establecimiento = "5678"; },
         "Codigo de Establecimiento Mal registrado...!", CampoPersona::Establecimiento);
    caso("no DORVA desconocido", "Supervisor",
         [](DatosPersona& d) {
             d.dorva = false;
             d.establecimiento = "1234";
         },
         "Codigo de Establecimiento No DORVA Mal registrado...!", CampoPersona::Establecimiento);
    // With DORVA unset, the trimmed code must be an institution's. "1234" is refused even though
    // it is in the catalog.
    caso("no DORVA institución", "Supervisor",
         [](DatosPersona& d) {
             d.dorva = false;
             d.establecimiento = " INS01 ";
         },
         "", CampoPersona::Ninguno);
}

void tst_reglas_catalogos::revisaPersona() {
    QFETCH(DatosPersona, datos);
    QFETCH(QString, mensaje);
    QFETCH(int, foco);
    ConsultasPersona q;
    // The base document "11111111" is not reported as existing, so the unchanged cases pass.
    q.dniExiste = [](const QString& d) { return d == "22222222" || d == "11111111x"; };
    q.establecimientoExiste = [](const QString& c) { return c == "1234"; };
    q.institucionExiste = [](const QString& c) { return c == "INS01"; };
    const auto v = RevisaPersona(datos, q);
    QCOMPARE(v.mensaje, mensaje);
    QCOMPARE(v.aceptado, mensaje.isEmpty());
    QCOMPARE(int(v.foco), foco);
}

// QTEST_APPLESS_MAIN runs the slots without creating an application object.
QTEST_APPLESS_MAIN(tst_reglas_catalogos)
#include "tst_reglas_catalogos.moc"
