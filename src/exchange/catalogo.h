// catalogo.h — the catalog archive: a zip archive, protected with the catalog
// password, holding six dBase files that update the network and geography
// catalogs. It is made outside the program; here are its files, the tables
// they are imported as, every field the update reads and how each value is
// taken and checked. No widget.
#pragma once
#include "exchange/archivozip.h"
#include "exchange/tabladbf.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

namespace catalogo {

// How a field's value is taken.
enum class Toma {
    Texto,            // text; Null is the empty text
    Codigo,           // a key code: exactly two characters
    CodigoOpcional,   // a code of another catalog: empty or two characters
    Entero16,         // a whole number from -32768 to 32767
    Entero32,         // a whole number of the 32-bit signed range
    Numero,           // a number; empty is 0
    FechaTexto,       // text; empty is the day of the update as "dd/MM/yyyy"
    Leido             // must be in the file; its value is not used
};

struct Campo {
    QString campo;      // the field, as the update names it (letter case of the file does not matter)
    Toma toma;
    QString destino;    // the catalog column it is written into ("T_Establec.CCodTEst"); "" when none
};

struct Archivo {
    QString archivo;    // "vrelesta.dbf"
    QString tabla;      // "vrelestab"
    QList<Campo> campos;
    TablaDbf dbf() const;   // the import's description: every field read as text, into a temporary table
};

// vrelesta, vrelmicr, vrelRede, vreldpto, vrelprov, vreldist: the order of
// the check and of the import.
const QList<Archivo>& Archivos();
const Archivo& PorTabla(const QString& tabla);    // letter case ignored
// The archive as the shared unpacking takes it in: the six files checked,
// imported, deleted and dropped in the order above; the status line after
// the extraction ends in ".zip".
const ArchivoIntercambio& Paquete();

// A value of the archive that the update cannot take. The text names the
// file, the row (its place among the file's records, 1 upward) and the field.
class ValorInvalido : public std::runtime_error {
public:
    ValorInvalido(const QString& archivo, qint64 fila, const QString& campo, const QString& motivo);
    QString message() const { return QString::fromUtf8(what()); }
    QString archivo, campo;
    qint64 fila;
};

// Checks one value as the field takes it, and against the width or range of
// the column it is written into (anchos.h); throws ValorInvalido.
void VerificaValor(const Archivo& a, qint64 fila, const Campo& c, const QVariant& valor);

}  // namespace catalogo
