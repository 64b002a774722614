// reglas.cpp — the rules of the registration grid.
#include "registration/reglas.h"

#include "platform/database.h"
#include "platform/formats.h"
#include "platform/textnumber.h"
#include "registration/formulario_guardado.h"
#include "registration/grabacion.h"
#include "registration/sentencias.h"
#include "registration/valores_grilla.h"

#include <QSet>
#include <memory>
#include <algorithm>

namespace registro {

namespace {

using Icon = NoticeIcon;

// Shown when another row of this grid already holds the same DNI and order. ReglaDni and
// ReglaOrden show it in the cell's box.
const QString kDuplicadoEnFormulario =
    QStringLiteral("Este DNI y el Orden (Hijo) ya fueron ingresados en este formulario, verifique...!!!");
// Only a prefix. Callers append FormularioEncontrado, or at the save the formulario number and the
// establishment code, and then ", verifique...!!!".
const QString kIngresadoAnteriormente =
    QStringLiteral("Este DNI y el Orden (Hijo) ya fueron ingresados anteriormente en el formulario:");
// Its leading space is kept as written. CeldaVacia uses it, and so does the save when a row has a
// DNI but no other filled cell.
const QString kDatosVacios = QStringLiteral(" No se puede Guardar por que existe datos vacíos, verifique...!!!");

// Every numeric reading of a cell in this file goes through here, so cells are compared by their
// number and not by their text.
double Val(const QString& s) { return textnumber::Val(s); }

// A person as Registro keeps it: the document and the child order, each
// compared on its own so that the lookups use the index on both.
struct Persona {
    QString dni;
    QString orden;
};
// Both parts are trimmed, so an order typed as " 01" looks up the same stored rows as "01".
Persona PersonaDe(const QString& dni, const QString& orden) { return {dni.trimmed(), orden.trimmed()}; }

// The key of another row for the duplicate tests of the editor and of the
// grid's Enter: its document and its trimmed order, "00" when that is blank.
QString ClaveOtraFila(const FilaGrid& f) {
    // Only the order is trimmed; the DNI is taken as it stands in the cell.
    const QString orden = f[ColOrden].trimmed();
    // Examples: DNI 12345678 with a blank order gives "1234567800"; with order "03" it gives
    // "1234567803".
    return f[ColDni] + (orden.isEmpty() ? QStringLiteral("00") : orden);
}

// Rows are numbered from 1 and the row itself is skipped. Each call scans the whole grid.
bool OtraFilaTieneClave(const Grilla& g, int fila, const QString& clave) {
    for (int i = 1; i <= g.size(); ++i)
        if (i != fila && ClaveOtraFila(g[i - 1]) == clave) return true;
    return false;
}

// Any age in months counts as a child, and so does an age in years up to 9. So "009A" and "006M"
// are a child; "010A" is not.
bool EdadDeNino(const Edad& e) { return e.meses() || (e.anios() && e.numero <= 9); }
// The same test with a cut at 17 years: "016A" is a minor and "017A" is not.
bool EdadDeMenor(const Edad& e) { return e.meses() || (e.anios() && e.numero < 17); }

// Only valor is set, the text the caller writes back into the cell; every other field keeps its
// default.
Veredicto Acepta(const QString& valor) {
    Veredicto v;
    v.valor = valor;
    return v;
}
// Refused by the cell message: information box, editor's text selected.
Veredicto MensajeCelda(const QString& mensaje, const QString& editor) {
    Veredicto v;
    v.aceptado = false;
    v.mensaje = mensaje;
    v.mensajeCelda = true;
    v.editor = editor;
    return v;
}
// Refused by a message box of its own: the editor keeps its text and focus.
Veredicto MensajePropio(const QString& mensaje, const QString& editor, Icon icono = Icon::Information) {
    // Unlike MensajeCelda, mensajeCelda stays at its default, and the icon can be chosen. It is
    // Information unless the caller passes Critical.
    Veredicto v;
    v.aceptado = false;
    v.mensaje = mensaje;
    v.icono = icono;
    v.editor = editor;
    return v;
}

// "...en el formulario:000012 del Establecimiento (123) NOMBRE"
QString FormularioEncontrado(const Row& r) {
    // Expects the columns that kSelect returns: CNom_EST comes from the join on T_Establec. Rows
    // from primeraDosisNino or dosisRegistrada lack that column.
    return r.text("NroFormula") + QStringLiteral(" del Establecimiento (") + r.text("CCod_Est") +
           QStringLiteral(") ") + r.text("CNom_EST");
}

// The lookups of the rules against Registro, on the statements their
// caller keeps; what the formulario's read-ahead found lives as long as one
// use of the rules.
class Consultas {
public:
    // Holds references, so the Sentencias and the Contexto must outlive this object. m_grupos
    // shares the same Sentencias.
    Consultas(Sentencias& s, const Contexto& ctx) : m_s(s), m_ctx(ctx), m_grupos(s) {}

    // The person's first dose as a child, old enough, without a second dose (the prefill).
    std::optional<Row> primeraDosisNino(const Persona& p) {
        // Passes no key, so the read-ahead never skips this lookup. The condition is the reverse
        // of primeraDosisReciente: with diasEntreDosis 21, a first dose 25 days before fechaVac is
        // found, but one 10 days before is not.
        return primera("SELECT Sexo, CCod_Ubi, NroDosis, CCod_GRi, CCod_CoMor, MesGes, Edad, TipoEdad "
                       "FROM Registro r WHERE r.CNroDNI = ? AND r.CNroDNIOrd = ? AND r.NroDosis = 1 "
                       "AND ((r.TipoEdad = 'A' AND r.Edad <= 9) OR r.TipoEdad = 'M') "
                       "AND julianday(?) - julianday(r.DFechaVac) >= ? "
                       "AND NOT EXISTS (SELECT 1 FROM Registro s WHERE s.CNroDNI = r.CNroDNI "
                       "AND s.CNroDNIOrd = r.CNroDNIOrd AND s.NroDosis = 2) LIMIT 1",
                       {p.dni, p.orden, m_ctx.fechaVac, m_ctx.diasEntreDosis}, false);
    }
    // A first dose given to the person above 9 years of age.
    std::optional<Row> primeraDosisAdulto(const Persona& p) {
        // kSelect binds ?1 to the DNI and ?2 to the order. The loaded formulario is excluded,
        // because sinCargado is true.
        return primera(kSelect + "r.NroDosis = 1 AND r.TipoEdad = 'A' AND r.Edad > 9", {p.dni, p.orden}, true,
                       Clave(Adulto, p));
    }
    // Another age on record for the person, in any formulario.
    std::optional<Row> otraEdad(const Persona& p, int edad, const QString& tipo) {
        // Matches a stored row whose number or type of age differs from the given one. The loaded
        // formulario is not excluded here.
        return primera(kSelect + "(r.Edad <> ? OR r.TipoEdad <> ?)", {p.dni, p.orden, edad, tipo}, false,
                       Clave(OtraEdad, p, QString::number(edad) + kSeparador + tipo));
    }
    // The same dose on record.
    std::optional<Row> mismaDosis(const Persona& p, qint64 dosis) {
        // Any stored row of the person with this dose number, outside the formulario being
        // modified.
        return primera(kSelect + "r.NroDosis = ?", {p.dni, p.orden, dosis}, true,
                       Clave(MismaDosis, p, QString::number(dosis)));
    }
    // A first dose as a child fewer than diasEntreDosis days before
    // the vaccination date (or after it).
    std::optional<Row> primeraDosisReciente(const Persona& p) {
        // The difference can be negative, so a first dose stored after fechaVac also counts as too
        // recent.
        return primera(kSelect + "r.NroDosis = 1 AND ((r.TipoEdad = 'A' AND r.Edad <= 9) OR r.TipoEdad = 'M') "
                                 "AND julianday(?) - julianday(r.DFechaVac) < ?",
                       {p.dni, p.orden, m_ctx.fechaVac, m_ctx.diasEntreDosis}, true, Clave(Reciente, p));
    }
    // The save's search of the same dose in every formulario, this one included.
    std::optional<Row> dosisRegistrada(const Persona& p, qint64 dosis) {
        // Does no join and leaves no formulario out. Its key matches the read-ahead's "dosis"
        // column, which is built the same way.
        return primera("SELECT CCod_Est, NroFormula, DFechaVac FROM Registro "
                       "WHERE CNroDNI = ? AND CNroDNIOrd = ? AND NroDosis = ? LIMIT 1",
                       {p.dni, p.orden, dosis}, false, Clave(Dosis, p, QString::number(dosis)));
    }
    QString grupoEdad(const QString& tipo, int edad) { return m_grupos.de(tipo, edad); }
    QString distrito(const QString& codUbi) { return NombreDistrito(m_s.db(), codUbi); }

    // The lookups of a save, for every filled row of the formulario, in one
    // statement: each one that finds nothing is remembered and not run again
    // row by row; one that finds a row runs on its own when the rules reach
    // it, so every message names the row it always named.
    void leeFormulario(const Grilla& g);

private:
    enum Busqueda { Adulto, OtraEdad, MismaDosis, Reciente, Dosis };
    inline static const QChar kSeparador = QChar(0x1f);
    // The key is the enum value, the DNI, the order and the rest, joined by kSeparador. Example:
    // Clave(MismaDosis, {"12345678","01"}, "2") gives "2", "12345678", "01", "2". The separator
    // keeps DNI "1" with order "23" apart from DNI "12" with order "3".
    static QString Clave(Busqueda b, const Persona& p, const QString& resto = QString()) {
        return QString::number(int(b)) + kSeparador + p.dni + kSeparador + p.orden + kSeparador + resto;
    }

    // Ends in "AND " so that each caller appends its own condition after the two person
    // placeholders.
    inline static const QString kSelect = QStringLiteral(
        "SELECT e.CNom_EST, r.CCod_Est, r.NroFormula, r.DFechaVac FROM Registro r "
        "INNER JOIN T_Establec e ON e.CCod_Est = r.CCod_Est "
        "WHERE r.CNroDNI = ? AND r.CNroDNIOrd = ? AND ");

    // Steps: skip the query if the read-ahead already found nothing for the key, add the exclusion
    // if asked, make sure LIMIT 1 is last, then return the first row or nullopt.
    std::optional<Row> primera(QString sql, QVariantList params, bool sinCargado,
                               const QString& clave = QString()) {
        // Known to find nothing from the formulario's read-ahead.
        if (!clave.isEmpty() && m_vacias.contains(clave)) return std::nullopt;
        // The formulario being modified is not held against itself: its rows
        // are left out by its full key, and no other formulario is.
        const bool excluye = sinCargado && m_ctx.cargado.has_value();
        // The exclusion is added only when a formulario is loaded. Its eight placeholders take the
        // values that ValoresClaveGuardada appends after the query's own parameters.
        if (excluye) {
            const int limit = int(sql.lastIndexOf(QLatin1String(" LIMIT 1")));
            if (limit >= 0) sql.truncate(limit);
            // IS compares NULLs as equal. ifnull(..., 0) turns an IN that yields NULL into "not
            // this formulario", so such rows are kept.
            sql += QStringLiteral(" AND NOT (r.CCod_Est IS ? AND r.DFechaVac IS ? "
                                  "AND ifnull(r.NroFormula IN (?, ?, ?, ?, ?, ?), 0))");
            params << ValoresClaveGuardada(m_ctx.cargado->codEst, m_ctx.cargado->fechaVac,
                                           Val(m_ctx.cargado->nroFormula));
        }
        // Also adds the limit to the kSelect queries, which never carry one.
        if (!sql.endsWith(QLatin1String(" LIMIT 1"))) sql += QStringLiteral(" LIMIT 1");
        const ResultSet rs = m_s.de(sql).query(params);
        if (rs.isEmpty()) return std::nullopt;
        return rs[0];
    }

    Sentencias& m_s;
    const Contexto& m_ctx;
    // Keys of lookups that the read-ahead showed to find nothing. They are filled only by
    // leeFormulario and last as long as this object.
    QSet<QString> m_vacias;
    GruposEdad m_grupos;
};

void Consultas::leeFormulario(const Grilla& g) {
    // The age groups are read ahead first, so that grupoEdad is answered from them during the
    // save's row loop.
    m_grupos.leeFormulario(g);
    // The values each rule binds, as the rules read them from the row: the
    // person with the order as stored and as the order's rule writes it, the
    // age of each age cell, the dose.
    struct Entrada { Persona p, pEditor; std::optional<Edad> edad; qint64 dosis; };
    QList<Entrada> leidas;
    for (const FilaGrid& f : g) {
        // Same filter as the rules: rows that are not filled, or that have no DNI, run no lookup
        // at the save.
        if (!f.llena() || f[ColDni].isEmpty()) continue;
        QString ordenEditor = f[ColOrden];
        // Reproduces ReglaOrden's padding: "3" becomes "03" and "123" becomes "23". A blank or
        // zero order is left as typed.
        if (Val(ordenEditor) > 0) ordenEditor = (QStringLiteral("00") + ordenEditor.trimmed()).right(2);
        // p uses the stored order. pe uses the padded one, which is what ReglaOrden passes to
        // primeraDosisAdulto.
        const Persona p = PersonaDe(f[ColDni], f[ColOrden]);
        const Persona pe = PersonaDe(f[ColDni], ordenEditor);
        const qint64 dosis = qint64(Val(f[ColDosis].trimmed()));
        bool conEdad = false;
        // Each filled age cell gives one entry, so a row with both ages gives two entries and the
        // otra_edad test runs for each of them.
        for (int c : {ColEdadM, ColEdadF}) {
            if (f[c].trimmed().isEmpty()) continue;
            leidas.append({p, pe, LeeEdad(f[c]), dosis});
            conEdad = true;
        }
        // A row with no age still gives one entry, for its dose and adult lookups.
        if (!conEdad) leidas.append({p, pe, std::nullopt, dosis});
    }

    // The condition that leaves the loaded formulario out, its values bound
    // as ?3 to ?10 (Null when no formulario is loaded, and then unused).
    const bool excluye = m_ctx.cargado.has_value();
    // Numbered placeholders (?3 to ?10), so the same clause can appear in several subqueries of
    // one statement.
    const QString sinCargado =
        excluye ? QStringLiteral(" AND NOT (r.CCod_Est IS ?3 AND r.DFechaVac IS ?4 "
                                 "AND ifnull(r.NroFormula IN (?5, ?6, ?7, ?8, ?9, ?10), 0))")
                : QString();
    // Same join as kSelect, so a stored row whose establishment is missing from T_Establec is not
    // counted by either.
    const QString persona = QStringLiteral(
        "SELECT 1 FROM Registro r INNER JOIN T_Establec e ON e.CCod_Est = r.CCod_Est "
        "WHERE r.CNroDNI = x.dni AND r.CNroDNIOrd = x.orden AND ");
    QVariantList fijos{m_ctx.fechaVac, m_ctx.diasEntreDosis};
    if (excluye)
        fijos << ValoresClaveGuardada(m_ctx.cargado->codEst, m_ctx.cargado->fechaVac, Val(m_ctx.cargado->nroFormula));
    while (fijos.size() < 10) fijos << QVariant();
    // Each statement binds at most 10 + 100 × 7 = 710 values.
    constexpr int kFijos = 10, kPorEntrada = 7, kEntradasPorLectura = 100;

    // Entries are read in batches of 100. With 230 entries there are three statements, of 100, 100
    // and 30 entries.
    for (int desde = 0; desde < leidas.size(); desde += kEntradasPorLectura) {
        const int hasta = std::min(int(leidas.size()), desde + kEntradasPorLectura);
        QStringList filas;
        QVariantList valores = fijos;
        for (int i = desde; i < hasta; ++i) {
            const Entrada& e = leidas[i];
            QStringList marcas;
            // Example: entry 103 is the fourth of the second batch, so it takes ?32 to ?38, since
            // 10 + 3 × 7 + 1 = 32.
            for (int k = 1; k <= kPorEntrada; ++k) marcas << QStringLiteral("?%1").arg(kFijos + (i - desde) * kPorEntrada + k);
            filas << QStringLiteral("(") + marcas.join(QStringLiteral(", ")) + QStringLiteral(")");
            // The first value is the entry's absolute index. Result rows are mapped back to leidas
            // through it, whatever order they come in. A missing age binds NULL.
            valores << i << e.p.dni << e.p.orden << e.pEditor.orden << (e.edad ? QVariant(e.edad->numero) : QVariant())
                    << (e.edad ? QVariant(QString(e.edad->tipo)) : QVariant()) << e.dosis;
        }
        // .arg fills %1 with the exclusion, %2 with the person prefix and %3 with the VALUES rows.
        // Each column mirrors one single lookup, including whether it excludes the loaded
        // formulario; otra_edad reports 1 when there is no age, so nothing is marked.
        const QString sql =
            QStringLiteral("WITH x (k, dni, orden, ordenE, edad, tipo, dosis) AS (VALUES %3) "
                           "SELECT k, "
                           "EXISTS (SELECT 1 FROM Registro r INNER JOIN T_Establec e ON e.CCod_Est = r.CCod_Est "
                           "WHERE r.CNroDNI = x.dni AND r.CNroDNIOrd = x.ordenE AND "
                           "r.NroDosis = 1 AND r.TipoEdad = 'A' AND r.Edad > 9%1) AS adulto, "
                           "CASE WHEN x.edad IS NULL THEN 1 "
                           "ELSE EXISTS (%2(r.Edad <> x.edad OR r.TipoEdad <> x.tipo)) END AS otra_edad, "
                           "EXISTS (%2r.NroDosis = x.dosis%1) AS misma_dosis, "
                           "EXISTS (%2r.NroDosis = 1 AND ((r.TipoEdad = 'A' AND r.Edad <= 9) OR r.TipoEdad = 'M') "
                           "AND julianday(?1) - julianday(r.DFechaVac) < ?2%1) AS reciente, "
                           "EXISTS (SELECT 1 FROM Registro WHERE CNroDNI = x.dni AND CNroDNIOrd = x.orden "
                           "AND NroDosis = x.dosis) AS dosis "
                           "FROM x")
                .arg(sinCargado, persona, filas.join(QStringLiteral(", ")));
        // Only the "finds nothing" answers are remembered. A lookup that does find a row runs
        // again on its own later, and it names the formulario it finds.
        m_s.de(sql).forEachRow(valores, [&](const Row& r) {
            const Entrada& e = leidas[int(r.number("k"))];
            // Keyed by pEditor, as primeraDosisAdulto is called from ReglaOrden.
            if (r.number("adulto") == 0) m_vacias.insert(Clave(Adulto, e.pEditor));
            if (e.edad && r.number("otra_edad") == 0)
                m_vacias.insert(
                    Clave(OtraEdad, e.p, QString::number(e.edad->numero) + kSeparador + QString(e.edad->tipo)));
            if (r.number("misma_dosis") == 0) m_vacias.insert(Clave(MismaDosis, e.p, QString::number(e.dosis)));
            if (r.number("reciente") == 0) m_vacias.insert(Clave(Reciente, e.p));
            if (r.number("dosis") == 0) m_vacias.insert(Clave(Dosis, e.p, QString::number(e.dosis)));
        });
    }
}

// The second-dose prefill of a row from the person's first dose.
FilaGrid Prellena(Consultas& q, const FilaGrid& fila, const Row& r) {
    // Works on a copy and returns it. The caller decides whether to write it into the grid.
    FilaGrid f = fila;
    f[ColUbigeo] = r.text("CCod_Ubi");
    f[ColDistrito] = q.distrito(f[ColUbigeo]);
    // The stored age is padded to three digits and followed by its type, so Edad 7 with TipoEdad
    // "A" gives "007A".
    const QString edad = (QStringLiteral("000") + r.text("Edad")).right(3) + r.text("TipoEdad");
    const QString sexo = r.text("Sexo");
    // The age goes to the cell of the stored sex and the other cell is cleared. Any other sex
    // value leaves both cells as they were.
    if (sexo == QLatin1String("F")) {
        f[ColEdadF] = edad;
        f[ColEdadM].clear();
    } else if (sexo == QLatin1String("M")) {
        f[ColEdadM] = edad;
        f[ColEdadF].clear();
    }
    // A stored 0 months of gestation leaves the cell blank.
    f[ColMesGes] = r.number("MesGes") == 0 ? QString() : r.text("MesGes");
    // The row from primeraDosisNino always has NroDosis 1, so this writes "2".
    f[ColDosis] = QString::number(r.number("NroDosis") + 1);
    f[ColRiesgo] = r.text("CCod_GRi");
    f[ColCoMor] = r.text("CCod_CoMor");
    return f;
}

// ---- the rules of each column ----

Veredicto ReglaDni(const Grilla& g, int fila, const QString& texto) {
    // fila is 1-based.
    const FilaGrid& f = g[fila - 1];
    const QString t = texto.trimmed();
    // The length and duplicate checks run only on a DNI that reads as a positive number. Any other
    // text is accepted once trimmed.
    if (Val(texto) > 0) {
        if (t.size() != 8) return MensajeCelda(QStringLiteral("La longitud del DNI debe ser 8,verifique...!!!"), texto);
        // The duplicate test runs only when the row's order is positive. The key is built from the
        // trimmed DNI and the order cell as it stands.
        if (Val(f[ColOrden]) > 0 && OtraFilaTieneClave(g, fila, t + f[ColOrden]))
            return MensajeCelda(kDuplicadoEnFormulario, QString());
    }
    Veredicto v = Acepta(t);
    // Set when a loaded row's DNI is changed.
    v.vaciaMarca = f.cargada() && t != f[ColDni];
    return v;
}

Veredicto ReglaOrden(Consultas& q, const Grilla& g, int fila, const QString& texto, bool prellenar) {
    const FilaGrid& f = g[fila - 1];
    QString editor = texto;
    std::optional<FilaGrid> prefill;
    // A zero or non-numeric order skips the padding, the DNI check, the duplicate test and the
    // prefill.
    if (Val(editor) > 0) {
        editor = (QStringLiteral("00") + editor.trimmed()).right(2);
        if (f[ColDni].isEmpty()) return MensajeCelda(QStringLiteral("Falta ingresar el DNI, verifique...!!!"), editor);
        // On a duplicate, the editor is reset to "00".
        if (OtraFilaTieneClave(g, fila, f[ColDni] + editor))
            return MensajeCelda(kDuplicadoEnFormulario, QStringLiteral("00"));
        // The prefill is looked up only while typing; at the save Confirma passes false.
        if (prellenar) {
            if (auto r = q.primeraDosisNino(PersonaDe(f[ColDni], editor))) prefill = Prellena(q, f, *r);
        }
    }
    // A loaded row whose order is changed loses its mark and is checked again like a new row.
    const bool vaciaMarca = f.cargada() && editor.trimmed() != f[ColOrden];
    // A loaded row with its order unchanged skips the adult lookup.
    const bool marcada = f.cargada() && !vaciaMarca;
    if (!marcada && !f[ColDni].isEmpty()) {
        if (auto r = q.primeraDosisAdulto(PersonaDe(f[ColDni], editor))) {
            // The refusal still carries the prefill and the mark change, so the caller can apply
            // them.
            Veredicto v = MensajePropio(kIngresadoAnteriormente + FormularioEncontrado(*r) +
                                            QStringLiteral(", verifique...!!!"),
                                        editor);
            v.prefill = prefill;
            v.vaciaMarca = vaciaMarca;
            return v;
        }
    }
    Veredicto v = Acepta(editor.toUpper());
    v.prefill = prefill;
    v.vaciaMarca = vaciaMarca;
    return v;
}

Veredicto ReglaEdad(Consultas& q, const FilaGrid& f, int columna, const QString& texto) {
    if (texto.trimmed().isEmpty()) return Acepta(texto);
    // Example: "5a" is read as "005A", that is number 5 and type 'A'.
    const Edad e = LeeEdad(texto);
    const QString& ed = e.texto;
    const bool masculino = columna == ColEdadM;
    if (e.numero == 0 && Val(ed) == 0) return MensajeCelda(QStringLiteral("Falta ingresar la Edad...!!!"), ed);
    // A text with no letter, such as "12", is read as "0012" with type '2'.
    if (e.tipo.isDigit()) return MensajeCelda(QStringLiteral("Falta ingresar el tipo de Edad...!!!"), ed);
    if (!e.anios() && !e.meses())
        return MensajeCelda(masculino ? QStringLiteral("El tipo de Edad no es correcto para el Masculino...!!!")
                                      : QStringLiteral("El tipo de Edad no es correcto para el Femenino...!!!"),
                            ed);
    // Months are accepted only from 6 to 11: "5M" and "12M" are refused, "6M" passes.
    if (e.meses() && e.numero > 11)
        return MensajeCelda(
            QStringLiteral("El número de meses a excedido, verificar y todo caso registralo como años...!!!"), ed);
    if (e.meses() && e.numero < 6)
        return MensajeCelda(QStringLiteral("El número de meses es menor a lo permitido, verificar...!!!"), ed);
    // Catches a second letter among the first three characters, as in "A12A".
    const QString tres = ed.left(3);
    if (tres.contains(QLatin1Char('A')) || tres.contains(QLatin1Char('M')))
        return MensajeCelda(masculino ? QStringLiteral("Existe más de un tipo de Edad..!!!")
                                      : QStringLiteral("Existe más un tipo de Edad..!!!"),
                            ed);
    const int otra = masculino ? ColEdadF : ColEdadM;
    if (!f[otra].isEmpty())
        return MensajeCelda(QStringLiteral("No debe existir más de una Edad (Masculino y Femenino)..!!!"), ed);
    // Only a new row with a DNI is looked up, with its stored order (not padded).
    if (!f.cargada() && !f[ColDni].isEmpty()) {
        if (auto r = q.otraEdad(PersonaDe(f[ColDni], f[ColOrden]), e.numero, QString(e.tipo)))
            return MensajePropio(QStringLiteral("Para este DNI y el Orden (Hijo), la edad correspondiente es la que "
                                                "fue ingresada anteriormente en el formulario:") +
                                     FormularioEncontrado(*r) + QStringLiteral(", verifique...!!!"),
                                 ed);
    }
    // With a positive order, years above 17 are refused, so "017A" passes and "018A" does not.
    if (Val(f[ColOrden]) > 0 && e.anios() && e.numero > 17)
        return MensajePropio(QStringLiteral("Si registra el orden de Hijos,el valor de la columna Edad debe ser "
                                            "menor a 18 años, Verifique...!!!"),
                             ed, Icon::Critical);
    // Returns the padded text, so "5a" is written back as "005A".
    return Acepta(ed);
}

Veredicto ReglaMesGes(const FilaGrid& f, const QString& texto) {
    const QString t = texto.trimmed();
    // TeclaCelda lets only the keys 4 to 9 through, but several digits still reach this check:
    // "44" is refused here.
    if (textnumber::IsNumeric(t) && (Val(t) < 4 || Val(t) > 9))
        return MensajeCelda(
            QStringLiteral("El valor para los meses de gestación no es el correcto, verifique...!!!"), texto);
    if (!t.isEmpty()) {
        if (!f[ColEdadM].isEmpty())
            return MensajeCelda(QStringLiteral("No es posible registrar mes de Gestación, cuando se ha registrado la "
                                               "edad en el sexo Masculino, verifique...!!!"),
                                texto);
        if (f[ColEdadF].isEmpty())
            return MensajeCelda(QStringLiteral("No es posible registrar mes de Gestación,cuando no se ha registrado "
                                               "la edad en el sexo Femenino, verifique...!!!"),
                                texto);
        // A woman with months of gestation must be aged 9 to 55 in years. Any age in months is
        // refused.
        const Edad e = LeeEdad(f[ColEdadF]);
        if (e.meses() || (e.anios() && (e.numero < 9 || e.numero > 55)))
            return MensajeCelda(QStringLiteral("Se debe ingresar una edad válida en años que está entre 9 y 55 años "
                                               "para una Gestante, verifique...!!!"),
                                texto);
    }
    return Acepta(texto.toUpper());
}

// While typing, a loaded row runs no lookup against Registro. At the save
// (enCargadas) it does: its dose may have been changed since it was loaded,
// and the formulario being modified is left out of the lookups by its key,
// so a loaded row never meets its own stored row.
Veredicto ReglaDosis(Consultas& q, const FilaGrid& f, const QString& texto, int diasEntreDosis, bool enCargadas) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return MensajeCelda(QStringLiteral("Debe registrar un valor válido para la Dosis aplicada"), texto);
    // The keys 3 and 4 get past TeclaCelda but are refused here. Only 1 and 2 are accepted.
    if (textnumber::IsNumeric(t) && Val(t) != 1 && Val(t) != 2)
        return MensajeCelda(QStringLiteral("Debe registrar un valor válido para la Dosis aplicada, verifique...!!!"),
                            texto);
    // A second dose is refused when either age cell holds more than 9 years.
    if (t == QLatin1String("2")) {
        for (int c : {ColEdadM, ColEdadF}) {
            const Edad e = LeeEdad(f[c]);
            if (e.anios() && e.numero > 9)
                return MensajeCelda(QStringLiteral("No es posible registrar segunda dosis en mayores de 9 años de "
                                                   "edad, Verifique...!!!"),
                                    texto);
        }
    }
    // While typing, only new rows are looked up; at the save, loaded rows are looked up too.
    if ((enCargadas || !f.cargada()) && !f[ColDni].isEmpty()) {
        const Persona p = PersonaDe(f[ColDni], f[ColOrden]);
        const qint64 dosis = qint64(Val(t));
        if (auto r = q.mismaDosis(p, dosis))
            return MensajePropio(kIngresadoAnteriormente + FormularioEncontrado(*r) +
                                     QStringLiteral(", verifique...!!!"),
                                 texto);
        // The recent-dose lookup runs only when no stored row has the same dose.
        if (dosis == 2) {
            if (auto r = q.primeraDosisReciente(p))
                return MensajePropio(QStringLiteral("La diferencia entre la primera y segunda dosis mínimo debe ser "
                                                    "de ") +
                                         QString::number(diasEntreDosis) +
                                         QStringLiteral(" días ,verifique en el formulario:") +
                                         FormularioEncontrado(*r) + QStringLiteral(" "),
                                     texto);
        }
    }
    return Acepta(texto.toUpper());
}

Veredicto ReglaRiesgo(const FilaGrid& f, const QString& texto, int maxGrupoRiesgo) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return MensajeCelda(QStringLiteral("Debe ingresar un valor para el código de Población en Riesgo"), texto);
    const double riesgo = Val(t);
    // A numeric code must run from 1 to maxGrupoRiesgo.
    if (textnumber::IsNumeric(t) && (riesgo == 0 || riesgo > maxGrupoRiesgo))
        return MensajeCelda(
            QStringLiteral("El valor para el código de Población en Riesgo no es válido, verifique...!!!"), texto);
    // Code 2 needs both a female age and months of gestation. It is refused in a box of its own
    // with the Critical icon.
    if (riesgo == 2 && (f[ColMesGes].isEmpty() || f[ColEdadF].isEmpty()))
        return MensajePropio(QStringLiteral(" Una persona de riesgo Gestante, debe tener asignado la edad en el sexo "
                                            "Femenino y mes de gestación, verifique...!!!"),
                             texto, Icon::Critical);
    // Codes 1 and 5 are refused when either age cell reads as a minor.
    if (riesgo == 1 || riesgo == 5) {
        for (int c : {ColEdadM, ColEdadF}) {
            if (EdadDeMenor(LeeEdad(f[c])))
                return MensajeCelda(QStringLiteral("Código de Poblacion de Riesgo: (1) ó (5) no aplicable para "
                                                   "menores de edad, Verifique...!!!"),
                                    texto);
        }
    }
    return Acepta(texto.toUpper());
}

Veredicto ReglaCoMorbilidad(const FilaGrid& f, const QString& texto, int maxCoMorbilidad) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return MensajeCelda(QStringLiteral("Debe ingresar un valor para el código de Co-Morbilidad"), texto);
    const double valor = Val(t);
    if (textnumber::IsNumeric(t) && (valor == 0 || valor > maxCoMorbilidad))
        return MensajeCelda(QStringLiteral("El valor para el código de Co-Morbilidad no es válido, verifique...!!!"),
                            texto);
    // Reads the risk code as it stands in the grid, not as it is being typed.
    if (valor == 1 && Val(f[ColRiesgo]) == 3)
        return MensajeCelda(QStringLiteral("Una persona Con Co-Morbilidad, debe tener asignado un código de "
                                           "Co-Morbilidad diferente de (1), verifique...!!!"),
                            texto);
    return Acepta(texto.toUpper());
}

// Where a cell is confirmed: in the editor as it is typed, or again at the save.
enum class Momento { Editor, Grabacion };

// Dispatches by column. The moment decides whether ReglaOrden prefills and whether ReglaDosis runs
// its lookups on loaded rows.
Veredicto Confirma(Consultas& q, const Grilla& g, int fila, int columna, const QString& texto, const Contexto& ctx,
                   Momento momento) {
    const bool editor = momento == Momento::Editor;
    const FilaGrid& f = g[fila - 1];
    switch (columna) {
    case ColDni: return ReglaDni(g, fila, texto);
    case ColOrden: return ReglaOrden(q, g, fila, texto, editor);
    case ColEdadM:
    case ColEdadF: return ReglaEdad(q, f, columna, texto);
    case ColMesGes: return ReglaMesGes(f, texto);
    case ColDosis: return ReglaDosis(q, f, texto, ctx.diasEntreDosis, !editor);
    case ColRiesgo: return ReglaRiesgo(f, texto, ctx.maxGrupoRiesgo);
    case ColCoMor: return ReglaCoMorbilidad(f, texto, ctx.maxCoMorbilidad);
    // Never reached from ReglasDeCeldas, which loops only over columns that have a rule.
    default: return Acepta(QString());   // no rules: the editor's text is dropped
    }
}

// ---- the save's checks ----

Rechazo EnCelda(const QString& mensaje, int fila, int columna, Icon icono = Icon::Critical) {
    // The focus goes to the cell; the icon is Critical unless the caller gives another.
    Rechazo r;
    r.mensaje = mensaje;
    r.icono = icono;
    r.foco = Rechazo::Celda;
    r.fila = fila;
    r.columna = columna;
    return r;
}
// For refusals that point at a header control rather than a grid cell; fila and columna keep their
// defaults.
Rechazo EnControl(const QString& mensaje, Rechazo::Foco foco, Icon icono) {
    Rechazo r;
    r.mensaje = mensaje;
    r.icono = icono;
    r.foco = foco;
    return r;
}

}  // namespace

// An unknown column is named by its number.
QString NombreColumna(int c) {
    switch (c) {
    case ColDni: return QStringLiteral("DNI");
    case ColOrden: return QStringLiteral("Orden (Hijo)");
    case ColUbigeo: return QStringLiteral("Ubigeo");
    case ColDistrito: return QStringLiteral("Distrito de Residencia");
    case ColEdadM: return QStringLiteral("Edad M");
    case ColEdadF: return QStringLiteral("Edad F");
    case ColMesGes: return QStringLiteral("Mes Gest.");
    case ColDosis: return QStringLiteral("NºDosis");
    case ColRiesgo: return QStringLiteral("Pob. Riesgo");
    case ColCoMor: return QStringLiteral("Co-Morbilidad");
    default: return QString::number(c);
    }
}

namespace {

// Example: "Fila 3, columna NºDosis: ".
QString PrefijoCelda(int fila, int columna) {
    return QStringLiteral("Fila %1, columna %2: ").arg(fila).arg(NombreColumna(columna));
}

// The rules for an empty cell (r, c) of a filled row.
std::optional<Rechazo> CeldaVacia(const FilaGrid& f, int r, int c) {
    // Ubigeo, district, dose, risk and co-morbidity are required in every filled row.
    switch (c) {
    case ColUbigeo:
    case ColDistrito:
    case ColDosis:
    case ColRiesgo:
    case ColCoMor: return EnCelda(kDatosVacios, r, c);
    case ColEdadM:
        // Two empty ages are reported once, on EdadM. An empty EdadF falls through to the default
        // case.
        if (f[ColEdadF].isEmpty())
            return EnCelda(QStringLiteral(" No se puede Guardar por que no se ha registrado ninguna edad (Masculino, "
                                          "Femenino), verifique...!!!"),
                           r, ColEdadM);
        return std::nullopt;
    default: return std::nullopt;
    }
}

// The rules for a cell (r, c) that is not empty, in their order.
std::optional<Rechazo> CeldaLlena(const FilaGrid& f, int r, int c) {
    // Both ages are read on every call, so the checks below can look at the other cell.
    const Edad m = LeeEdad(f[ColEdadM]);
    const Edad h = LeeEdad(f[ColEdadF]);
    // 1 and 2: the age of the cell itself.
    if ((c == ColEdadM || c == ColEdadF) && !f[c].trimmed().isEmpty()) {
        const Edad& e = c == ColEdadM ? m : h;
        // An age such as "0A" reads as "000A", so its number is 0.
        if (e.numero == 0) return EnCelda(QStringLiteral("Falta la edad y/o tipo de edad, verifique...!!!"), r, c);
        if (e.tipo.isDigit()) return EnCelda(QStringLiteral("Falta ingresar el tipo de Edad, verifique...!!!"), r, c);
        if (!e.anios() && !e.meses())
            return EnCelda(c == ColEdadM
                               ? QStringLiteral("El tipo de Edad no es correcto para el Masculino, verifique...!!!")
                               : QStringLiteral("El tipo de Edad no es correcto para el Femenino, verifique...!!!"),
                           r, c);
    }
    // 3: one age only.
    if (!f[ColEdadM].isEmpty() && !f[ColEdadF].isEmpty())
        return EnCelda(QStringLiteral(" No debe existir más de una Edad para el sexo Femenino y Masculino, "
                                      "verifique...!!!"),
                       r, ColEdadM);
    // 4: no pregnancy for a male.
    if (c == ColEdadM && !f[ColMesGes].isEmpty())
        return EnCelda(QStringLiteral(" No es posible registrar mes de Gestación, cuando se ha registrado la edad en "
                                      "el sexo Masculino, verifique...!!!"),
                       r, ColEdadM);
    // 5: a pregnant woman is 9 to 55 years old.
    if (c == ColMesGes && !f[ColEdadF].isEmpty() && (h.meses() || (h.anios() && (h.numero < 9 || h.numero > 55))))
        return EnCelda(QStringLiteral(" Se debe ingresar una edad válida en años que está entre 9 y 55 años para una "
                                      "Gestante, verifique...!!!"),
                       r, ColEdadF);
    // 6: a second dose is for children.
    if (c == ColDosis && f[c] == QLatin1String("2")) {
        const QString msg =
            QStringLiteral("No es posible registrar segunda dosis en mayores de 9 años de edad, Verifique...!!!");
        // The male cell is checked first, so it gets the focus when both cells are over 9.
        if (m.anios() && m.numero > 9) return EnCelda(msg, r, ColEdadM);
        if (h.anios() && h.numero > 9) return EnCelda(msg, r, ColEdadF);
    }
    // 7: a child of the document's holder is under 18.
    if ((c == ColEdadM || c == ColEdadF) && Val(f[ColOrden]) > 0) {
        const QString msg = QStringLiteral(
            "Si registra el orden de Hijos,el valor de la columna Edad debe ser menor a 18 años, Verifique...!!!");
        // Equivalent to ReglaEdad's "more than 17" for whole years.
        if (m.anios() && m.numero >= 18) return EnCelda(msg, r, ColEdadM);
        if (h.anios() && h.numero >= 18) return EnCelda(msg, r, ColEdadF);
    }
    // 8: the risk population.
    if (c == ColRiesgo) {
        const double riesgo = Val(f[c]);
        const double comor = Val(f[ColCoMor]);
        // For children, only the risk codes 3, 4 and 6 are admitted.
        const bool ninoAdmitido = riesgo == 3 || riesgo == 4 || riesgo == 6;
        const QString ninos = QStringLiteral(
            "Para el caso de niños vacunados solo se admiten los grupos de riesgo: (3),(4) y (6), Verifique...!!!");
        const QString menores = QStringLiteral(
            "Código de Poblacion de Riesgo: (1) ó (5) no aplicable para menores de edad, Verifique...!!!");
        // These checks run in order, and the first that fails gives the message.
        if (riesgo == 3 && comor == 1)
            return EnCelda(QStringLiteral(" Una persona Con Co-Morbilidad, debe tener asignado un código de "
                                          "Co-Morbilidad diferente de (1), verifique...!!!"),
                           r, c);
        if (riesgo == 2 && (f[ColEdadF].isEmpty() || f[ColMesGes].isEmpty()))
            return EnCelda(QStringLiteral(" Una persona de riesgo Gestante, debe tener asignado la edad en el sexo "
                                          "Femenino y mes de gestación, verifique...!!!"),
                           r, c);
        if (!ninoAdmitido && EdadDeNino(m)) return EnCelda(ninos, r, c);
        // A girl counts as a child only when no months of gestation are filled, so a pregnant girl
        // of "009A" passes this check.
        if (!ninoAdmitido && EdadDeNino(h) && f[ColMesGes].isEmpty()) return EnCelda(ninos, r, c);
        if ((riesgo == 1 || riesgo == 5) && EdadDeMenor(m)) return EnCelda(menores, r, c);
        if ((riesgo == 1 || riesgo == 5) && EdadDeMenor(h)) return EnCelda(menores, r, c);
    }
    return std::nullopt;
}

// Every cell rule of the editor again, on a filled row as it stands: a value
// that reached the grid without them (a key that writes the editor's text
// without the rules) is refused here, naming its row and column. The dose's
// lookups (the same dose on record, a first dose too recent) run on loaded
// rows too, so a dose changed on a loaded row is held against the other
// formularios.
std::optional<Rechazo> ReglasDeCeldas(Consultas& q, const Grilla& g, int r, const Contexto& ctx) {
    // Runs the editor's rules on what the grid holds now and refuses any value the rules would
    // have written differently.
    const FilaGrid& f = g[r - 1];
    for (int c : {ColDni, ColOrden, ColEdadM, ColEdadF, ColMesGes, ColDosis, ColRiesgo, ColCoMor}) {
        // At the save, ReglaOrden does not prefill and ReglaDosis runs its lookups on loaded rows
        // as well.
        const Veredicto v = Confirma(q, g, r, c, f[c], ctx, Momento::Grabacion);
        // The rule's message is trimmed, put after the row and column, and shown with the rule's
        // icon.
        if (!v.aceptado) return EnCelda(PrefijoCelda(r, c) + v.mensaje.trimmed(), r, c, v.icono);
        // Example: a cell holding "5a" makes ReglaEdad return "005A", so it is refused and named
        // with both values.
        if (v.valor != f[c])
            return EnCelda(PrefijoCelda(r, c) + QStringLiteral("el valor \"%1\" no es válido, debe ser \"%2\", "
                                                        "verifique...!!!")
                                             .arg(f[c], v.valor),
                           r, c);
    }
    return std::nullopt;
}

}  // namespace

// ---- readings ----

bool FilaGrid::llena() const {
    // DNI, order, EdadM and district are not in this list, so a row holding only those counts as
    // not filled.
    for (int c : {ColUbigeo, ColEdadF, ColMesGes, ColDosis, ColRiesgo, ColCoMor})
        if (!celda[size_t(c)].isEmpty()) return true;
    return false;
}

// Pads on the left to four characters and upper-cases: "5a" becomes "005A", "12345" becomes
// "2345", and an empty cell becomes "0000".
QString TextoEdad(const QString& celda) { return (QStringLiteral("0000") + celda.trimmed()).right(4).toUpper(); }

Edad LeeEdad(const QString& celda) {
    Edad e;
    e.texto = TextoEdad(celda);
    e.numero = int(Val(e.texto.left(3)));
    // The fourth character is the type, so a padded empty cell has type '0'.
    e.tipo = e.texto.at(3);
    return e;
}

// Unlike ClaveOtraFila, a blank order adds nothing here, not "00".
QString ClavePersona(const FilaGrid& f) { return f[ColDni] + f[ColOrden].trimmed(); }

// Example: "12" becomes "000012"; a longer text keeps its last six characters.
QString FormateaNroFormulario(const QString& texto) { return (QStringLiteral("000000") + texto.trimmed()).right(6); }

// ---- the cell editor ----

bool TeclaCelda(int columna, QChar c) {
    // Filters keys as they are typed. Columns with no rule accept any key.
    const char16_t u = c.unicode();
    const bool digito = u >= '0' && u <= '9';
    switch (columna) {
    case ColDni:
    case ColOrden:
    case ColRiesgo:
    case ColCoMor: return digito;
    case ColEdadM:
    case ColEdadF: return digito || u == 'a' || u == 'A' || u == 'm' || u == 'M';
    // Only 4 to 9; ReglaMesGes then checks the whole number.
    case ColMesGes: return u >= '4' && u <= '9';
    // Keys 1 to 4 get through; ReglaDosis accepts only 1 and 2.
    case ColDosis: return u >= '1' && u <= '4';
    default: return true;
    }
}

Veredicto ConfirmaCelda(Database& db, const Grilla& g, int fila, int columna, const QString& textoEditor,
                        const Contexto& ctx) {
    // Builds statements for this one call only.
    Sentencias s(db);
    return ConfirmaCelda(s, g, fila, columna, textoEditor, ctx);
}

Veredicto ConfirmaCelda(Sentencias& s, const Grilla& g, int fila, int columna, const QString& textoEditor,
                        const Contexto& ctx) {
    // A fresh Consultas with nothing read ahead, so every lookup the rule needs runs.
    Consultas q(s, ctx);
    return Confirma(q, g, fila, columna, textoEditor, ctx, Momento::Editor);
}

// ---- the grid's Enter ----

Veredicto RevisaPersonaEnGrilla(Database& db, const Grilla& g, int fila, const Contexto& ctx) {
    Sentencias s(db);
    return RevisaPersonaEnGrilla(s, g, fila, ctx);
}

Veredicto RevisaPersonaEnGrilla(Sentencias& s, const Grilla& g, int fila, const Contexto& ctx) {
    const FilaGrid& f = g[fila - 1];
    Veredicto v;
    // The cells are taken untrimmed, with no "00" for a blank order. ClaveOtraFila does add "00",
    // so a row with a blank order is not matched here.
    const QString clave = f[ColDni] + f[ColOrden];
    if (OtraFilaTieneClave(g, fila, clave))
        return MensajePropio(QStringLiteral("Este DNI y el Orden (Hijo) ya fueron ingresados,verifique...!!!"),
                             QString());
    Consultas q(s, ctx);
    const Persona p = PersonaDe(f[ColDni], f[ColOrden]);
    // The prefill runs for loaded rows too, and it is returned even when the adult lookup refuses
    // the row.
    if (auto r = q.primeraDosisNino(p)) v.prefill = Prellena(q, f, *r);
    if (!f.cargada()) {
        // Only new rows are held against an adult first dose. The order is used as stored, without
        // ReglaOrden's padding.
        if (auto r = q.primeraDosisAdulto(p)) {
            v.aceptado = false;
            v.mensaje = kIngresadoAnteriormente + FormularioEncontrado(*r) + QStringLiteral(", verifique...!!!");
        }
    }
    return v;
}

Veredicto RevisaDosis(Database& db, const Grilla& g, int fila, const Contexto& ctx) {
    Sentencias s(db);
    return RevisaDosis(s, g, fila, ctx);
}

Veredicto RevisaDosis(Sentencias& s, const Grilla& g, int fila, const Contexto& ctx) {
    const FilaGrid& f = g[fila - 1];
    Veredicto v;
    // A loaded row, or a row without a DNI, is accepted with nothing looked up.
    if (f.cargada() || f[ColDni].isEmpty()) return v;
    Consultas q(s, ctx);
    const Persona p = PersonaDe(f[ColDni], f[ColOrden]);
    const qint64 dosis = qint64(Val(f[ColDosis].trimmed()));
    if (auto r = q.mismaDosis(p, dosis)) {
        v.aceptado = false;
        v.mensaje = kIngresadoAnteriormente + FormularioEncontrado(*r) + QStringLiteral(", verifique...!!!");
    } else if (dosis == 2) {
        if (auto r = q.primeraDosisReciente(p)) {
            v.aceptado = false;
            v.mensaje = QStringLiteral("La diferencia entre la primera y segunda dosis mínimo debe ser de ") +
                        QString::number(ctx.diasEntreDosis) + QStringLiteral(" días ,verifique en el formulario:") +
                        FormularioEncontrado(*r) + QStringLiteral(" ");
        }
    }
    return v;
}

// ---- the save ----

std::optional<Rechazo> RevisaFormulario(Database& db, const Cabecera& c, const Grilla& g, const Contexto& ctx,
                                        std::optional<QDate> inicioJornada, QDate hoy) {
    Sentencias s(db);
    return RevisaFormulario(s, c, g, ctx, inicioJornada, hoy);
}

std::optional<Rechazo> RevisaFormulario(Sentencias& s, const Cabecera& c, const Grilla& g, const Contexto& ctx,
                                        std::optional<QDate> inicioJornada, QDate hoy) {
    // "00" is treated the same as no institution.
    const QString ins = c.codIns.trimmed();
    if (ins.isEmpty() || ins == QLatin1String("00"))
        return EnControl(QStringLiteral(" Debe seleccionar el tipo de institución, verifique...!!!"),
                         Rechazo::Institucion, Icon::Critical);
    if (c.fechaVac > hoy)
        return EnControl(QStringLiteral("La fecha de ingreso no puede ser mayor a la fecha actual... verifique, "
                                        "Gracias !!!"),
                         Rechazo::Fecha, Icon::Information);
    // The start day is checked only when it is given and valid.
    if (inicioJornada && inicioJornada->isValid() && c.fechaVac < *inicioJornada)
        return EnControl(QStringLiteral("La fecha no corresponde a la fecha de inicio de la Vacunación KELTO... "
                                        "verifique, Gracias !!!"),
                         Rechazo::Fecha, Icon::Information);

    // One person key stands once in a formulario, whatever its doses.
    const int n = int(g.size());
    // Compares every pair of rows, and the focus goes to the earlier row of the duplicate pair.
    for (int r = 1; r <= n; ++r) {
        const QString clave = ClavePersona(g[r - 1]);
        for (int i = r + 1; i <= n; ++i) {
            if (!g[i - 1][ColDni].isEmpty() && ClavePersona(g[i - 1]) == clave)
                return EnCelda(QStringLiteral("No se puede Guardar por que existen DNI más Orden (Hijo) duplicados "
                                              "en este formulario actual, verifique...!!!"),
                               r, ColDni);
        }
    }

    // One Consultas for the whole save, so every lookup below can use what leeFormulario found to
    // be empty.
    Consultas q(s, ctx);
    // Must run before the loops below, or every lookup runs row by row.
    q.leeFormulario(g);
    // The same dose in any stored formulario, this one included; loaded rows are
    // not searched here but by their cell rules below, with this formulario left out.
    for (int r = 1; r <= n; ++r) {
        const FilaGrid& f = g[r - 1];
        // Only rows with an empty mark cell that hold a DNI and a dose are searched here.
        if (f[ColMarca].isEmpty() && !f[ColDni].isEmpty() && !f[ColDosis].isEmpty()) {
            if (auto hallado = q.dosisRegistrada(PersonaDe(f[ColDni], f[ColOrden]), qint64(Val(f[ColDosis])))) {
                // The message gives the number and the code of the establishment, without its
                // name, because dosisRegistrada does no join.
                Rechazo rz = EnCelda(kIngresadoAnteriormente + hallado->text("NroFormula") +
                                         QStringLiteral(" Codigo de Establecimiento ") + hallado->text("CCod_Est") +
                                         QStringLiteral(", verifique...!!!"),
                                     r, ColDni, Icon::None);
                // Shown without an icon or a title.
                rz.sinTitulo = true;
                return rz;
            }
        }
    }

    int llenas = 0;
    for (int r = 1; r <= n; ++r) {
        const FilaGrid& f = g[r - 1];
        // A row that is not filled but has a DNI is refused at its Ubigeo. An entirely empty row
        // is skipped.
        if (!f.llena()) {
            if (!f[ColDni].isEmpty()) return EnCelda(kDatosVacios, r, ColUbigeo);
            continue;
        }
        for (int col = ColUbigeo; col <= NumColumnas - 1; ++col) {
            // Each column from Ubigeo to the last one gets its empty-cell or filled-cell rules,
            // and the first refusal stops the save.
            auto rz = f[col].isEmpty() ? CeldaVacia(f, r, col) : CeldaLlena(f, r, col);
            if (rz) return rz;
        }
        if (auto rz = ReglasDeCeldas(q, g, r, ctx)) return rz;
        // A row to be written must have an age group, read as the write reads it.
        if (SeGraba(f)) {
            const EdadGrabada e = LeeEdadGrabada(f);
            if (q.grupoEdad(e.tipo, e.edad).isEmpty()) return EnCelda(SinGrupoEdad(r), r, e.columna);
        }
        ++llenas;
    }
    // Runs only after every row has passed its own checks.
    if (auto rz = RevisaValoresGrabables(s, g)) return rz;
    // A grid with no filled row is refused last of all.
    if (llenas == 0)
        return EnControl(QStringLiteral("Falta ingresar Datos en la Grilla, verifique...!!!"), Rechazo::Ninguno,
                         Icon::Information);
    return std::nullopt;
}

QString PreguntaGrabar(const Cabecera& c, bool modifica) {
    // The text changes with whether the formulario is modified or new; the date is shown in the
    // short format.
    return (modifica ? QStringLiteral("Se va a Modificar el Formulario ")
                     : QStringLiteral("Va a ser registrado el Formulario ")) +
           QStringLiteral("\ndel Establecimiento ::  ") + c.nomEst.trimmed() +
           QStringLiteral("\ncon Fecha de Vacunación ::  ") + formats::shortDate(c.fechaVac) +
           QStringLiteral("\n Desea Grabar los Registros Ingresados...?");
}

// The first missing reference wins: establishment, then vaccinator, then supervisor.
std::optional<Rechazo> RevisaReferencias(const Cabecera& c) {
    if (c.codEst.trimmed().isEmpty())
        return EnControl(QStringLiteral("Falta ingresar Establecimiento, verifique...!!!"), Rechazo::Codigo,
                         Icon::Information);
    if (c.vacunadorDni.trimmed().isEmpty())
        return EnControl(QStringLiteral("Falta ingresar Vacunador, verifique...!!!"), Rechazo::Vacunador,
                         Icon::Information);
    if (c.supervisorDni.trimmed().isEmpty())
        return EnControl(QStringLiteral("Falta ingresar Supervisor, verifique...!!!"), Rechazo::Supervisor,
                         Icon::Information);
    return std::nullopt;
}

int RegistrosDelDia(Database& db, const QString& dni, QDate hoy) {
    Sentencias s(db);
    return RegistrosDelDia(s, dni, hoy);
}

int RegistrosDelDia(Sentencias& s, const QString& dni, QDate hoy) {
    // Counts the rows that this user created on the given day, with the date in the database's
    // format.
    const ResultSet rs = s.de(QStringLiteral("SELECT COUNT(*) FROM Registro WHERE CUsuCreaDNI = ? AND FecReg = ?"))
                             .query({dni, formats::dbDate(hoy)});
    // An empty result counts as 0.
    return rs.isEmpty() ? 0 : int(rs[0][0].toLongLong());
}

// Example: 3 gives "1,2,3"; 0 or less gives an empty string.
QString CodigosHasta(int maximo) {
    QStringList codigos;
    for (int c = 1; c <= maximo; ++c) codigos << QString::number(c);
    return codigos.join(QLatin1Char(','));
}

// Lists every admitted code, for example " Escribir el código de Población en Riesgo: 1,2,3 y
// luego pulse la tecla [Enter] ".
QString AyudaRiesgo(int maxGrupoRiesgo) {
    return QString::fromUtf8(" Escribir el código de Población en Riesgo: ") + CodigosHasta(maxGrupoRiesgo) +
           QStringLiteral(" y luego pulse la tecla [Enter] ");
}

// Same as AyudaRiesgo, but with no space after the colon and none before the closing.
QString AyudaCoMorbilidad(int maxCoMorbilidad) {
    return QString::fromUtf8(" Escribir el código de Co-Morbilidad:") + CodigosHasta(maxCoMorbilidad) +
           QStringLiteral(" y luego pulse la tecla [Enter]");
}

}  // namespace registro
