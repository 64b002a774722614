// sesion.h — what the login and the main window read: the account, the
// installation's configuration row, the name of the data-entry point and
// where the directorate stands. Plain functions over a connection; they
// throw DbError and show nothing.
#pragma once
#include "platform/database.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace sesion {

// The account whose login is `login` ignoring case (every column of T_Usuario).
std::optional<Row> Cuenta(Database& db, const QString& login);
// The user's name as the main window's status bar shows it after the login:
// the given names, a blank and the paternal surname of the account's row.
QString NombreUsuario(const Row& cuenta);
// Stores the hash as the account's password.
void GuardaClave(Database& db, const QVariant& login, const QString& hash);
// The installation's configuration (T_Sistema's first row); none before the
// first configuration.
std::optional<Row> Configuracion(Database& db);

// The name of the data-entry point that the main window's caption shows:
// the directorate's name (tipo 1), "Red " and the network's (2), "MicroRed "
// and the micro-network's (3), the establishment's (4). A network or
// micro-network that is not found exactly once gives "". Names of directorate
// and establishment are read as DevuelveValor reads them.
QVariant NombrePunto(Database& db, int tipo, const QVariant& disa, const QVariant& red, const QVariant& microRed,
                     qint64 establecimiento);

// Where the directorate's seat stands: its department, province and district
// codes and names, and the directorate's name. A province or district that
// is not found is absent.
struct SedeDisa {
    QVariant codDpto = QString(), codProv = QString();
    QString codDist, nomDisa;
    QVariant desDpto;
    std::optional<QVariant> desProv, desDist;
};
SedeDisa Sede(Database& db, const QVariant& disa);

}  // namespace sesion
