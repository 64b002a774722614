// modulo.h — the shared procedures of the core: start-up, the one-value
// lookup, the report data source and the card dose check.
#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

class Database;
class QWidget;

// Opens gConexion on the data folder's database with the installation's key.
// Throws std::runtime_error whose text says, in Spanish, what is wrong with
// the settings or the database and what to do.
void AbreConexion();

// The program's regional formats are its own (platform/formats.h); nothing
// outside the process changes. Kept for the start-up order; always true.
bool SeteaConfiguracionRegional(QString& mensaje);

QString DameNombrePC();
QString DameUsuarioWindows();

// The value of CampoDevolver in the first row of Tabla whose CampoClave equals
// Valor: Tipo 1 compares as text, Tipo 2 as the leading number of Valor.
// Returns the whole number 0 when no row matches and "" when the value is Null.
// Column and table names come only from the program's code; Valor is bound.
QVariant DevuelveValor(const QString& CampoClave, const QString& CampoDevolver, const QString& Tabla,
                       const QString& Valor, int Tipo);
// The same lookup on a connection of the caller's (the data functions).
QVariant DevuelveValor(Database& db, const QString& CampoClave, const QString& CampoDevolver, const QString& Tabla,
                       const QString& Valor, int Tipo);
// True when a DevuelveValor result means "no row".
bool SinFila(const QVariant& resultado);

// Registers the report data source "RUZOZUV" once per run, opens a test
// connection through it and warns when the main connection is closed.
void CreaDSN(QWidget* parent = nullptr);

// The card's dose order and interval check; the verdict is left in gDosisErrada.
void ValidaDosis(const QString& carnet, const QString& dosis, const QDate& fechaVac, QWidget* parent = nullptr);
