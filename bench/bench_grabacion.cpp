// bench_grabacion — how long one formulario takes to save on a database that
// already holds many Registro rows, on a day that holds its share of them
// (about 25,000 rows a day at 10^6): the whole-formulario checks (every cell
// rule again, with its lookups against Registro) and the write, each against
// the same-run reference of the same rows inserted plainly in one
// transaction; the modification of a stored formulario (checks, delete,
// inserts) against a plain delete and insert of a formulario of the same
// size in one transaction. Program and reference alternate in their order
// from one save to the next; each run gives medians, and the whole is run
// several times. Also the cell-by-cell confirmation of a whole grid. The
// program keeps its statements from one save to the next, as the entry
// screen does; the checks are also timed with their statements prepared
// for each save, to show what keeping them saves.
//
// Usage: bench_grabacion [rows already stored, default 1000000] [saves per run, default 200]
//        [extra SQL run after the schema, e.g. a proposed index] [runs, default 3]
//        [--base FILE]: instead of building the rows, save into an installation
//        that bench_directorado built (its cached file, e.g. the one of 10^7
//        rows). The saves write into it: give it a copy, never the cache itself.
#include "platform/database.h"
#include "platform/formats.h"
#include "registration/grabacion.h"
#include "registration/reglas.h"
#include "registration/sentencias.h"

#include "generador.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>


using namespace banco;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString base;
    if (const int i = int(args.indexOf(QStringLiteral("--base"))); i >= 0 && i + 1 < args.size()) {
        base = args[i + 1];
        args.remove(i, 2);
    }
    const int filasPrevias = args.size() > 0 ? args[0].toInt() : 1000000;
    const int grabaciones = args.size() > 1 ? args[1].toInt() : 200;
    const int veces = args.size() > 3 ? std::max(1, args[3].toInt()) : 3;
    try {
        QTemporaryDir dir;
        Database db;
        if (base.isEmpty()) {
            db.create(dir.filePath("RUZOZUV.db"), "bench-clave-14");
            db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/schema.sql")));
            db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/datos.sql")));
        } else {
            db.open(base, "bench-clave-14");
        }
        if (args.size() > 2 && !args[2].isEmpty()) {
            std::printf("extra SQL: %s\n", qPrintable(args[2]));
            db.execScript(args[2]);
        }
        Generador gen(db, 20100510);

        // The day of the saves: one of the campaign's, holding its share of the rows.
        const QDate dia = kInicio.addDays(35);

        // ---- the database as a campaign leaves it ----
        QElapsedTimer reloj;
        reloj.start();
        std::vector<Nino> ninos;
        int formulario = 0;
        if (!base.isEmpty()) {
            // The new persons' documents are drawn at random as the
            // installation's own were (often with the same generator and
            // seed), so every document on record, an earlier run's included,
            // is taken out of the draw: a new person is never one on record.
            db.forEachRow("SELECT DISTINCT CNroDNI FROM Registro", {},
                          [&](const Row& r) { gen.ocupa(r.text("CNroDNI")); });
            // Children of the installation whose first dose is old enough and who
            // have no second one yet: the second doses of the saves.
            db.forEachRow("SELECT CNroDNI, CNroDNIOrd, Sexo, Edad, TipoEdad, CCod_Ubi FROM Registro r "
                          "WHERE DFechaVac <= ? AND NroDosis = 1 AND (TipoEdad = 'M' OR Edad <= 9) "
                          "AND NOT EXISTS (SELECT 1 FROM Registro s WHERE s.CNroDNI = r.CNroDNI "
                          "AND s.CNroDNIOrd = r.CNroDNIOrd AND s.NroDosis = 2) LIMIT 20000",
                          {formats::dbDate(dia.addDays(-kDiasEntreDosis))}, [&](const Row& r) {
                              ninos.push_back(Nino{r.text("CNroDNI"), r.text("CNroDNIOrd"), r.text("Sexo"),
                                                   int(r.number("Edad")), r.text("TipoEdad").at(0),
                                                   r.text("CCod_Ubi")});
                          });
            std::shuffle(ninos.begin(), ninos.end(), std::mt19937(20100510));
            // New formularios are numbered past any the installation holds,
            // and past those of an earlier run.
            db.exec("UPDATE T_Sistema SET NNro_Formulario = max(NNro_Formulario, 900000)");
        } else {
            Transaction t(db);
            Statement ins = db.prepare(kInsercion);
            Statement grupo =
                db.prepare("SELECT CCod_GpoE FROM T_GrpoEdad WHERE Tipo = ? AND Inicio <= ? AND fin >= ?");
            QHash<QString, QString> grupos;
            int escritas = 0;
            while (escritas < filasPrevias) {
                ++formulario;
                const QString nro = FormateaNroFormulario(QString::number(formulario));
                const auto est = gen.establecimiento();
                const QDate fecha = kInicio.addDays(gen.entre(0, int(kInicio.daysTo(kHoy)) - 1));
                for (int r = 1; r <= kFilas && escritas < filasPrevias; ++r, ++escritas) {
                    std::optional<Nino> nino;
                    const FilaGrid f = gen.persona(&nino);
                    const EdadGrabada e = LeeEdadGrabada(f);
                    const QString clave = e.tipo + QString::number(e.edad);
                    if (!grupos.contains(clave))
                        grupos.insert(clave, grupo.query({e.tipo, e.edad, e.edad})[0].text("CCod_GpoE"));
                    ins.run(valoresPlanos(est.first, nro, fecha, r, f, grupos[clave]));
                    if (nino && fecha.daysTo(dia) >= kDiasEntreDosis) ninos.push_back(*nino);
                }
            }
            db.exec("INSERT INTO T_Sistema (CCod_Disa, CAcro_DISA, CCod_RED, CCod_MREC, CTipo, CCOD_EST, Activo, "
                    "NNro_Formulario) VALUES (11, 'DVV', '01', '01', '4', 1101, '1', ?)",
                    {formulario});
            t.commit();
        }
        if (base.isEmpty())
            std::printf("Registro: %lld rows in %d formularios, built in %.1f s\n",
                        db.scalar("SELECT COUNT(*) FROM Registro").toLongLong(), formulario, reloj.elapsed() / 1000.0);
        else
            std::printf("Registro: %lld rows of the installation %s; %zu children waiting for a second dose\n",
                        db.scalar("SELECT COUNT(*) FROM Registro").toLongLong(), qPrintable(base), ninos.size());

        Contexto ctx;
        ctx.maxGrupoRiesgo = int(db.scalar("SELECT MAX(CCod_GRi) FROM T_GrpoRi").toLongLong());
        ctx.maxCoMorbilidad = int(db.scalar("SELECT MAX(CCod_CoMor) FROM T_CoMorbilidad").toLongLong());
        ctx.fechaVac = dia;
        Punto punto{QStringLiteral("4"), 11, QStringLiteral("01"), QStringLiteral("01"), 1101,
                    QStringLiteral("44444444")};
        const QDateTime ahora(kHoy, QTime(10, 0));
        std::printf("rows on the day of the saves (%s): %lld\n", qPrintable(formats::dbDate(dia)),
                    db.scalar("SELECT COUNT(*) FROM Registro WHERE DFechaVac = ?", {formats::dbDate(dia)})
                        .toLongLong());

        // A new formulario: mostly new persons, one in five a child's second dose.
        size_t siguienteNino = 0;
        auto nuevaGrilla = [&] {
            Grilla g(kFilas);
            for (FilaGrid& f : g) {
                if (gen.prob(0.2) && siguienteNino < ninos.size()) f = gen.segundaDosis(ninos[siguienteNino++]);
                else f = gen.persona();
            }
            return g;
        };
        Cabecera cab;
        cab.codEst = QStringLiteral("1101");
        cab.nomEst = QStringLiteral("REGIONAL DE VALLEVERDE");
        cab.fechaVac = dia;
        cab.codIns = QStringLiteral("01");
        cab.vacunadorDni = QStringLiteral("11111111");
        cab.supervisorDni = QStringLiteral("22222222");

        Statement plano = db.prepare(kInsercion);
        Statement borrado = db.prepare("DELETE FROM Registro WHERE CCod_Est = ? AND DFechaVac = ? AND NroFormula = ?");
        int siguientePlano = 900000;
        if (!base.isEmpty())
            siguientePlano = std::max<int>(siguientePlano, db.scalar("SELECT max(NroFormula) FROM Registro "
                                                                     "WHERE NroFormula >= '900000'").toInt() + 1);
        // The statements the entry screen keeps while it is open.
        Sentencias sentencias(db);
        struct Corrida { double revisa, escribe, guarda, plano, modifica, reemplazo, celdas, revisaSuelta; };
        std::vector<Corrida> corridas;
        const int calentamiento = 10;
        for (int corrida = 0; corrida < veces; ++corrida) {
            std::vector<double> tRevisa, tEscribe, tGuarda, tPlano, tCeldas, tModifica, tReemplazo, tRevisaSuelta;
            for (int i = 0; i < grabaciones + calentamiento; ++i) {
                const bool programaPrimero = i % 2 == 0;
                const Grilla g = nuevaGrilla();
                const Grilla p = nuevaGrilla();
                const QString nroPlano = QString::number(siguientePlano++);

                // The editor's rules, cell by cell, as a user types the grid.
                reloj.restart();
                for (int r = 1; r <= kFilas; ++r)
                    for (int c : {ColDni, ColOrden, ColEdadM, ColEdadF, ColMesGes, ColDosis, ColRiesgo, ColCoMor})
                        if (const Veredicto v = ConfirmaCelda(sentencias, g, r, c, g[r - 1][c], ctx); !v)
                            throw std::runtime_error(QStringLiteral("a generated cell was refused (row %1, column %2,"
                                                                    " \"%3\" of document %4): %5")
                                                         .arg(r)
                                                         .arg(c)
                                                         .arg(g[r - 1][c], g[r - 1][ColDni], v.mensaje)
                                                         .toStdString());
                const double celdas = reloj.nsecsElapsed() / 1e6;

                // "&Grabar": every check, then the write; and the same number of
                // rows inserted plainly in one transaction, in alternating order.
                double revisa = 0, revisaSuelta = 0, escribe = 0, insercion = 0;
                Grabado hecho;
                // The same checks with their statements prepared for this save
                // alone, before or after the kept ones in turn.
                auto revisionSuelta = [&] {
                    reloj.restart();
                    if (auto rz = RevisaFormulario(db, cab, g, ctx, kInicio, kHoy))
                        throw std::runtime_error(("a generated formulario was refused: " + rz->mensaje).toStdString());
                    revisaSuelta = reloj.nsecsElapsed() / 1e6;
                };
                auto programa = [&] {
                    if (i % 4 < 2) revisionSuelta();
                    reloj.restart();
                    if (auto rz = RevisaFormulario(sentencias, cab, g, ctx, kInicio, kHoy))
                        throw std::runtime_error(("a generated formulario was refused: " + rz->mensaje).toStdString());
                    revisa = reloj.nsecsElapsed() / 1e6;
                    if (i % 4 >= 2) revisionSuelta();
                    reloj.restart();
                    hecho = GrabaFormularioA1(sentencias, cab, g, std::nullopt, punto, ahora);
                    escribe = reloj.nsecsElapsed() / 1e6;
                };
                auto referencia = [&] {
                    reloj.restart();
                    Transaction t(db);
                    for (int r = 1; r <= kFilas; ++r)
                        plano.run(valoresPlanos(1102, nroPlano, dia, r, p[r - 1], QStringLiteral("05")));
                    t.commit();
                    insercion = reloj.nsecsElapsed() / 1e6;
                };
                if (programaPrimero) { programa(); referencia(); }
                else { referencia(); programa(); }

                // A modification of the formulario just written (checks and
                // replacement), against the plain formulario deleted and
                // inserted again in one transaction.
                Grilla m = g;
                for (FilaGrid& f : m) f[ColMarca] = QStringLiteral("1");
                m[kFilas - 1] = gen.persona();
                const ClaveFormulario clave{1101, hecho.nroFormula, dia};
                Contexto ctxMod = ctx;
                ctxMod.cargado = clave;
                Cabecera cabMod = cab;
                cabMod.nroFormula = hecho.nroFormula;
                double modifica = 0, reemplazo = 0;
                auto modificacion = [&] {
                    reloj.restart();
                    if (auto rz = RevisaFormulario(sentencias, cabMod, m, ctxMod, kInicio, kHoy))
                        throw std::runtime_error(("a modified formulario was refused: " + rz->mensaje).toStdString());
                    GrabaFormularioA1(sentencias, cabMod, m, clave, punto, ahora);
                    modifica = reloj.nsecsElapsed() / 1e6;
                };
                auto reemplazoPlano = [&] {
                    reloj.restart();
                    Transaction t(db);
                    borrado.run({1102, formats::dbDate(dia), nroPlano});
                    for (int r = 1; r <= kFilas; ++r)
                        plano.run(valoresPlanos(1102, nroPlano, dia, r, p[r - 1], QStringLiteral("05")));
                    t.commit();
                    reemplazo = reloj.nsecsElapsed() / 1e6;
                };
                if (programaPrimero) { modificacion(); reemplazoPlano(); }
                else { reemplazoPlano(); modificacion(); }

                if (i < calentamiento) continue;
                tCeldas.push_back(celdas);
                tRevisa.push_back(revisa);
                tRevisaSuelta.push_back(revisaSuelta);
                tEscribe.push_back(escribe);
                tGuarda.push_back(revisa + escribe);
                tPlano.push_back(insercion);
                tModifica.push_back(modifica);
                tReemplazo.push_back(reemplazo);
            }
            const Corrida c{mediana(tRevisa), mediana(tEscribe), mediana(tGuarda), mediana(tPlano),
                            mediana(tModifica), mediana(tReemplazo), mediana(tCeldas), mediana(tRevisaSuelta)};
            corridas.push_back(c);
            std::printf("run %d, medians over %d saves of %d rows:\n", corrida + 1, grabaciones, kFilas);
            std::printf("  whole-formulario checks:                     %8.3f ms  %5.2fx plain insert\n", c.revisa,
                        c.revisa / c.plano);
            std::printf("  the checks, statements prepared for the save: %7.3f ms  %5.2fx plain insert\n",
                        c.revisaSuelta, c.revisaSuelta / c.plano);
            std::printf("  the write:                                   %8.3f ms  %5.2fx plain insert\n", c.escribe,
                        c.escribe / c.plano);
            std::printf("  save, checks and write (new formulario):     %8.3f ms  %5.2fx plain insert\n", c.guarda,
                        c.guarda / c.plano);
            std::printf("  plain insert in one transaction (reference): %8.3f ms\n", c.plano);
            std::printf("  modify save (checks, delete, inserts):       %8.3f ms  %5.2fx plain delete+insert\n",
                        c.modifica, c.modifica / c.reemplazo);
            std::printf("  plain delete+insert (reference):             %8.3f ms\n", c.reemplazo);
            std::printf("  every cell confirmed in the editor:          %8.3f ms\n", c.celdas);
            std::fflush(stdout);
        }
        auto de = [&](double Corrida::*campo) {
            std::vector<double> v;
            for (const Corrida& c : corridas) v.push_back(c.*campo);
            return mediana(v);
        };
        std::printf("median of %d runs:\n", veces);
        std::printf("  checks %.3f ms, write %.3f ms, plain insert %.3f ms: checks %.2fx, save %.2fx\n",
                    de(&Corrida::revisa), de(&Corrida::escribe), de(&Corrida::plano),
                    de(&Corrida::revisa) / de(&Corrida::plano), de(&Corrida::guarda) / de(&Corrida::plano));
        std::printf("  checks with their statements prepared for each save %.3f ms: %.2fx\n",
                    de(&Corrida::revisaSuelta), de(&Corrida::revisaSuelta) / de(&Corrida::plano));
        std::printf("  modify save %.3f ms, plain delete+insert %.3f ms: %.2fx\n", de(&Corrida::modifica),
                    de(&Corrida::reemplazo), de(&Corrida::modifica) / de(&Corrida::reemplazo));
        QStringList porCorrida;
        double peor = 0;
        for (const Corrida& c : corridas) {
            porCorrida << QString::number(c.modifica / c.reemplazo, 'f', 2);
            peor = std::max(peor, c.modifica / c.reemplazo);
        }
        std::printf("  modify save against plain delete+insert, run by run: %s (worst %.2fx)\n",
                    qPrintable(porCorrida.join(QStringLiteral(", "))), peor);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_grabacion: %s\n", e.what());
        return 1;
    }
}
