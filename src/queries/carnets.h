// carnets.h — the statements of the card screens over the card/jornada
// columns of Registro: the consult by card, names and surnames, the
// duplicates through the duplicate-check views, and the card correction.
// No widget: the screens pass the boxes' texts and show the verdicts.
#pragma once
#include "platform/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace carnets {

inline constexpr int kLargoDigitos = 7;     // the card's digits after the acronym

// The card box's text on leaving it: the last seven characters of "0000000"
// followed by the trimmed text ("12" -> "0000012", "" -> "0000000").
QString RellenaCarnet(const QString& texto);
// A card is searched when the box holds a number above zero.
bool HayCarnet(const QString& digitos);

enum class Modo { Ninguno, Consultar, Duplicados };
enum class Jornada { Ninguna, Primera, Segunda, Tercera, Todas };
enum class Por { Carnet, Nombres, CarnetNombres };
// The two screens read the same rows with their own columns: the query
// screen thirteen (without NJornada in duplicates mode), the correction
// screen fifteen in both modes, its keys among them.
enum class Columnas { Consulta, Correccion };

struct Busqueda {
    QString acronimo;       // the acronym list's text
    QString digitos;        // the card box
    QString nombres;        // part of the given names
    QString apellidos;      // part of the surnames
};

struct Sentencia {
    QString sql;
    QVariantList valores;
    QString mensaje;        // not empty: no statement, the search stops with it
    bool valida() const { return mensaje.isEmpty(); }
};

// The consult: the card compared whole, names and surnames as substrings
// (their wildcards typed as plain characters), over ministry establishments
// and institutions outside the ministry; card descending, dose descending.
Sentencia SentenciaConsulta(Columnas columnas, const Busqueda& b);
// The duplicates of a jornada through the views: the first jornada by the
// views without dose, the others and "Todas" by the views per dose.
Sentencia SentenciaDuplicados(Columnas columnas, Por por, Jornada jornada);
// The statement of the chosen mode, or the message that stops the search.
Sentencia ArmaSentencia(Columnas columnas, Modo modo, const Busqueda& b, Por por, Jornada jornada);

// The grid's designed columns: caption and the result column bound to it.
struct ColumnaGrilla {
    QString titulo;
    QString campo;
};
QList<ColumnaGrilla> ColumnasGrilla(Columnas columnas);
// The rows with the grid's columns in the grid's order, each taken by name
// from the result (Null where the result has no such column).
ResultSet OrdenaColumnas(const ResultSet& filas, const QList<ColumnaGrilla>& columnas);

// ---- the correction ----
// The rows changed are those of one formulario (format, establishment and
// number), jornada and card: the key values as the chosen row holds them.
struct ClaveCarnet {
    QVariant formato;       // cformato
    QVariant codEst;        // CCod_Est
    QVariant nroFormula;    // NroFormula
    QVariant jornada;       // NJornada
    QString carnet;         // NroCarnet
};
struct Correccion {
    ClaveCarnet clave;
    QString carnetNuevo;
    QString nombres;
    QString apellidos;
    QString dosisElegida;   // the chosen row's dose, named first when it clashes
};
struct ResultadoCorreccion {
    enum Estado { Hecha, DosisRepetida, DosisRechazada };
    Estado estado = Hecha;
    QString dosis;          // DosisRepetida: the dose that the new card already holds
    int filas = 0;          // Hecha: the rows changed
};
// The new card of the edit row: the acronym followed by the seven digits.
QString CarnetNuevo(const QString& acronimo, const QString& digitos);
// In one transaction: when the card changes, no dose among the rows to
// change may already stand on the new card outside them (the first clash
// refuses the whole correction), then `aceptaDosis` (the dose order check,
// which tells its own refusal) must accept, then the rows are updated.
// Nothing changes unless the result is Hecha.
ResultadoCorreccion GrabaCorreccion(Database& db, const Correccion& c, const std::function<bool()>& aceptaDosis);

// The active directorates' codes and acronyms, by acronym: the lists of a
// card's acronym.
ResultSet Acronimos(Database& db);

}  // namespace carnets
