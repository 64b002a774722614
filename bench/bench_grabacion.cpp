// bench_grabacion — how long one formulario takes to save on a database that
// already holds many Registro rows: the whole-formulario checks (every cell
// rule again, with its lookups against Registro) plus the write, against the
// same rows inserted plainly in one transaction. Also the cell-by-cell
// confirmation of a whole grid, and the replacement of a modified formulario.
//
// Usage: bench_grabacion [rows already stored, default 1000000] [saves, default 200] [extra SQL run
//        after the schema, e.g. a proposed index]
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
    try {
        QTemporaryDir dir;
        Database db;
        db.create(dir.filePath("RUZOZUV.db"), "bench-clave-14");
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/schema.sql")));
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/datos.sql")));
        if (argc > 3) {
            const QString extra = QString::fromLocal8Bit(argv[3]);
            std::printf("extra SQL: %s\n", qPrintable(extra));
            db.execScript(extra);
        }
        Generador gen(db, 20100510);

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
                    if (nino && fecha.daysTo(kHoy) >= kDiasEntreDosis) ninos.push_back(*nino);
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
        ctx.fechaVac = kHoy;
        Punto punto{QStringLiteral("4"), 11, QStringLiteral("01"), QStringLiteral("01"), 1101,
                    QStringLiteral("44444444")};
        const QDateTime ahora(kHoy, QTime(10, 0));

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
        cab.fechaVac = kHoy;
        cab.codIns = QStringLiteral("01");
        cab.vacunadorDni = QStringLiteral("11111111");
        cab.supervisorDni = QStringLiteral("22222222");

        std::vector<double> tGuarda, tPlano, tCeldas, tModifica;
        Statement plano = db.prepare(kInsercion);
        const int calentamiento = 10;
        for (int i = 0; i < grabaciones + calentamiento; ++i) {
            const Grilla g = nuevaGrilla();

            // The editor's rules, cell by cell, as a user types the grid.
            reloj.restart();
            for (int r = 1; r <= kFilas; ++r)
                for (int c : {ColDni, ColOrden, ColEdadM, ColEdadF, ColMesGes, ColDosis, ColRiesgo, ColCoMor})
                    if (!ConfirmaCelda(db, g, r, c, g[r - 1][c], ctx).aceptado)
                        throw std::runtime_error("a generated cell was refused");
            const double celdas = reloj.nsecsElapsed() / 1e6;

            // "&Grabar": every check, then the write.
            reloj.restart();
            if (auto rz = RevisaFormulario(db, cab, g, ctx, kInicio, kHoy))
                throw std::runtime_error(("a generated formulario was refused: " + rz->mensaje).toStdString());
            const Grabado hecho = GrabaFormularioA1(db, cab, g, std::nullopt, punto, ahora);
            const double guarda = reloj.nsecsElapsed() / 1e6;

            // The same rows inserted plainly in one transaction.
            const Grilla p = nuevaGrilla();
            reloj.restart();
            {
                Transaction t(db);
                for (int r = 1; r <= kFilas; ++r)
                    plano.run(valoresPlanos(1102, QStringLiteral("900000"), kHoy, r, p[r - 1], QStringLiteral("05")));
                t.commit();
            }
            const double insercion = reloj.nsecsElapsed() / 1e6;

            // A modification of the formulario just written: checks and replacement.
            Grilla m = g;
            for (FilaGrid& f : m) f[ColMarca] = QStringLiteral("1");
            m[kFilas - 1] = gen.persona();
            const ClaveFormulario clave{1101, hecho.nroFormula, kHoy};
            Contexto ctxMod = ctx;
            ctxMod.cargado = clave;
            Cabecera cabMod = cab;
            cabMod.nroFormula = hecho.nroFormula;
            reloj.restart();
            if (auto rz = RevisaFormulario(db, cabMod, m, ctxMod, kInicio, kHoy))
                throw std::runtime_error(("a modified formulario was refused: " + rz->mensaje).toStdString());
            GrabaFormularioA1(db, cabMod, m, clave, punto, ahora);
            const double modifica = reloj.nsecsElapsed() / 1e6;

            if (i < calentamiento) continue;
            tCeldas.push_back(celdas);
            tGuarda.push_back(guarda);
            tPlano.push_back(insercion);
            tModifica.push_back(modifica);
        }

        const double g = mediana(tGuarda), p = mediana(tPlano);
        std::printf("medians over %d saves of %d rows:\n", grabaciones, kFilas);
        std::printf("  save with all its checks (new formulario): %8.3f ms\n", g);
        std::printf("  plain inserts in one transaction:          %8.3f ms\n", p);
        std::printf("  ratio save / plain inserts:                %8.2f\n", p > 0 ? g / p : 0.0);
        std::printf("  modify save (checks, delete, inserts):     %8.3f ms\n", mediana(tModifica));
        std::printf("  every cell confirmed in the editor:        %8.3f ms\n", mediana(tCeldas));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_grabacion: %s\n", e.what());
        return 1;
    }
}
