/*
 * Holds the catalog screens' rules as plain functions over plain data. Each check returns a
 * verdict carrying a message, an icon flag and the field to focus, and the caller shows it.
 * Database knowledge arrives only as std::function lookups, and how an empty lookup counts differs
 * from check to check. The checks run in a fixed order, so only the first failure is reported.
 */
#include "catalogs/reglas_catalogos.h"

#include "core/arranque.h"
#include "platform/textnumber.h"

namespace catalogos {

namespace {
// True only for a non-empty run of ASCII digits; " 1234567" fails because of its blank.
bool soloDigitos(const QString& t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}
}  // namespace

VeredictoDni ValidaDni(const QString& texto, const std::function<bool(const QString&)>& existe) {
    // The blank test trims, but the later tests use the raw text. Example: "   " gives Vacio with
    // no message; "0000000" and "12a" give Cero with the critical icon; "1234567" gives Corto. No
    // upper length is enforced here, so "123456789" goes on to the existence lookup, and that
    // lookup runs only when one is given.
    if (texto.trimmed().isEmpty()) return {Dni::Vacio, {}, false};
    if (!soloDigitos(texto) || textnumber::Val(texto) == 0)
        return {Dni::Cero, QString::fromUtf8(" El Nº de DNI no puede ser cero, cambielo...!!! "), true};
    if (texto.size() < 8) return {Dni::Corto, QString::fromUtf8("Ingrese 8 dígitos"), false};
    if (existe && existe(texto)) return {Dni::Existe, QString::fromUtf8("Número de DNI ya Existe"), false};
    return {Dni::Valido, {}, false};
}

QString GeneraLogin(const QString& actual, const QString& nombres, const QString& paterno,
                    const QString& materno) {
    // The administrator's login is matched ignoring case and returned unchanged. Otherwise ("ana",
    // "perez", "gomez") gives "APEREZG", and empty names simply add nothing.
    if (actual.toUpper() == QLatin1String("ADMIN")) return actual;
    return (nombres.trimmed().left(1) + paterno.trimmed() + materno.trimmed().left(1)).toUpper();
}

VeredictoUsuario RevisaUsuario(const DatosUsuario& d, const ConsultasUsuario& q) {
    auto rechaza = [](const char* mensaje, CampoUsuario foco, bool critico = false) {
        VeredictoUsuario v;
        v.aceptado = false;
        v.mensaje = QString::fromUtf8(mensaje);
        v.foco = foco;
        v.critico = critico;
        return v;
    };
    // This emptiness test does not trim, so " " passes it and is then rejected as zero with the
    // critical icon. abreDni asks the screen to make the document box editable again.
    if (d.dni.isEmpty()) return rechaza("Falta ingresar D.N.I. del Usuario...!!!", CampoUsuario::Dni);
    if (!soloDigitos(d.dni) || textnumber::Val(d.dni) == 0) {
        auto v = rechaza(" El Nº de DNI no puede ser cero, cambielo...!!! ", CampoUsuario::Dni, true);
        v.abreDni = true;
        return v;
    }
    // A user's document must have exactly 8 characters, unlike a person's, which must merely have
    // at least 8.
    if (d.dni.size() != 8) {
        auto v = rechaza(" El Nº de D.N.I. debe tener 8 dígitos ", CampoUsuario::Dni);
        v.abreDni = true;
        return v;
    }
    // The name fields are tested untrimmed here, so a box of blanks passes these checks.
    if (d.paterno.isEmpty()) return rechaza("Falta ingresar Apellido Paterno", CampoUsuario::Paterno);
    if (d.materno.isEmpty()) return rechaza("Falta ingresar Apellido Materno", CampoUsuario::Materno);
    if (d.nombre.isEmpty()) return rechaza("Falta ingresar Nombre", CampoUsuario::Nombre);
    if (d.login.isEmpty()) return rechaza("Falta ingresar Usuario - Login", CampoUsuario::Login);
    // A login the box cannot hold would be cut when it travels to the level above.
    if (d.nuevo && d.login.trimmed().size() > kLargoLogin)
        return rechaza("El Usuario - Login no puede tener más de 15 caracteres...!!!", CampoUsuario::Login);
    // The login screen takes ASCII letters and digits only.
    if (d.nuevo && !LoginValido(d.login.trimmed()))
        return rechaza("El Usuario - Login solo puede tener letras sin tilde ni Ñ (A-Z) y dígitos (0-9), "
                       "verifique...!!!",
                       CampoUsuario::Login);

    // Password boxes never show the stored password: both left empty while
    // modifying an account that has one keep it as it is.
    const bool conservaClave = !d.nuevo && d.claveGuardada && d.clave.isEmpty() && d.clave2.isEmpty();
    // Example: modifying an account that has a password, with both boxes empty, keeps that
    // password and returns guardaClave false. Filling only one box falls through and is rejected
    // as missing.
    if (!conservaClave) {
        if (d.clave.isEmpty() || d.clave2.isEmpty()) return rechaza("Debe ingresar contraseña", CampoUsuario::Clave);
        if (d.clave != d.clave2) return rechaza("No coincide la contraseña", CampoUsuario::Clave);
        // Blanks alone would leave the account without a password, for the
        // next person at the login to set.
        if (d.clave.trimmed().isEmpty())
            return rechaza("La contraseña no puede ser solo espacios en blanco...!!!", CampoUsuario::Clave);
    }

    // The provisional document is refused after the password checks, for new and modified accounts
    // alike.
    if (d.dni.trimmed() == QLatin1String(kDniProvisional))
        return rechaza("Número de DNI no es correcto", CampoUsuario::Dni);
    // A new account needs an unused login and document, and a missing lookup counts as unused. A
    // modified account must still be found by its login; a missing lookup counts as not found, and
    // the rejection puts the focus on Nombre.
    if (d.nuevo) {
        if (q.loginExiste && q.loginExiste(d.login.trimmed()))
            return rechaza("Usuario ya se encuentra registrado en la Base de Datos", CampoUsuario::Login);
        if (q.dniExiste && q.dniExiste(d.dni)) return rechaza("Número de DNI ya Existe", CampoUsuario::Dni);
    } else if (!q.loginExiste || !q.loginExiste(d.login.trimmed())) {
        return rechaza("Existe un problema con el Usuario", CampoUsuario::Nombre);
    }
    // During the first run, a surname equal to ADMIN in any case must be replaced.
    if (d.primeraVez && (d.paterno.trimmed().toUpper() == QLatin1String("ADMIN") ||
                         d.materno.trimmed().toUpper() == QLatin1String("ADMIN")))
        return rechaza("Debe de cambiarse los apellidos", CampoUsuario::Paterno);

    VeredictoUsuario ok;
    ok.guardaClave = !conservaClave;
    return ok;
}

// Example: modifying 12345678 and leaving it unchanged gives false. Changing it, or adding a new
// person, gives true.
bool DniBajoRevision(const DatosPersona& d) { return !d.modifica || d.dni != d.dniAnterior; }

VeredictoPersona RevisaPersona(const DatosPersona& d, const ConsultasPersona& q) {
    auto rechaza = [](const QString& mensaje, CampoPersona foco, bool exclamacion = true) {
        VeredictoPersona v;
        v.aceptado = false;
        v.mensaje = mensaje;
        v.foco = foco;
        v.exclamacion = exclamacion;
        return v;
    };
    const QString quien = d.palabra;
    // Checked in this order: paternal surname, given names, document presence, zero value, then
    // length and existence under revision, then the establishment. The maternal surname is never
    // required, and no all-digits test is made here.
    if (d.paterno.trimmed().isEmpty())
        return rechaza("No ingreso el Apellido Paterno del " + quien + "...!", CampoPersona::Paterno);
    if (d.nombres.trimmed().isEmpty())
        return rechaza("No ingreso el Nombre del " + quien + "...!", CampoPersona::Nombres);
    if (d.dni.trimmed().isEmpty()) return rechaza("No ingreso el DNI del " + quien + "...!", CampoPersona::Dni);
    if (textnumber::Val(d.dni) == 0)
        return rechaza(QString::fromUtf8("El Nº de DNI no puede ser cero, cambielo...!!!"), CampoPersona::Dni);
    if (DniBajoRevision(d)) {
        // These two rejections use the information icon; the others keep the exclamation default.
        if (d.dni.size() < 8)
            return rechaza(QString::fromUtf8("El Nº de D.N.I. debe tener 8 dígitos"), CampoPersona::Dni, false);
        if (q.dniExiste && q.dniExiste(d.dni))
            return rechaza(QString::fromUtf8("Número de DNI ya Existe"), CampoPersona::Dni, false);
    }
    const QString codigo = d.establecimiento.trimmed();
    if (codigo.isEmpty())
        return rechaza("No ingreso el Establecimiento al cual esta asignado...!", CampoPersona::Establecimiento);
    // DORVA chooses between the directorate's establishments and the institutions. A missing
    // lookup counts as a rejection in either case.
    if (d.dorva && !(q.establecimientoExiste && q.establecimientoExiste(codigo)))
        return rechaza("Codigo de Establecimiento Mal registrado...!", CampoPersona::Establecimiento);
    if (!d.dorva && !(q.institucionExiste && q.institucionExiste(codigo)))
        return rechaza("Codigo de Establecimiento No DORVA Mal registrado...!", CampoPersona::Establecimiento);
    // An empty verdict means accepted, with nothing to show and no field to focus.
    return {};
}

}  // namespace catalogos
