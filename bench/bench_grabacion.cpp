// bench_grabacion — how long one formulario takes to save on a database that
// already holds many Registro rows, on a day that holds its share of them
// (about 25,000 rows a day at 10^6): the whole-formulario checks (every cell
// rule again, with its lookups against Registro) and the write, each against
// the same-run reference of the same rows inserted plainly in one
// transaction; the modification of a stored formulario (checks, delete,
// inserts) against a plain delete and insert of a formulario of the same
// size in one transaction. Program and reference alternate in their order
// from one save to the next; each run gives medians, and the whole is run
// several times. Also the cell-by-cell confirmation of a whole grid.
//
// Usage: bench_grabacion [rows already stored, default 1000000] [saves per run, default 200]
//        [extra SQL run after the schema, e.g. a proposed index] [runs, default 3]
#include "platform/database.h"
#include "platform/formats.h"
#include "registration/grabacion.h"
#include "registration/reglas.h"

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
    const int filasPrevias = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int grabaciones = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200;
    const int veces = argc > 4 ? std::max(1, QString::fromLocal8Bit(argv[4]).toInt()) : 3;
    try {
        QTemporaryDir dir;
        Database db;
        db.create(dir.filePath("RUZOZUV.db"), "bench-clave-14");
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/schema.sql")));
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/datos.sql")));
        if (argc > 3 && argv[3][0] != '\0') {
            const QString extra = QString::fromLocal8Bit(argv[3]);
            std::printf("extra SQL: %s\n", qPrintable(extra));
            db.execScript(extra);
        }
        Generador gen(db, 20100510);

        // The day of the saves: one of the campaign's, holding its share of the rows.
        const QDate dia = kInicio.addDays(35);

        // ---- the database as a campaign leaves it ----
        QElapsedTimer reloj;
        reloj.start();
        std::vector<Nino> ninos;
        int formulario = 0;
        {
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
        std::printf("Registro: %lld rows in %d formularios, built in %.1f s\n",
                    db.scalar("SELECT COUNT(*) FROM Registro").toLongLong(), formulario, reloj.elapsed() / 1000.0);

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
        struct Corrida { double revisa, escribe, guarda, plano, modifica, reemplazo, celdas; };
        std::vector<Corrida> corridas;
        const int calentamiento = 10;
        for (int corrida = 0; corrida < veces; ++corrida) {
            std::vector<double> tRevisa, tEscribe, tGuarda, tPlano, tCeldas, tModifica, tReemplazo;
            for (int i = 0; i < grabaciones + calentamiento; ++i) {
                const bool programaPrimero = i % 2 == 0;
                const Grilla g = nuevaGrilla();
                const Grilla p = nuevaGrilla();
                const QString nroPlano = QString::number(siguientePlano++);

                // The editor's rules, cell by cell, as a user types the grid.
                reloj.restart();
                for (int r = 1; r <= kFilas; ++r)
                    for (int c : {ColDni, ColOrden, ColEdadM, ColEdadF, ColMesGes, ColDosis, ColRiesgo, ColCoMor})
                        if (!ConfirmaCelda(db, g, r, c, g[r - 1][c], ctx).aceptado)
                            throw std::runtime_error("a generated cell was refused");
                const double celdas = reloj.nsecsElapsed() / 1e6;

                // "&Grabar": every check, then the write; and the same number of
                // rows inserted plainly in one transaction, in alternating order.
                double revisa = 0, escribe = 0, insercion = 0;
                Grabado hecho;
                auto programa = [&] {
                    reloj.restart();
                    if (auto rz = RevisaFormulario(db, cab, g, ctx, kInicio, kHoy))
                        throw std::runtime_error(("a generated formulario was refused: " + rz->mensaje).toStdString());
                    revisa = reloj.nsecsElapsed() / 1e6;
                    reloj.restart();
                    hecho = GrabaFormularioA1(db, cab, g, std::nullopt, punto, ahora);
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
                    if (auto rz = RevisaFormulario(db, cabMod, m, ctxMod, kInicio, kHoy))
                        throw std::runtime_error(("a modified formulario was refused: " + rz->mensaje).toStdString());
                    GrabaFormularioA1(db, cabMod, m, clave, punto, ahora);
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
                tEscribe.push_back(escribe);
                tGuarda.push_back(revisa + escribe);
                tPlano.push_back(insercion);
                tModifica.push_back(modifica);
                tReemplazo.push_back(reemplazo);
            }
            const Corrida c{mediana(tRevisa), mediana(tEscribe), mediana(tGuarda), mediana(tPlano),
                            mediana(tModifica), mediana(tReemplazo), mediana(tCeldas)};
            corridas.push_back(c);
            std::printf("run %d, medians over %d saves of %d rows:\n", corrida + 1, grabaciones, kFilas);
            std::printf("  whole-formulario checks:                     %8.3f ms  %5.2fx plain insert\n", c.revisa,
                        c.revisa / c.plano);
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
        std::printf("  modify save %.3f ms, plain delete+insert %.3f ms: %.2fx\n", de(&Corrida::modifica),
                    de(&Corrida::reemplazo), de(&Corrida::modifica) / de(&Corrida::reemplazo));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_grabacion: %s\n", e.what());
        return 1;
    }
}
