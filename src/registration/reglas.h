// reglas.h — the rules of the registration grid, without widgets: the readings
// of a cell (number, age text, person key), the rules of each column when a
// cell is confirmed, the row checks of the grid's Enter, and the checks of a
// whole formulario before it is saved. The screen shows the messages and
// moves the focus; the rules only say what was refused and where.
#pragma once
#include "platform/notice.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <optional>

class Database;

namespace registro {

class Sentencias;

// Columns of Grid1.
enum Col {
    ColNro = 0, ColDniOculto = 1, ColDni = 2, ColOrden = 3, ColUbigeo = 4, ColDistrito = 5,
    ColEdadM = 6, ColEdadF = 7, ColMesGes = 8, ColDosis = 9, ColRiesgo = 10, ColCoMor = 11,
    ColMarca = 12, kColumnasGrilla = 13
};
inline constexpr int NumColumnas = 12;
// A column's name as the messages about a cell give it ("NºDosis").
QString NombreColumna(int columna);
inline constexpr int kDiasEntreDosis = 28;

// The texts of one grid row, by grid column.
struct FilaGrid {
    std::array<QString, kColumnasGrilla> celda;
    QString& operator[](int c) { return celda[size_t(c)]; }
    const QString& operator[](int c) const { return celda[size_t(c)]; }
    bool cargada() const { return celda[ColMarca] == QLatin1String("1"); }   // loaded-row marker
    // Filled: one of the columns 4, 7, 8, 9, 10, 11 holds something.
    bool llena() const;
};
// The person rows of the grid: grilla[0] is grid row 1. Rows are 1-based in
// every function below (fila 1 = grilla[0]).
using Grilla = QList<FilaGrid>;

// A formulario is known by its establishment, number and vaccination date.
struct ClaveFormulario {
    qint64 codEst = 0;
    QString nroFormula;
    QDate fechaVac;
};

// The header boxes of the screen.
struct Cabecera {
    QString codEst;          // txtcodigo
    QString nomEst;          // txtestablecimiento
    QString nroFormula;      // Text3
    QDate fechaVac;          // DTPicker1
    QString codIns;          // bound code of DataComboInst ("" or "00": none chosen)
    QString vacunadorDni;    // Text4
    QString supervisorDni;   // TxtDni
};

// The screen's limits and the formulario being modified.
struct Contexto {
    int maxGrupoRiesgo = 0;      // largest CCod_GRi of T_GrpoRi
    int maxCoMorbilidad = 0;     // largest CCod_CoMor of T_CoMorbilidad
    int diasEntreDosis = kDiasEntreDosis;
    QDate fechaVac;              // DTPicker1
    // The loaded formulario (modify mode). It is the only formulario that the
    // lookups of doses and first doses leave out; a new one leaves out nothing.
    std::optional<ClaveFormulario> cargado;
};

// The outcome of a cell rule or a row check.
struct Veredicto {
    bool aceptado = true;
    QString mensaje;
    NoticeIcon icono = NoticeIcon::Information;   // the box is titled "Sistema"
    bool mensajeCelda = false;       // refused by the cell message: select the editor's text and focus it
    QString valor;                   // accepted: the text for the cell
    QString editor;                  // refused: what the editor holds afterwards
    // Second-dose prefill: the row with columns 4 to 11 filled from the
    // person's first dose. It stands even when a later rule refuses.
    std::optional<FilaGrid> prefill;
    bool vaciaMarca = false;         // empty the loaded-row marker (column 12)
    explicit operator bool() const { return aceptado; }
};

// A refusal of the save.
struct Rechazo {
    QString mensaje;
    NoticeIcon icono = NoticeIcon::Critical;
    bool sinTitulo = false;          // the box takes the application's title instead of "Sistema"
    enum Foco { Ninguno, Celda, Institucion, Fecha, Codigo, Vacunador, Supervisor } foco = Ninguno;
    int fila = 0, columna = 0;       // the grid cell, when foco is Celda
};

// ---- readings of a cell ----
// An age text: trimmed, "0000" put in front, the last four characters upper-cased.
QString TextoEdad(const QString& celda);
struct Edad {
    QString texto;      // the four characters
    int numero = 0;     // numeric value of the first three
    QChar tipo;         // 'A' years, 'M' months, or whatever stands there
    bool anios() const { return tipo == QLatin1Char('A'); }
    bool meses() const { return tipo == QLatin1Char('M'); }
};
Edad LeeEdad(const QString& celda);
// Column 2 followed by the trimmed column 3.
QString ClavePersona(const FilaGrid& f);
// 25 -> "000025": the trimmed text after "000000", cut to its last six characters.
QString FormateaNroFormulario(const QString& texto);

// ---- the hints of the code cells ----
// The codes that a code table offers, 1 to its largest code: "1,2,3,4,5,6".
QString CodigosHasta(int maximo);
// The hint lines of the risk and co-morbidity cells, from the tables' largest codes.
QString AyudaRiesgo(int maxGrupoRiesgo);
QString AyudaCoMorbilidad(int maxCoMorbilidad);

// Each rule that reads the database comes in two forms: on a connection,
// with its statements prepared for that one call, and on the statements
// that a screen keeps (Sentencias) from one call to the next.

// ---- the cell editor ----
// Letters and digits let through while typing in a column (true = let through).
bool TeclaCelda(int columna, QChar c);
// The rules of a confirmed cell (Enter in Text7) of columns 2, 3 and 6 to 11.
// Columns without rules accept with an empty valor (the editor's text is dropped).
Veredicto ConfirmaCelda(Database& db, const Grilla& g, int fila, int columna, const QString& textoEditor,
                        const Contexto& ctx);
Veredicto ConfirmaCelda(Sentencias& s, const Grilla& g, int fila, int columna, const QString& textoEditor,
                        const Contexto& ctx);

// ---- the grid's Enter ----
// Enter on the child order: the same person twice in the grid, the
// second-dose prefill (in prefill), and a first dose as an adult on record
// (only for an unmarked row).
Veredicto RevisaPersonaEnGrilla(Database& db, const Grilla& g, int fila, const Contexto& ctx);
Veredicto RevisaPersonaEnGrilla(Sentencias& s, const Grilla& g, int fila, const Contexto& ctx);
// Enter on the dose: the same dose on record and, for dose 2, a first dose too recent.
Veredicto RevisaDosis(Database& db, const Grilla& g, int fila, const Contexto& ctx);
Veredicto RevisaDosis(Sentencias& s, const Grilla& g, int fila, const Contexto& ctx);

// ---- the save ----
// The checks of "&Grabar" before the question, in order; the first refusal.
// Every cell rule runs again on every filled row, loaded rows included (with
// the dose's lookups against Registro, the loaded formulario left out), and
// every row to be written must have an age group. The lookups of every row
// run as one statement over the formulario's rows.
std::optional<Rechazo> RevisaFormulario(Database& db, const Cabecera& c, const Grilla& g, const Contexto& ctx,
                                        std::optional<QDate> inicioJornada, QDate hoy);
std::optional<Rechazo> RevisaFormulario(Sentencias& s, const Cabecera& c, const Grilla& g, const Contexto& ctx,
                                        std::optional<QDate> inicioJornada, QDate hoy);
// The question before the save.
QString PreguntaGrabar(const Cabecera& c, bool modifica);
// The header references, checked after the user says Yes.
std::optional<Rechazo> RevisaReferencias(const Cabecera& c);
// Rows that the user registered today (FecReg today under the user's document).
int RegistrosDelDia(Database& db, const QString& dni, QDate hoy);
int RegistrosDelDia(Sentencias& s, const QString& dni, QDate hoy);

}  // namespace registro
