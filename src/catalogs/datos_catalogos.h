// datos_catalogos.h — what the user, supervisor and vaccinator screens read
// from and write to the database. Plain functions over a connection; they
// throw DbError and show nothing. The checks are reglas_catalogos'.
#pragma once
#include "catalogs/reglas_catalogos.h"
#include "platform/database.h"

#include <QDate>
#include <QString>
#include <optional>

namespace catalogos {

// ---- accounts (T_Usuario) ----
// The account whose login is `login` ignoring case, "Ñ" and "ñ" included
// (the connection's NOCASE folds every letter): its rowid as "fila",
// CUsuario and CCla_Usu; none when there is no such account.
std::optional<Row> CuentaDeLogin(Database& db, const QString& login);
// The account (login trimmed) has a password stored.
bool TieneClave(Database& db, const QString& login);
bool DniDeUsuarioExiste(Database& db, const QString& dni);
ConsultasUsuario ConsultasDeUsuarios(Database& db);
// Writes an account that RevisaUsuario accepted: a new one under its login
// in lower case, or the modified one found by its login (its document too
// while the first-run values are in force). The password is stored as a
// hash, and only when guardaClave. `hoy` is the date stamped.
void GrabaCuenta(Database& db, const DatosUsuario& d, bool guardaClave, const QDate& hoy);
// The installation's data-entry point has been configured (T_Sistema.CTipo).
bool PuntoConfigurado(Database& db);

// ---- supervisors (Integrante) and vaccinators (T_Vacunador) ----
struct FichaPersona {
    QString paterno, materno, nombres, codEst;   // "" for what the row lacks
};
// The person of `tabla` with document `dni`; every field "" when none.
FichaPersona LeePersona(Database& db, const QString& tabla, const QString& dni);
// The name of the establishment a person is assigned to, trimmed; "0" when
// the code names none.
QString NombreEstablecimientoAsignado(Database& db, const QString& codigo);
bool DniDePersonaExiste(Database& db, const QString& tabla, const QString& dni);
// The lookups of RevisaPersona: the document in `tabla`, the establishment
// among directorate `disa`'s, the institution.
ConsultasPersona ConsultasDePersonas(Database& db, const QString& tabla, qint64 disa);
// A modified person whose document changed: the save moves the formularios too.
inline bool CambiaDocumento(const DatosPersona& d) { return d.modifica && d.dni != d.dniAnterior; }
// Writes a person that RevisaPersona accepted: a new row; the same row
// updated; or, when the document changed, the person under the new document
// together with every Registro row whose `columnaRegistro` (CSuperDNI,
// CVacuDNI) named the old one, all or nothing. Returns the document written.
QString GrabaPersona(Database& db, const QString& tabla, const QString& columnaRegistro, const DatosPersona& d);

}  // namespace catalogos
