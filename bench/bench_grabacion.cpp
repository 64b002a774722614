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

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace registro;

namespace {

const QDate kInicio(2010, 4, 1);
const QDate kHoy(2010, 5, 10);
constexpr int kFilas = 20;

QString leeArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + ruta.toStdString());
    return QString::fromUtf8(f.readAll());
}

QString dosDigitos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
QString edadTexto(int edad, QChar tipo) { return QStringLiteral("%1").arg(edad, 3, 10, QLatin1Char('0')) + tipo; }

// A child whose first dose is on record, waiting for the second.
struct Nino {
    QString dni, orden, sexo;
    int edad;
    QChar tipo;
    QString ubi;
};

// Realistic random persons: adults of every age, pregnant women, children
// in months and years, the children of a document's holder, districts and
// establishments of the delivered catalog.
class Generador {
public:
    Generador(Database& db, quint32 semilla) : m_rnd(semilla) {
        for (const Row& r : db.query("SELECT CCodUbi FROM T_Ubigeo WHERE CCodUbi <> '000000'"))
            m_ubigeos << r.text("CCodUbi");
        for (const Row& r : db.query("SELECT CCod_Est, CNom_EST FROM T_Establec WHERE CCod_Est <> 0"))
            m_establec << qMakePair(r.number("CCod_Est"), r.text("CNom_EST"));
    }
    int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(m_rnd); }
    bool prob(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rnd) < p; }
    QString ubigeo() { return m_ubigeos[entre(0, int(m_ubigeos.size()) - 1)]; }
    QPair<qint64, QString> establecimiento() { return m_establec[entre(0, int(m_establec.size()) - 1)]; }
    // Documents are issued in sequence so that every person is new.
    QString documento() { return QString::number(m_siguienteDni++); }

    // A person row valid under every rule; `nino` gets a child's first dose.
    FilaGrid persona(std::optional<Nino>* nino = nullptr) {
        FilaGrid f;
        f[ColDni] = documento();
        f[ColOrden] = QStringLiteral("00");
        f[ColUbigeo] = ubigeo();
        f[ColDistrito] = QStringLiteral("DISTRITO");
        f[ColDosis] = QStringLiteral("1");
        const int tipo = entre(0, 99);
        QString edad;
        bool masculino = prob(0.5);
        if (tipo < 30) {   // a child: months, or 1 to 9 years
            const bool meses = prob(0.3);
            edad = meses ? edadTexto(entre(6, 11), 'M') : edadTexto(entre(1, 9), 'A');
            if (prob(0.4)) f[ColOrden] = dosDigitos(entre(1, 3));
            const int riesgo = std::array<int, 3>{3, 4, 6}[size_t(entre(0, 2))];
            f[ColRiesgo] = QString::number(riesgo);
            f[ColCoMor] = QString::number(riesgo == 3 ? entre(2, 8) : 1);
            if (nino) *nino = Nino{f[ColDni], f[ColOrden], masculino ? "M" : "F", edad.left(3).toInt(), edad[3],
                                   f[ColUbigeo]};
        } else if (tipo < 40) {   // a pregnant woman
            masculino = false;
            edad = edadTexto(entre(16, 44), 'A');
            f[ColMesGes] = QString::number(entre(4, 9));
            f[ColRiesgo] = QStringLiteral("2");
            f[ColCoMor] = QString::number(entre(1, 8));
        } else {   // an adult
            edad = edadTexto(entre(18, 90), 'A');
            const int riesgo = std::array<int, 5>{1, 3, 4, 5, 6}[size_t(entre(0, 4))];
            f[ColRiesgo] = QString::number(riesgo);
            f[ColCoMor] = QString::number(riesgo == 3 ? entre(2, 8) : entre(1, 8));
        }
        f[masculino ? ColEdadM : ColEdadF] = edad;
        return f;
    }

    // The second dose of a child on record.
    FilaGrid segundaDosis(const Nino& n) {
        FilaGrid f;
        f[ColDni] = n.dni;
        f[ColOrden] = n.orden;
        f[ColUbigeo] = n.ubi;
        f[ColDistrito] = QStringLiteral("DISTRITO");
        f[n.sexo == QLatin1String("M") ? ColEdadM : ColEdadF] = edadTexto(n.edad, n.tipo);
        f[ColDosis] = QStringLiteral("2");
        f[ColRiesgo] = QStringLiteral("6");
        f[ColCoMor] = QStringLiteral("1");
        return f;
    }

private:
    std::mt19937 m_rnd;
    QStringList m_ubigeos;
    QList<QPair<qint64, QString>> m_establec;
    qint64 m_siguienteDni = 10000000;
};

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QVariantList valoresPlanos(qint64 est, const QString& nro, const QDate& fecha, int r, const FilaGrid& f,
                           const QString& grupo) {
    const EdadGrabada e = LeeEdadGrabada(f);
    return {est, nro, formats::dbDate(fecha), r, f[ColDni], f[ColOrden], QStringLiteral("01"), f[ColUbigeo],
            f[ColDosis].toInt(), e.edad, e.tipo, e.sexo, f[ColMesGes].toInt(), f[ColRiesgo].toInt(),
            f[ColCoMor].toInt(), QStringLiteral("11111111"), QStringLiteral("22222222"), formats::dbDate(fecha),
            QStringLiteral("08:00:00"), QStringLiteral("44444444"), QStringLiteral("4"), 11, QStringLiteral("01"),
            QStringLiteral("01"), est, grupo};
}

const char* const kInsercion =
    "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, CCod_Ubi, "
    "NroDosis, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, CSuperDNI, FecReg, HoraReg, "
    "CUsuCreaDNI, CTipo_Punto, CCod_DisaPunto, CCod_REDPunto, CCod_MREDPunto, CCod_EstPunto, CCod_GpoE) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

}  // namespace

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
