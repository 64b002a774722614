// bench_escala — the work that grows with the data, each against a
// reference measured in the same run and interleaved with it, on a database
// of N Registro rows of which one establishment's busiest day holds 2.7%
// (27,000 of a million: the data of an establishment-level installation):
//
//   save of a new formulario   checks + write + commit   vs plain inserts + commit,
//                              the commit timed on its own, with synchronous FULL and OFF
//   modify-save on that day    checks + replacement      vs delete by the indexed key + 20 inserts
//   load on that day           FilasFormulario            vs the one query on the stored number
//   list of formularios        the search's statement     vs the distinct keys alone
//                              the dialog's opening and the emptying of its box
//   change of a document       the change's transaction   vs the same rows moved by rowid
//                              (a vaccinator with rows, a supervisor with none)
//
// Every timed write is checked (rows written, deleted, moved, listed), so a
// fast wrong result stops the run. The former forms of the statements (the
// number compared by val(), the list grouped over every row, no index on the
// documents) are timed too, for the record.
//
// Usage: bench_escala [rows, default 1000000] [repetitions, default 100]
#include "core/frmbuscar.h"
#include "core/globales.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/rowsmodel.h"
#include "platform/textnumber.h"
#include "registration/campana_comun.h"
#include "registration/formulario_guardado.h"
#include "registration/grabacion.h"
#include "registration/reglas.h"

#include "generador.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using namespace banco;

namespace {

// Every row of establishment kEstablecimiento on this date comes from the first filasDia rows
// written. Random rows that would land on it are moved one day on, so the day holds exactly
// filasDia rows, which the modify section checks again at its end.
const QDate kDia(2010, 5, 3);          // the establishment's busiest day
constexpr qint64 kEstablecimiento = 1101;
// The first five passes of the save, modify and change loops run in full and count toward the
// expected rows, but their times are not recorded.
constexpr int kCalentamiento = 5;

// The build draws vaccinators and supervisors with gen.entre(1, …), while the saves' header uses
// index 0.
QString vacunador(int i) { return QString::number(70000000 + i); }
QString supervisor(int i) { return QString::number(80000000 + i); }

// The runtime_error reaches main's catch, which prints it and returns 1. A fast but wrong result
// therefore ends the run instead of being timed.
void exige(bool condicion, const QString& que) {
    if (!condicion) throw std::runtime_error(("wrong result: " + que).toStdString());
}

// Converts nanoseconds to milliseconds: 2,500,000 ns gives 2.5 ms.
double ms(QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Samples of one measurement. med returns mediana over all samples recorded after the warm-up.
struct Serie {
    std::vector<double> v;
    void pon(double x) { v.push_back(x); }
    double med() const { return mediana(v); }
};

// Prints the ratio a/b, so 3.0 ms against 1.5 ms shows 2.00x. Breakdown lines pass b = 0 and an
// empty reference name, and then print 0.00x instead of dividing by zero.
void linea(const char* que, double a, const char* ref, double b) {
    std::printf("  %-44s %10.3f ms | %-40s %10.3f ms | %6.2fx\n", que, a, ref, b, b > 0 ? a / b : 0.0);
}

// The grid of a stored formulario as the registration screen loads it, every
// row marked as loaded.
Grilla grillaCargada(const ResultSet& filas) {
    // Rows are filled in result order from index 0, so filas must hold at most kFilas rows. Rows
    // past the result stay default.
    Grilla g(kFilas);
    int k = 0;
    for (const Row& r : filas) {
        FilaGrid& f = g[k++];
        f[ColDni] = r.text("CNroDNI");
        f[ColOrden] = r.text("CNroDNIOrd");
        f[ColUbigeo] = r.text("CCod_Ubi");
        f[ColDistrito] = QStringLiteral("DISTRITO");
        // The age is padded to three digits and the age type appended. Edad 7 with TipoEdad "A"
        // gives "0007".right(3) + "A" = "007A", and Edad 45 gives "045A". The value goes in the
        // female or male column according to Sexo.
        const QString edad = (QStringLiteral("000") + r.text("Edad")).right(3) + r.text("TipoEdad");
        f[r.text("Sexo") == QLatin1String("F") ? ColEdadF : ColEdadM] = edad;
        // A stored MesGes of 0 leaves the cell empty instead of writing "0".
        f[ColMesGes] = r.number("MesGes") == 0 ? QString() : r.text("MesGes");
        f[ColDosis] = r.text("NroDosis");
        f[ColRiesgo] = r.text("CCod_GRi");
        f[ColCoMor] = r.text("CCod_CoMor");
        f[ColMarca] = QStringLiteral("1");
    }
    return g;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Without a display, QApplication, which the search dialog's widgets need, starts on the
    // offscreen platform. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // toInt gives 0 for text that is not a number, so a bad argument builds an empty table.
    const int filasTotales = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int repeticiones = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100;
    // This is 2.7% of the rows, capped at 27,000, then rounded down to whole formularios. At
    // 10,000 rows, 270 becomes 260 when kFilas is 20. The product filasTotales * 27 must fit an
    // int, which holds up to about 79 million rows.
    const int filasDia = std::min(27000, filasTotales * 27 / 1000) / kFilas * kFilas;
    // About 17 formularios for each vaccinator at every size, 3,000 of them
    // at a million rows; a supervisor for every five vaccinators.
    const int vacunadores = std::clamp(filasTotales / (kFilas * 17), 5, 3000);
    // There is at least one supervisor: 3,000 vaccinators give 600, and 5 give 1.
    const int supervisores = std::max(1, vacunadores / 5);
    try {
        QTemporaryDir dir;
        // A reference, so create opens the program-wide connection itself. It is closed at the
        // end, before the temporary folder is removed.
        Database& db = gConexion;     // the search dialog reads the program's connection
        db.create(dir.filePath("RUZOZUV.db"), "bench-clave-14");
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/schema.sql")));
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/datos.sql")));
        Generador gen(db, 20100503);

        // ---- the database: the busy day first, then rows over every establishment and day ----
        QElapsedTimer reloj;
        // Times the whole build, which the summary line below reports in seconds.
        reloj.start();
        // These are children whose first dose lies at least kDiasEntreDosis days before kHoy.
        // nuevaGrilla turns them into valid second doses for the saves.
        std::vector<Nino> ninos;
        QStringList nrosDia;
        // The formulario count is also the last number used. It is stored as T_Sistema's
        // NNro_Formulario, so the counter of the saves continues after it.
        int formulario = 0;
        {
            // One transaction for the whole build, committed once every row and the T_Sistema row
            // are written.
            Transaction t(db);
            Statement ins = db.prepare(kInsercion);
            Statement grupo =
                db.prepare("SELECT CCod_GpoE FROM T_GrpoEdad WHERE Tipo = ? AND Inicio <= ? AND fin >= ?");
            // Caches the age-group code by age type plus age, such as "A" + "45" as "A45", so
            // T_GrpoEdad is queried once per distinct key instead of once per row. Indexing [0]
            // expects the table to cover every generated age.
            QHash<QString, QString> grupos;
            int escritas = 0;
            while (escritas < filasTotales) {
                ++formulario;
                const QString nro = FormateaNroFormulario(QString::number(formulario));
                // delDia is decided once per formulario. Because filasDia is a multiple of kFilas,
                // the switch away from the busy day falls exactly on a formulario boundary.
                const bool delDia = escritas < filasDia;
                const qint64 est = delDia ? kEstablecimiento : gen.establecimiento().first;
                // gen.entre picks an offset between 0 and one less than the number of days from
                // kInicio to kHoy.
                QDate fecha = delDia ? kDia : kInicio.addDays(gen.entre(0, int(kInicio.daysTo(kHoy)) - 1));
                // A random row landing on the busy day of the busy establishment is pushed to the
                // next day, so that day keeps only the filasDia rows built for it.
                if (!delDia && est == kEstablecimiento && fecha == kDia) fecha = fecha.addDays(1);
                const QString vacu = vacunador(gen.entre(1, vacunadores));
                const QString super = supervisor(gen.entre(1, supervisores));
                // Only numbers of the busy day are collected. The modify and load section picks
                // its formularios from them.
                if (delDia) nrosDia << nro;
                // The loop also stops at filasTotales, so the last formulario can be short:
                // 1,000,010 rows leave a last formulario of 10 rows.
                for (int r = 1; r <= kFilas && escritas < filasTotales; ++r, ++escritas) {
                    std::optional<Nino> nino;
                    const FilaGrid f = gen.persona(&nino);
                    const EdadGrabada e = LeeEdadGrabada(f);
                    const QString clave = e.tipo + QString::number(e.edad);
                    if (!grupos.contains(clave))
                        grupos.insert(clave, grupo.query({e.tipo, e.edad, e.edad})[0].text("CCod_GpoE"));
                    ins.run(valoresPlanos(est, nro, fecha, r, f, grupos[clave], vacu, super));
                    // Only children already due for their second dose by kHoy are kept.
                    if (nino && fecha.daysTo(kHoy) >= kDiasEntreDosis) ninos.push_back(*nino);
                }
            }
            // The installation's row for establishment 1101, with the last formulario number as
            // its counter.
            db.exec("INSERT INTO T_Sistema (CCod_Disa, CAcro_DISA, CCod_RED, CCod_MREC, CTipo, CCOD_EST, Activo, "
                    "NNro_Formulario) VALUES (11, 'DVV', '01', '01', '4', 1101, '1', ?)",
                    {formulario});
            t.commit();
        }
        // filas is the expected row count from here on. The saves add to it, and each section
        // compares it with a fresh COUNT(*).
        qint64 filas = db.scalar("SELECT COUNT(*) FROM Registro").toLongLong();
        exige(filas == filasTotales, "rows built");
        std::printf("Registro: %lld rows in %d formularios, %lld of them on establishment %lld's day %s; "
                    "built in %.1f s\n",
                    filas, formulario,
                    db.scalar("SELECT COUNT(*) FROM Registro WHERE CCod_Est = ? AND DFechaVac = ?",
                              {kEstablecimiento, formats::dbDate(kDia)})
                        .toLongLong(),
                    kEstablecimiento, qPrintable(formats::dbDate(kDia)), reloj.elapsed() / 1000.0);
        // With n of at least 2, the two picks below, (i*7)%n and (i*7+n/2)%n, differ, because n/2
        // lies between 1 and n-1.
        exige(nrosDia.size() >= 2, "a day of at least two formularios");

        Contexto ctx;
        // Upper bounds for the risk-group and comorbidity codes, read from their tables so the
        // checks accept every generated code.
        ctx.maxGrupoRiesgo = int(db.scalar("SELECT MAX(CCod_GRi) FROM T_GrpoRi").toLongLong());
        ctx.maxCoMorbilidad = int(db.scalar("SELECT MAX(CCod_CoMor) FROM T_CoMorbilidad").toLongLong());
        ctx.fechaVac = kHoy;
        // The check after the modify-save compares CUsuModDNI with this point's usuarioDni.
        const Punto punto{QStringLiteral("4"), 11, QStringLiteral("01"), QStringLiteral("01"), 1101,
                          QStringLiteral("44444444")};
        // A fixed save time at 10:00 on kHoy.
        const QDateTime ahora(kHoy, QTime(10, 0));
        Cabecera cab;
        cab.codEst = QString::number(kEstablecimiento);
        cab.nomEst = QStringLiteral("REGIONAL DE VALLEVERDE");
        cab.fechaVac = kHoy;
        cab.codIns = QStringLiteral("01");
        cab.vacunadorDni = vacunador(0);
        cab.supervisorDni = supervisor(0);

        size_t siguienteNino = 0;
        // Each row has a 0.2 chance of being the next stored child's second dose. siguienteNino
        // only advances, so no child gets two second doses. Once the list runs out, every row is a
        // new person.
        auto nuevaGrilla = [&] {
            Grilla g(kFilas);
            for (FilaGrid& f : g) {
                if (gen.prob(0.2) && siguienteNino < ninos.size()) f = gen.segundaDosis(ninos[siguienteNino++]);
                else f = gen.persona();
            }
            return g;
        };
        // New persons only, valid on any day of the campaign.
        auto personasNuevas = [&] {
            Grilla g(kFilas);
            for (FilaGrid& f : g) f = gen.persona();
            return g;
        };
        // Prepared once and reused for every plain insert. insertaPlano writes rows numbered 1 to
        // kFilas with the fixed group "05" and no vaccinator arguments.
        Statement plano = db.prepare(kInsercion);
        auto insertaPlano = [&](const QString& nro, const QDate& fecha, const Grilla& p) {
            for (int r = 1; r <= kFilas; ++r)
                plano.run(valoresPlanos(kEstablecimiento, nro, fecha, r, p[r - 1], QStringLiteral("05")));
        };

        // ---- a new formulario: checks, write and commit, against plain inserts and their commit ----
        auto nuevo = [&](const char* sincronia, int veces) {
            // The setting applies to this connection for the rest of the loop, including the
            // warm-up passes.
            db.execScript(QStringLiteral("PRAGMA synchronous = %1").arg(QLatin1String(sincronia)));
            Serie revisa, escribe, confirma, inserta, confirmaPlano, total, totalPlano;
            for (int i = 0; i < veces + kCalentamiento; ++i) {
                const Grilla g = nuevaGrilla();
                reloj.restart();
                // A returned value is a refusal with a message. Every generated formulario should
                // pass, so any refusal stops the run.
                if (auto rz = RevisaFormulario(db, cab, g, ctx, kInicio, kHoy))
                    throw std::runtime_error(("a generated formulario was refused: " + rz->mensaje).toStdString());
                const double tRevisa = ms(reloj);
                Grabado hecho;
                double tEscribe, tConfirma;
                {
                    // The save's own transaction nests in this one, so that
                    // the commit is timed on its own.
                    Transaction t(db);
                    reloj.restart();
                    // std::nullopt asks for a new formulario. The modify section passes the loaded
                    // key instead.
                    hecho = GrabaFormularioA1(db, cab, g, std::nullopt, punto, ahora);
                    tEscribe = ms(reloj);
                    reloj.restart();
                    t.commit();
                    tConfirma = ms(reloj);
                }
                // The new formulario is read back through its number's value on kHoy, so the save
                // is checked both by its own count and by a real load.
                exige(hecho.filas == kFilas && FilasFormulario(db, kEstablecimiento, textnumber::Val(hecho.nroFormula), kHoy)
                                                       .size() == kFilas,
                      "the 20 rows of a new formulario");

                const Grilla p = nuevaGrilla();
                double tInserta, tConfirmaPlano;
                {
                    Transaction t(db);
                    reloj.restart();
                    // Every pass stores its plain rows under number "900000" on kHoy, so the same
                    // key piles up rows. The row count check relies on filas, not on unique keys.
                    insertaPlano(QStringLiteral("900000"), kHoy, p);
                    tInserta = ms(reloj);
                    reloj.restart();
                    t.commit();
                    tConfirmaPlano = ms(reloj);
                }
                // Adds the save's kFilas rows plus the plain insert's kFilas rows, warm-up passes
                // included.
                filas += 2 * kFilas;
                if (i < kCalentamiento) continue;
                revisa.pon(tRevisa);
                escribe.pon(tEscribe);
                confirma.pon(tConfirma);
                total.pon(tRevisa + tEscribe + tConfirma);
                inserta.pon(tInserta);
                confirmaPlano.pon(tConfirmaPlano);
                totalPlano.pon(tInserta + tConfirmaPlano);
            }
            exige(db.scalar("SELECT COUNT(*) FROM Registro").toLongLong() == filas, "rows after the saves");
            std::printf("\nnew formulario, synchronous=%s, medians of %d:\n", sincronia, veces);
            linea("save: checks + write + commit", total.med(), "plain inserts + commit", totalPlano.med());
            linea("save without its commit: checks + write", revisa.med() + escribe.med(), "plain inserts",
                  inserta.med());
            linea("  checks (every cell rule again)", revisa.med(), "", 0);
            linea("  write (counter, 20 inserts, groups)", escribe.med(), "", 0);
            linea("commit of the save", confirma.med(), "commit of the plain inserts", confirmaPlano.med());
        };
        // Measured with FULL, then with OFF. FULL is restored below for every later section.
        nuevo("FULL", repeticiones);
        nuevo("OFF", repeticiones);
        db.execScript("PRAGMA synchronous = FULL");

        // ---- modify-save and load of formularios of the busy day ----
        {
            Serie modifica, referencia, carga, cargaRef, antesCarga, antesBorra;
            // Run as the screens run their load: prepared at each use.
            const QString consulta = QStringLiteral(
                "SELECT * FROM Registro WHERE CCod_Est = ? AND DFechaVac = ? AND NroFormula = ? ORDER BY NCod_Reg");
            const QString consultaVal = QStringLiteral("SELECT * FROM Registro WHERE CCod_Est = ? AND DFechaVac = ? "
                                                       "AND val(NroFormula) = ? ORDER BY NCod_Reg");
            // Both deletes are prepared once. Only the loads are prepared at each use.
            Statement borra = db.prepare(
                QStringLiteral("DELETE FROM Registro WHERE CCod_Est = ? AND DFechaVac = ? AND NroFormula = ?"));
            Statement borraVal = db.prepare(
                QStringLiteral("DELETE FROM Registro WHERE CCod_Est = ? AND DFechaVac = ? AND val(NroFormula) = ?"));
            const int n = int(nrosDia.size());
            for (int i = 0; i < repeticiones + kCalentamiento; ++i) {
                // Steps through the day's numbers by 7, with otro half the list away. At n = 10
                // and i = 3, nro is index 1 and otro is index 6.
                const QString nro = nrosDia[(i * 7) % n];
                const QString otro = nrosDia[(i * 7 + n / 2) % n];
                // The numeric value of the stored number. FilasFormulario receives it as a typed
                // number would arrive.
                const double valor = textnumber::Val(nro);
                const QVariantList clave{kEstablecimiento, formats::dbDate(kDia), nro};
                const QVariantList claveVal{kEstablecimiento, formats::dbDate(kDia), valor};

                // Load: the number as the user types it, without its zeros;
                // which of it and its reference reads the day's pages first
                // alternates.
                ResultSet cargadas, ref;
                double tCarga = 0, tCargaRef = 0;
                // On even i FilasFormulario runs first, on odd i the reference runs first. Neither
                // one always finds the day's pages cold or warm.
                for (int orden = 0; orden < 2; ++orden) {
                    reloj.restart();
                    if ((orden + i) % 2 == 0) {
                        cargadas = FilasFormulario(db, kEstablecimiento, valor, kDia);
                        tCarga = ms(reloj);
                    } else {
                        ref = db.query(consulta, clave);
                        tCargaRef = ms(reloj);
                    }
                }
                reloj.restart();
                const ResultSet antes = db.query(consultaVal, claveVal);
                const double tAntesCarga = ms(reloj);
                exige(cargadas.size() == kFilas && ref.size() == kFilas && antes.size() == kFilas,
                      "the 20 rows of a loaded formulario");
                // The loaded rows must come back in NCod_Reg order 1 to kFilas and match the
                // reference row for row.
                for (int r = 0; r < kFilas; ++r)
                    exige(cargadas[r].number("NCod_Reg") == r + 1 && cargadas[r].values() == ref[r].values(),
                          "a loaded formulario in grid order");

                // Modify-save: the last person replaced, every check, the replacement.
                Grilla m = grillaCargada(cargadas);
                // Only the last row changes. Its new document is kept to check that the
                // replacement reached the database.
                m[kFilas - 1] = gen.persona();
                const QString nuevoDni = m[kFilas - 1][ColDni];
                // The loaded formulario's key, date and persons go into both the context and the
                // header. The save then replaces those rows, and the unchanged row counts at the
                // section's end show that it replaced rather than added.
                const ClaveFormulario cf{kEstablecimiento, nro, kDia};
                Contexto ctxMod = ctx;
                ctxMod.fechaVac = kDia;
                ctxMod.cargado = cf;
                Cabecera cabMod = cab;
                cabMod.nroFormula = nro;
                cabMod.fechaVac = kDia;
                cabMod.vacunadorDni = cargadas[0].text("CVacuDNI");
                cabMod.supervisorDni = cargadas[0].text("CSuperDNI");
                reloj.restart();
                if (auto rz = RevisaFormulario(db, cabMod, m, ctxMod, kInicio, kHoy))
                    throw std::runtime_error(("a modified formulario was refused: " + rz->mensaje).toStdString());
                const Grabado hecho = GrabaFormularioA1(db, cabMod, m, cf, punto, ahora);
                const double tModifica = ms(reloj);
                const ResultSet despues = db.query(consulta, clave);
                // The last row must hold the new document, the first row must carry the point's
                // user as modifier, and FecReg must keep the original registration date.
                exige(hecho.filas == kFilas && despues.size() == kFilas &&
                          despues[kFilas - 1].text("CNroDNI") == nuevoDni &&
                          despues[0].text("CUsuModDNI") == punto.usuarioDni &&
                          despues[0].text("FecReg") == cargadas[0].text("FecReg"),
                      "the 20 rows of a modified formulario");

                // Reference: another formulario of the day deleted by its
                // indexed key and written again with 20 plain inserts.
                const Grilla p = personasNuevas();
                reloj.restart();
                {
                    // Deletes the other formulario's 20 rows and writes 20 new ones under the same
                    // key, so the day keeps filasDia rows.
                    Transaction t(db);
                    exige(borra.run({kEstablecimiento, formats::dbDate(kDia), otro}) == kFilas, "20 rows deleted");
                    insertaPlano(otro, kDia, p);
                    t.commit();
                }
                const double tReferencia = ms(reloj);

                // The former delete, by the number's value, rolled back.
                double tAntesBorra;
                {
                    // Rolled back, so the rows deleted by value come back, and neither filas nor
                    // the day's count changes.
                    Transaction t(db);
                    reloj.restart();
                    exige(borraVal.run({kEstablecimiento, formats::dbDate(kDia), textnumber::Val(otro)}) == kFilas,
                          "20 rows deleted by value");
                    tAntesBorra = ms(reloj);
                    t.rollback();
                }
                if (i < kCalentamiento) continue;
                carga.pon(tCarga);
                cargaRef.pon(tCargaRef);
                antesCarga.pon(tAntesCarga);
                modifica.pon(tModifica);
                referencia.pon(tReferencia);
                antesBorra.pon(tAntesBorra);
            }
            // The modifications only replace rows, so the total must still equal filas.
            exige(db.scalar("SELECT COUNT(*) FROM Registro").toLongLong() == filas, "rows after the modifications");
            exige(db.scalar("SELECT COUNT(*) FROM Registro WHERE CCod_Est = ? AND DFechaVac = ?",
                            {kEstablecimiento, formats::dbDate(kDia)})
                          .toLongLong() == filasDia,
                  "rows of the day after the modifications");
            std::printf("\nformularios of a day of %d rows of one establishment, medians of %d:\n", filasDia,
                        repeticiones);
            linea("modify-save: checks + replacement", modifica.med(), "delete by indexed key + 20 inserts",
                  referencia.med());
            linea("load (number typed without zeros)", carga.med(), "the query on the stored number",
                  cargaRef.med());
            linea("former load, by the number's value", antesCarga.med(), "the query on the stored number",
                  cargaRef.med());
            linea("former delete alone, by the number's value", antesBorra.med(), "", 0);
        }

        // ---- the list of registered formularios, and its search dialog ----
        {
            // Fewer passes as the table grows, never fewer than 5. At 1,000,000 rows, 2,000,000 /
            // 1,000,000 = 2 gives 5. At 100,000 rows it gives min(100, 20) = 20. max(filasTotales,
            // 1) keeps a zero row count from dividing by zero.
            const int veces = std::max(5, std::min(repeticiones, 2000000 / std::max(filasTotales, 1)));
            // The number of distinct formulario keys. Every listing below must return exactly this
            // many rows.
            const qint64 formularios =
                db.scalar("SELECT COUNT(*) FROM (SELECT DISTINCT CCod_Est, DFechaVac, NroFormula FROM Registro)")
                    .toLongLong();
            const QString sql = "SELECT " + CamposFormulariosRegistrados().join(" , ") + " FROM " +
                                TablasFormulariosRegistrados();
            const QString antes =
                "SELECT Registro.CCod_Est , CDesTEst , CNom_Est , NroFormula , DFechaVac FROM Registro,T_Establec,"
                "T_TipoEst WHERE Registro.CCod_Est = T_Establec.CCod_Est and T_Establec.CCodTEst = "
                "T_TipoEst.CCodTEst GROUP BY Registro.CCod_Est , CDesTEst , CNom_Est , NroFormula , DFechaVac "
                "Order by DFechaVac,NroFormula,CNom_Est ";
            Serie lista, claves, anterior, abre, vacia;
            // One extra pass. Pass 0 is the warm-up and is not recorded.
            for (int i = 0; i < veces + 1; ++i) {
                reloj.restart();
                const ResultSet rs = db.query(sql);
                const double tLista = ms(reloj);
                reloj.restart();
                const ResultSet ks = db.query("SELECT DISTINCT CCod_Est, DFechaVac, NroFormula FROM Registro");
                const double tClaves = ms(reloj);
                exige(rs.size() == formularios && ks.size() == formularios, "every formulario listed once");
                double tAnterior = 0;
                // The former grouped statement runs only in passes 0 to 2. Pass 0 is dropped and
                // the tAnterior > 0 filter skips later passes, so at most two samples feed its
                // median.
                if (i < 3) {
                    reloj.restart();
                    exige(db.query(antes).size() == formularios, "the former list");
                    tAnterior = ms(reloj);
                }

                // The dialog as "&Buscar" opens it: its statement, the grid;
                // then a text typed and the box emptied again.
                campana::PreparaBusquedaFormularios();
                frmbuscar dialogo;
                reloj.restart();
                dialogo.load();
                const double tAbre = ms(reloj);
                // The grid reads its rows in batches as it scrolls: every
                // batch read on, as a user scrolling to the end reads them
                // (a read that fails throws), before the count.
                while (dialogo.modelo->canFetchMore()) dialogo.modelo->readOn();
                exige(dialogo.modelo->rowCount() == formularios, "every formulario in the dialog");
                // Typing must narrow the grid, so at least one listed formulario must lack "VALLE"
                // in the fields the dialog filters on.
                dialogo.txtbusca->setText(QStringLiteral("VALLE"));
                exige(dialogo.modelo->rowCount() < formularios, "the dialog's filter");
                reloj.restart();
                // Only emptying the box is timed. The check after it must see every formulario
                // again.
                dialogo.txtbusca->clear();
                const double tVacia = ms(reloj);
                exige(dialogo.modelo->rowCount() == formularios, "every formulario again in the dialog");
                if (i < 1) continue;
                lista.pon(tLista);
                claves.pon(tClaves);
                if (tAnterior > 0) anterior.pon(tAnterior);
                abre.pon(tAbre);
                vacia.pon(tVacia);
            }
            std::printf("\nlist of %lld registered formularios, medians of %d:\n", formularios, veces);
            linea("the search's statement", lista.med(), "the distinct keys alone", claves.med());
            linea("former statement, grouped over every row", anterior.med(), "the distinct keys alone",
                  claves.med());
            linea("the dialog's opening (statement and grid)", abre.med(), "the search's statement", lista.med());
            linea("the dialog's box emptied again", vacia.med(), "the dialog's opening", abre.med());
        }

        // ---- change of a vaccinator's or supervisor's document ----
        {
            // %1 is replaced by T_Vacunador or Integrante. The new document is the only bound
            // value.
            const QString insertaPersona =
                "INSERT INTO %1 (DNI, CNombre, CApP_Int, CApM_Int, CNom_Int, CCod_Est, BChkEnvio, codenviado) "
                "VALUES (?, 'PEREZ  JUAN', 'PEREZ', NULL, 'JUAN', '1101', 0, 0)";
            // As the personnel screen's save: the new row, the formulario
            // rows moved, the old row deleted, in one transaction.
            auto cambia = [&](const QString& tabla, const QString& columna, const QString& de, const QString& a,
                              const std::function<int()>& mueve) {
                // Without mueve, the Registro rows move with one UPDATE on the column. With mueve,
                // its own count replaces that UPDATE. Either way the new person is inserted before
                // the rows move and the old one deleted after, all in one transaction.
                Transaction t(db);
                db.exec(insertaPersona.arg(tabla), {a});
                const int movidas = mueve ? mueve() : db.exec("UPDATE Registro SET " + columna + " = ? WHERE " +
                                                                  columna + " = ?",
                                                              {a, de});
                db.exec("DELETE FROM " + tabla + " WHERE DNI = ?", {de});
                t.commit();
                return movidas;
            };
            const QString conFilas = vacunador(1);   // never the vaccinator of the saves above
            // The number of rows the vaccinator's change must move each time. The final check also
            // requires it to be unchanged.
            const qint64 suyas = db.scalar("SELECT COUNT(*) FROM Registro WHERE CVacuDNI = ?", {conFilas}).toLongLong();
            // Read once. Every pass moves the same rows away and back, so the rowids stay the ones
            // to update.
            QList<qint64> rowids;
            for (const Row& r : db.query("SELECT rowid FROM Registro WHERE CVacuDNI = ?", {conFilas}))
                rowids << r[0].toLongLong();
            Statement porRowid = db.prepare("UPDATE Registro SET CVacuDNI = ? WHERE rowid = ?");
            // Person rows for the starting documents, so the first change has an old row to
            // delete.
            db.exec(insertaPersona.arg("T_Vacunador"), {conFilas});
            db.exec(insertaPersona.arg("Integrante"), {QStringLiteral("89999999")});

            Serie mueve, mueveRef, nada, nadaRef;
            // Each pass moves actual to otro and back again, so every pass starts from the same
            // state.
            QString actual = conFilas, otro = QStringLiteral("79999999");
            QString sup = QStringLiteral("89999999"), supOtro = QStringLiteral("89999998");
            for (int i = 0; i < repeticiones + kCalentamiento; ++i) {
                // A vaccinator with rows: moved by the change, then moved back by rowid.
                reloj.restart();
                const int movidas = cambia("T_Vacunador", "CVacuDNI", actual, otro, {});
                const double tMueve = ms(reloj);
                exige(movidas == suyas, "every row of the vaccinator moved");
                reloj.restart();
                const int vueltas = cambia("T_Vacunador", "CVacuDNI", otro, actual, [&] {
                    int n = 0;
                    for (qint64 id : rowids) n += porRowid.run({actual, id});
                    return n;
                });
                const double tMueveRef = ms(reloj);
                exige(vueltas == suyas, "every row of the vaccinator moved back");

                // A supervisor with no rows: the change against the person's rows alone.
                reloj.restart();
                exige(cambia("Integrante", "CSuperDNI", sup, supOtro, {}) == 0, "no row to move");
                const double tNada = ms(reloj);
                // After the change the person sits under supOtro. Swapping makes that the old
                // document for the reference change, which moves it back, and the second swap
                // restores the start. So 89999999 ends each pass with a row and 89999998 without
                // one, as the final check requires.
                std::swap(sup, supOtro);
                reloj.restart();
                // Returns 0 without touching Registro. Only the person's rows, inserted and
                // deleted, are timed.
                cambia("Integrante", "CSuperDNI", sup, supOtro, [] { return 0; });
                const double tNadaRef = ms(reloj);
                std::swap(sup, supOtro);
                if (i < kCalentamiento) continue;
                mueve.pon(tMueve);
                mueveRef.pon(tMueveRef);
                nada.pon(tNada);
                nadaRef.pon(tNadaRef);
            }
            exige(db.scalar("SELECT COUNT(*) FROM Registro WHERE CVacuDNI = ?", {conFilas}).toLongLong() == suyas &&
                      db.scalar("SELECT COUNT(*) FROM T_Vacunador WHERE DNI = ?", {conFilas}).toLongLong() == 1 &&
                      db.scalar("SELECT COUNT(*) FROM Integrante WHERE DNI = ?", {sup}).toLongLong() == 1 &&
                      db.scalar("SELECT COUNT(*) FROM Integrante WHERE DNI = ?", {supOtro}).toLongLong() == 0,
                  "the persons after the changes");

            // The former change, without the index on the document.
            Serie antes;
            // With the index on CSuperDNI gone, the UPDATE in each change has to look through
            // Registro without it. The three timings measure that.
            db.execScript("DROP INDEX IX_Registro_CSuperDNI");
            for (int i = 0; i < 3; ++i) {
                reloj.restart();
                exige(cambia("Integrante", "CSuperDNI", sup, supOtro, {}) == 0, "no row to move");
                antes.pon(ms(reloj));
                std::swap(sup, supOtro);
            }
            std::printf("\nchange of a person's document, medians of %d:\n", repeticiones);
            std::printf("  (the vaccinator moves %lld rows)\n", suyas);
            linea("vaccinator with rows: the change", mueve.med(), "the same rows moved by rowid", mueveRef.med());
            linea("supervisor without rows: the change", nada.med(), "the person's rows alone", nadaRef.med());
            linea("former change, no index on the document", antes.med(), "the person's rows alone", nadaRef.med());
        }
        // Closed before the temporary folder goes out of scope and removes the database file.
        gConexion.close();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_escala: %s\n", e.what());
        return 1;
    }
}
