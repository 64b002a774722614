// produccion.h — what the two production screens share without a widget:
// the selection formulas and parameters of the production per vaccinator and
// per data-entry user, the report file of each level, and the rows of their
// lists and people look-ups.
#pragma once
#include "platform/database.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace produccion {

// "name ; value; TRUE", as the report control takes a parameter.
QString Parametro(const QString& nombre, const QString& valor);

// ---- production per vaccinator ----

// "Consolidación a nivel de :" — Option9, Option6, Option7, Option8.
enum class Nivel { Todos, Red, Hospital, Otros };

struct EleccionVacunador {
    int jornada = 1;                  // 1, 2 or 3
    QString textoJornada;             // "1ra Jornada" ...
    QString dni;                      // empty: every vaccinator ("Todos")
    Nivel nivel = Nivel::Todos;
    qint64 disa = 0;                  // gCodDisa
    QString nomDisa;                  // Label5
    // Bound codes and shown texts of DataCombo3, DataCombo1 and DataCombo2;
    // an empty code is a list without a choice.
    QString red, textoRed;
    QString microred, textoMicroRed;
    QString establecimiento, textoEstablecimiento;
    QDate desde, hasta;
};

struct Seleccion {
    QString formula;
    QStringList parametros;           // by index, each "name ; value; TRUE"
    QString archivo;                  // report file in the data folder
};

// Under "RED" the deepest level whose list holds a real choice: an unchosen
// list, the catalog's "00" row and the all-establishments row (code 0) all
// stand for every entry of their level.
enum class Alcance { Directorate, Red, MicroRed, Establecimiento };
Alcance AlcanceRed(const EleccionVacunador& e);
// True when an establishment list's code stands for all of them: no choice,
// or the code whose value is 0.
bool TodosLosEstablecimientos(const QString& codigo);
// True when a network, micro-network or institution code stands for all.
bool TodosLosCodigos(const QString& codigo);

Seleccion ArmaSeleccionVacunador(const EleccionVacunador& e);

// ---- production per data-entry user ----

struct EleccionDigitador {
    int jornada = 1;
    QString textoJornada;
    QString usuario;                  // login code; empty: every user ("Todos")
    QString nomDisa;
    QDate desde, hasta;
};
Seleccion ArmaSeleccionDigitador(const EleccionDigitador& e);

// ---- the lists of the production per vaccinator, over gCodDisa ----
// Code first, label second, as LlenaCombo takes them. Throw DbError.
ResultSet Redes();                                        // labelled, by code
ResultSet MicroRedes(const QString& red);                 // labelled, by code
// The all-establishments row (code 0) and the micro-network's
// establishments, labelled, by name.
ResultSet Establecimientos(const QString& red, const QString& microred);
// The all-establishments row and the directorate's hospitals and
// institutes, bare names, by name.
ResultSet Hospitales();
ResultSet Instituciones();                                // CUnionIns, CDesIns

// ---- the hidden level lists of the production per user ----
ResultSet RedesSinEstado();                               // CDes_RED as stored
ResultSet MicroRedesSinEstado(const QString& red);        // and the "00" rows
ResultSet EstablecimientosConTipo(const QString& red, const QString& microred);  // prefix, no status

// ---- people ----
struct Usuario {
    bool encontrado = false;
    QString dni, nombreCompleto, login;
};
// The user with this document (T_Usuario.DNI). Throws DbError.
Usuario UsuarioPorDni(const QString& dni);
// The user with this login code (T_Usuario.CUsuario). Throws DbError.
Usuario UsuarioPorLogin(const QString& login);
// Whether a vaccinator has this document. Throws DbError.
bool ExisteVacunador(const QString& dni);

}  // namespace produccion
