// reglas_catalogos.h — the rules of the user, supervisor and vaccinator
// screens: the name-box key rule, the document rule, the login made from the
// names and the checks of both saves. No widget and no database handle: the
// screens pass in what they looked up and show the verdict.
#pragma once
#include "core/campos.h"

#include <QString>
#include <functional>

namespace catalogos {

// The name boxes' key rule is the core's, shared with the card screens.
using ::FiltraTeclaLetra;
using ::FiltraTeclaLetraAvanza;

// The document rule of the catalog screens' document boxes.
enum class Dni { Vacio, Cero, Corto, Existe, Valido };
struct VeredictoDni {
    Dni resultado;
    QString mensaje;         // empty when nothing is shown
    bool critico = false;    // critical icon; information otherwise
};
// `existe` tells whether another account or person already has the document.
VeredictoDni ValidaDni(const QString& texto, const std::function<bool(const QString&)>& existe);

// The login proposed for a new account: the first letter of the given names,
// the paternal surname and the first letter of the maternal surname, in upper
// case. A login box that holds the administrator's login is never replaced.
QString GeneraLogin(const QString& actual, const QString& nombres, const QString& paterno,
                    const QString& materno);

inline constexpr int kLargoLogin = 15;           // the login box's width
inline constexpr const char* kDniProvisional = "99999999";

// ---- the user account's save ----
enum class CampoUsuario { Ninguno, Dni, Paterno, Materno, Nombre, Login, Clave };
struct DatosUsuario {
    QString dni, paterno, materno, nombre, login, clave, clave2;   // Text7, Text5, Text6, Text2, Text1, Text3, Text4
    bool nuevo = true;              // edit mode new; false: modify (first run included)
    bool primeraVez = false;        // the first-run values are in force
    bool claveGuardada = false;     // the account being modified already has a password
};
struct ConsultasUsuario {
    std::function<bool(const QString&)> loginExiste;    // ignoring case
    std::function<bool(const QString&)> dniExiste;
};
struct VeredictoUsuario {
    bool aceptado = true;
    QString mensaje;
    bool critico = false;
    CampoUsuario foco = CampoUsuario::Ninguno;
    bool abreDni = false;           // the document box is made editable before the focus goes there
    bool guardaClave = true;        // false: the stored password stays as it is
};
VeredictoUsuario RevisaUsuario(const DatosUsuario& d, const ConsultasUsuario& q);

// ---- the supervisor's or vaccinator's save ----
enum class CampoPersona { Ninguno, Dni, Paterno, Nombres, Establecimiento };
struct DatosPersona {
    QString dni, paterno, materno, nombres, establecimiento;   // TxtDni, Text1, Text2, Text3, Text4
    bool modifica = false;
    QString dniAnterior;            // the document before editing
    bool dorva = true;              // Check1
    QString palabra;                // "Supervisor" or "Vacunador"
};
struct ConsultasPersona {
    std::function<bool(const QString&)> dniExiste;               // in the screen's own table
    std::function<bool(const QString&)> establecimientoExiste;   // the directorate's establishments
    std::function<bool(const QString&)> institucionExiste;       // Institucion.CUnionIns
};
struct VeredictoPersona {
    bool aceptado = true;
    QString mensaje;
    bool exclamacion = true;        // exclamation icon; information otherwise
    CampoPersona foco = CampoPersona::Ninguno;
};
// Whether the document is checked at all: always for a new person, and for a
// modified one when its document was changed.
bool DniBajoRevision(const DatosPersona& d);
VeredictoPersona RevisaPersona(const DatosPersona& d, const ConsultasPersona& q);

}  // namespace catalogos
