// grabacion.cpp — writing a formulario into Registro.
#include "registration/grabacion.h"

#include "core/globales.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/seams.h"
#include "platform/textnumber.h"
#include "registration/formulario_guardado.h"

#include <QSet>
#include <algorithm>

namespace registro {

namespace {

// The columns written for every row, in their order; a modified formulario
// adds the modification stamps before the age group.
QStringList ColumnasRegistro(bool modifica) {
    QStringList columnas{"CCod_Est",       "NroFormula",    "DFechaVac",      "NCod_Reg",       "CNroDNI",
                         "CNroDNIOrd",     "CCod_INS",      "CCod_Ubi",       "NroDosis",       "Edad",
                         "TipoEdad",       "Sexo",          "MesGes",         "CCod_GRi",       "CCod_CoMor",
                         "CVacuDNI",       "CSuperDNI",     "FecReg",         "HoraReg",        "CUsuCreaDNI",
                         "CTipo_Punto",    "CCod_DisaPunto", "CCod_REDPunto", "CCod_MREDPunto", "CCod_EstPunto"};
    if (modifica) columnas << "CUsuModDNI" << "FecMod" << "HoraMod";
    // The age group always comes last, giving 26 or 29 columns in all, to match the final value
    // the insert loop appends.
    return columnas << "CCod_GpoE";
}

// A code cell written as a 16-bit integer.
qint16 Entero16(const QString& texto) { return qint16(textnumber::Val(texto.trimmed())); }

// The condition of a stored formulario by its full key, as the index holds
// it: the number by its stored text.
const char* const kPorClave = kPorClaveGuardada;

// The key values are passed in the order that kPorClave's placeholders use, with the formulario
// number handed over as textnumber::Val of its text.
QVariantList ValoresClave(const ClaveFormulario& k) {
    return ValoresClaveGuardada(k.codEst, k.fechaVac, textnumber::Val(k.nroFormula));
}

}  // namespace

// Reads the registration point from the globals: codDisa is converted to a number, while the other
// codes and the user's document stay as text.
Punto PuntoActual() {
    Punto p;
    p.tipo = gTipo.toString();
    p.codDisa = qint64(textnumber::Val(gCodDisa.toString()));
    p.codRed = gCodRed.toString();
    p.codMRed = gCodMRed.toString();
    p.codEst = gCodEst;
    p.usuarioDni = gDniUsuario.toString();
    return p;
}

namespace {
// The 0x1f separator keeps the type and the digits apart, so type "A" with age 12 becomes "A",
// 0x1f, "12", and no two different pairs can produce the same key.
QString ClaveEdad(const QString& tipoEdad, int edad) { return tipoEdad + QChar(0x1f) + QString::number(edad); }
}  // namespace

// Looks up the group for each distinct (type, age) pair among the rows that SeGraba lets through,
// skipping pairs already in m_leidos. Each value row carries its index k, so that every answer can
// be stored under its own pair.
void GruposEdad::leeFormulario(const Grilla& g) {
    struct Leida { QString tipo; int edad; };
    QList<Leida> edades;
    QSet<QString> vistas;
    for (const FilaGrid& f : g) {
        if (!SeGraba(f)) continue;
        const EdadGrabada e = LeeEdadGrabada(f);
        const QString clave = ClaveEdad(e.tipo, e.edad);
        // Two rows that both read age 12 with type A produce a single lookup.
        if (m_leidos.contains(clave) || vistas.contains(clave)) continue;
        vistas.insert(clave);
        edades.append({e.tipo, e.edad});
    }
    // The same condition as de()'s own statement, for each age in turn.
    m_s.porTandas(
        QStringLiteral("WITH x (k, tipo, edad) AS (VALUES %1) SELECT k, (SELECT CCod_GpoE FROM T_GrpoEdad "
                       "WHERE Tipo = x.tipo AND Inicio <= x.edad AND fin >= x.edad LIMIT 1) AS grupo FROM x"),
        edades.size(), 3, 100,
        [&](qsizetype i, QVariantList& v) { v << qint64(i) << edades[i].tipo << edades[i].edad; },
        [&](const Row& r) {
            // k is the index the binder pushed, so the answers need not come back in order.
            const Leida& e = edades[qsizetype(r.number("k"))];
            m_leidos.insert(ClaveEdad(e.tipo, e.edad), r.text("grupo"));
        });
}

// Answers from the cache that leiaFormulario filled, and otherwise runs one query. codigo stays
// empty when no range covers the age, and the writer treats that as an error.
QString GruposEdad::de(const QString& tipoEdad, int edad) {
    const auto leido = m_leidos.constFind(ClaveEdad(tipoEdad, edad));
    if (leido != m_leidos.constEnd()) return *leido;
    QString codigo;
    m_s.de(QStringLiteral("SELECT CCod_GpoE FROM T_GrpoEdad WHERE Tipo = ? AND Inicio <= ? AND fin >= ? LIMIT 1"))
        .forEachRow({tipoEdad, edad, edad}, [&codigo](const Row& r) { codigo = r.text("CCod_GpoE"); });
    return codigo;
}

// The sex is chosen by the male cell: if it is empty, the female cell is read. The first three
// characters of the cell give the number and the fourth gives the type.
EdadGrabada LeeEdadGrabada(const FilaGrid& f) {
    EdadGrabada e;
    const bool masculino = !f[ColEdadM].isEmpty();
    e.columna = masculino ? ColEdadM : ColEdadF;
    e.sexo = masculino ? QStringLiteral("M") : QStringLiteral("F");
    const QString celda = f[e.columna].trimmed();
    e.edad = int(textnumber::Val(celda.left(3)));
    e.tipo = celda.mid(3, 1);
    return e;
}

// fila is the 1-based grid row, the same number that is written as NCod_Reg.
QString SinGrupoEdad(int fila) {
    return QStringLiteral("No existe un grupo de edad para la edad de la fila %1, verifique...!!!").arg(fila);
}

// Wraps the database in a Sentencias for this single write.
Grabado GrabaFormularioA1(Database& db, const Cabecera& c, const Grilla& g,
                          const std::optional<ClaveFormulario>& modificado, const Punto& p,
                          std::optional<QDateTime> ahora) {
    Sentencias s(db);
    return GrabaFormularioA1(s, c, g, modificado, p, ahora);
}

Grabado GrabaFormularioA1(Sentencias& s, const Cabecera& c, const Grilla& g,
                          const std::optional<ClaveFormulario>& modificado, const Punto& p,
                          std::optional<QDateTime> ahora) {
    Database& db = s.db();
    // One day and one time of day for every row of the write.
    const QDate hoy = ahora ? ahora->date() : seams::today();
    const QTime hora = ahora ? ahora->time() : seams::timeOfDay();
    const QString dia = formats::dbDate(hoy);
    const QString horaTexto = formats::time(hora);
    const bool modifica = modificado.has_value();

    // The delete, the inserts and the counter stand or fall together.
    Transaction t(db);

    Grabado out;
    qint64 nuevo = 0;
    QVariant codEst;
    QDate fecha;
    // A new formulario takes the current user and the present moment as its creation stamps.
    QVariant creaDni = p.usuarioDni, creaFec = dia, creaHora = horaTexto;
    if (!modifica) {
        // The new number is the maximum plus one: an empty table or a NULL maximum converts to 0,
        // so the first formulario gets 1.
        const ResultSet contador = s.de(QStringLiteral("SELECT MAX(NNRO_FORMULARIO) AS Nro FROM T_SISTEMA")).query();
        nuevo = (contador.isEmpty() ? QVariant() : contador[0][0]).toLongLong() + 1;
        out.nroFormula = FormateaNroFormulario(QString::number(nuevo));
        codEst = qint64(textnumber::Val(c.codEst.trimmed()));
        fecha = c.fechaVac;
    } else {
        // A modified formulario is the one that was loaded: its remembered
        // key, never a header edited since, names the rows it replaces, and
        // it keeps its creation stamps.
        const ClaveFormulario& k = *modificado;
        // The number, the establishment and the date all come from the remembered key, so the
        // replacement rows keep that key.
        out.nroFormula = FormateaNroFormulario(k.nroFormula);
        codEst = k.codEst;
        fecha = k.fechaVac;
        // The creation stamps are read from any one of the old rows, and this must happen before
        // the delete below removes them.
        const ResultSet sellos =
            s.de(QStringLiteral("SELECT DISTINCT CUsuCreaDNI, FecReg, HoraReg FROM Registro WHERE %1 LIMIT 1")
                     .arg(QLatin1String(kPorClave)))
                .query(ValoresClave(k));
        // If no old row is found, the three stamps are written as null.
        creaDni = sellos.isEmpty() ? QVariant() : sellos[0].value("CUsuCreaDNI");
        creaFec = sellos.isEmpty() ? QVariant() : sellos[0].value("FecReg");
        creaHora = sellos.isEmpty() ? QVariant() : sellos[0].value("HoraReg");
        // The delete runs before the inserts, so it removes only the old copy and never the rows
        // written in its place.
        s.de(QStringLiteral("DELETE FROM Registro WHERE %1").arg(QLatin1String(kPorClave))).run(ValoresClave(k));
    }

    // The statement is built once and then run for each row that is written.
    Statement& insercion = s.de(insertSql(QStringLiteral("Registro"), ColumnasRegistro(modifica)));
    GruposEdad grupos(s);
    grupos.leeFormulario(g);
    // r counts every grid row, skipped ones included, so if rows 1 and 3 are written and row 2 is
    // not, they keep the numbers 1 and 3.
    for (int r = 1; r <= g.size(); ++r) {
        const FilaGrid& f = g[r - 1];
        if (!SeGraba(f)) continue;
        const EdadGrabada e = LeeEdadGrabada(f);
        const QString codGrupo = grupos.de(e.tipo, e.edad);
        // Never the group of another row: a row without one stops the write.
        if (codGrupo.isEmpty()) throw DbError(SinGrupoEdad(r));
        // An empty order is stored as "00", the same value a fresh grid row shows.
        const QString orden = f[ColOrden].trimmed();
        QVariantList v{codEst,
                       out.nroFormula,
                       formats::dbDate(fecha),
                       r,
                       f[ColDni].trimmed(),
                       orden.isEmpty() ? QStringLiteral("00") : orden,
                       c.codIns,
                       f[ColUbigeo].trimmed(),
                       qint64(textnumber::Val(f[ColDosis].trimmed())),
                       e.edad,
                       e.tipo,
                       e.sexo,
                       qint64(textnumber::Val(f[ColMesGes].trimmed())),
                       Entero16(f[ColRiesgo]),
                       Entero16(f[ColCoMor]),
                       c.vacunadorDni,
                       c.supervisorDni,
                       creaFec,
                       creaHora,
                       creaDni,
                       p.tipo,
                       p.codDisa,
                       p.codRed,
                       p.codMRed,
                       p.codEst};
        if (modifica) v << p.usuarioDni << dia << horaTexto;
        v << codGrupo;
        insercion.run(v);
        ++out.filas;
    }

    // Only a new formulario moves the counter, setting it to the number just used.
    if (!modifica) s.de(QStringLiteral("UPDATE T_SISTEMA SET NNro_Formulario = ?")).run({nuevo});
    // A formulario written again is no longer deleted: an older deletion of
    // its key must not travel up and delete this copy at the levels above.
    s.de(QStringLiteral("DELETE FROM RegisEli WHERE CCod_Est = ? AND NroFormula = ? AND DFechaVac = ?"))
        .run({codEst, out.nroFormula, formats::dbDate(fecha)});
    // This commit is reached only after every insert has run. The throw for a missing age group
    // leaves the write uncommitted.
    t.commit();

    const QString nombre = c.nomEst.trimmed();
    // A modified formulario reports the number it kept, while a new one asks the user to note the
    // number it was given.
    out.mensaje = modifica ? QStringLiteral("El Formulario del Establecimiento ") + nombre +
                                 QStringLiteral(" con Nº :::>   ") + out.nroFormula + QStringLiteral(" fue grabado... ")
                           : QStringLiteral("El Formulario del Establecimiento ") + nombre +
                                 QStringLiteral(" fue Grabado con el Nº :::>   ") + out.nroFormula +
                                 QStringLiteral(" , anótelo... ");
    return out;
}

}  // namespace registro
