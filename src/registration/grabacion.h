// grabacion.h — writing a formulario into Registro: a new one numbered from
// the installation's counter, a modified one replaced whole, in one
// transaction.
#pragma once
#include "platform/database.h"
#include "registration/reglas.h"
#include "registration/sentencias.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

class Database;

namespace registro {

// The data-entry point and the user that stamp every written row.
struct Punto {
    QString tipo;            // gTipo
    qint64 codDisa = 0;      // gCodDisa
    QString codRed;          // gCodRed
    QString codMRed;         // gCodMRed
    qint64 codEst = 0;       // gCodEst
    QString usuarioDni;      // gDniUsuario
};
// The point of the program-wide values.
Punto PuntoActual();

struct Grabado {
    QString nroFormula;      // the number written (new: the one issued)
    int filas = 0;           // rows written
    QString mensaje;         // the closing message, for the "Sistema" box
};

// The age group of an age (T_GrpoEdad): the one lookup of the rules and of
// the write. The ages of a whole formulario are read in one statement;
// an age that was not read with them is looked up on its own.
class GruposEdad {
public:
    explicit GruposEdad(Sentencias& s) : m_s(s) {}
    // The groups of the ages of every row of the formulario that is written.
    void leeFormulario(const Grilla& g);
    // The group's code; empty when T_GrpoEdad has none for the age.
    QString de(const QString& tipoEdad, int edad);
private:
    Sentencias& m_s;
    QHash<QString, QString> m_leidos;   // by age type and age, as de() takes them
};

// The age of a row as it is written: the male age cell when it holds
// anything, else the female one; Edad from its first three characters,
// TipoEdad its fourth.
struct EdadGrabada {
    int columna = ColEdadM;
    QString sexo;            // "M" or "F"
    int edad = 0;
    QString tipo;
};
EdadGrabada LeeEdadGrabada(const FilaGrid& f);
// A row is written when its district and its dose are filled.
inline bool SeGraba(const FilaGrid& f) { return !f[ColUbigeo].isEmpty() && !f[ColDosis].isEmpty(); }
// The refusal of a row whose age has no group.
QString SinGrupoEdad(int fila);

// Writes the formulario: a new one (modificado empty) under the counter plus
// one; a modified one under its remembered key, its rows replaced and its
// creation stamps kept. All or nothing: on any failure the database and the
// counter are as they were and the error (DbError) propagates. A written row
// without an age group fails the write, naming the row. `ahora` defaults to
// the clock seam's day and time, read once.
Grabado GrabaFormularioA1(Database& db, const Cabecera& c, const Grilla& g,
                          const std::optional<ClaveFormulario>& modificado, const Punto& p,
                          std::optional<QDateTime> ahora = std::nullopt);
// The same write with the statements its caller keeps from one save to the next.
Grabado GrabaFormularioA1(Sentencias& s, const Cabecera& c, const Grilla& g,
                          const std::optional<ClaveFormulario>& modificado, const Punto& p,
                          std::optional<QDateTime> ahora = std::nullopt);

}  // namespace registro
