// bench_directorado — the work a directorate's staff waits on, over an
// installation holding every establishment's rows of a campaign (10^6 rows by
// default, 10^7 for the largest), each against `SELECT count(*) FROM Registro`
// (the cost of touching every row once) measured in the same run and
// alternating with it:
//
//   every report file: its first page laid out (against the report's own
//   statement stepped over the rows that page read, not count(*)), with the
//   selection formula and parameters that its screen passes for the whole
//   directorate over the campaign's days (a formula the engine refuses stops
//   the benchmark);
//   every statistics workbook: its counts, the template filled and saved;
//   the list of registered formularios: the search dialog opened;
//   the follow-up list: "&Ejecutar" over every child, its first rows shown
//     and the whole selection counted (against one pass over Registro and a
//     sort of its children's first doses).
//
// Each action's peak memory (the process's resident peak, reset before it)
// is printed beside its time. The installation is built once and kept under
// the cache folder (outside the repository): a later run at the same size
// reuses it, brought to the current schema as the program's opening brings
// an earlier version's database (its indexes and saved queries).
// The build takes minutes at 10^7 rows.
//
// Usage: bench_directorado [--filas N (default 1000000)] [--veces R (default 3)]
//                          [--cache FOLDER (default /var/tmp/kelto-bench)] [--plan]
//        --plan prints EXPLAIN QUERY PLAN of every report's statement;
//        --capturas FOLDER saves pictures of the formulario list and the follow-up grid
//                  (its first rows, and at the end of the count);
//        --solo reportes|libros|lista|seguimiento measures one part;
//        --nombres A.rpt,GeneraX,... measures only these reports and workbooks;
//        --formula F runs every report with the selection formula F instead of
//                    the one its screen passes;
//        --sin-conteo drops the counting indexes first (the same code without them);
//        --entera also reads every report whole behind its first page, as
//                 the preview does, and lays it out (once, with its copy's size);
//        --en-frio empties the connection's page cache before every action and
//                  reference, as after other work.
#include "core/apertura.h"
#include "core/frmbuscar.h"
#include "core/globales.h"
#include "generador.h"
#include "platform/cursor.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/report.h"
#include "platform/rowcounter.h"
#include "platform/rowsmodel.h"
#include "platform/xlsx.h"
#include "queries/frmseguimiento.h"
#include "registration/campana_comun.h"
#include "registration/formulario_guardado.h"
#include "reports/cobertura.h"
#include "reports/cumplimiento.h"
#include "reports/frmConsolida.h"
#include "reports/impresos.h"
#include "reports/produccion.h"
#include "statistics/reportes_gestion.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <random>

namespace {

constexpr qint64 kDisa = 11;
const QByteArray kClave = "bench-clave-14";
const QDate kInicio(2010, 4, 1);
const QDate kCorte(2010, 5, 31);

using banco::leeArchivo;


long statusKb(const char* campo) {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(campo)) return l.mid(int(qstrlen(campo))).trimmed().split(' ').first().toLong();
    return 0;
}

// Resets the resident peak, so that the next reading is the peak of what ran since.
void reiniciaPico() {
    malloc_trim(0);
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// ---- the installation ----

// Formularios of 20 rows, day after day over the campaign, each at one of
// the directorate's establishments (one in twenty at the delivered ones), its
// number counted per establishment; persons of every age and risk group,
// with random documents (banco::Documentos); one child row in five is the
// second dose of a child whose first dose came earlier, under the same
// document and order.
void llenaRegistro(Database& db, qint64 filas, int establecimientos) {
    std::mt19937 rnd(20100510);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rnd); };
    QStringList ubigeos;
    for (const Row& r : db.query("SELECT CCodUbi FROM T_Ubigeo WHERE CCodUbi <> '000000'")) ubigeos << r.text("CCodUbi");
    QList<qint64> delCatalogo;
    for (const Row& r : db.query("SELECT CCod_Est FROM T_Establec WHERE CCOD_DISA = ? AND CCod_Est < 100000", {kDisa}))
        delCatalogo << r.number("CCod_Est");
    QHash<QString, QString> grupos;
    for (const Row& r : db.query("SELECT Tipo, Inicio, fin, CCod_GpoE FROM T_GrpoEdad"))
        for (qint64 e = r.number("Inicio"); e <= r.number("fin") && e < 130; ++e)
            grupos.insert(r.text("Tipo").toUpper() + QString::number(e), r.text("CCod_GpoE"));
    const QStringList instituciones = {"01", "01", "01", "02", "03", "04"};
    const int dias = int(kInicio.daysTo(kCorte)) + 1;
    QHash<qint64, int> numeros;
    banco::Documentos documentos(20100510);
    // the children whose first dose is on record and who wait for the second
    struct Espera {
        quint32 dni;
        quint8 orden;
    };
    std::vector<Espera> esperan;

    Transaction t(db);
    Statement ins = db.prepare(
        "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, CCod_Ubi,"
        " NroDosis, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, CSuperDNI, FecReg, HoraReg,"
        " CUsuCreaDNI, CTipo_Punto, CCod_DisaPunto, CCod_REDPunto, CCod_MREDPunto, CCod_EstPunto, CCod_GpoE,"
        " CCtrlEnvio) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '08:00:00', '44444444', '4', ?,"
        " '01', '01', ?, ?, ?)");
    const qint64 formularios = (filas + 19) / 20;
    qint64 escritas = 0;
    for (qint64 f = 0; f < formularios; ++f) {
        const QString fecha = formats::dbDate(kInicio.addDays(int(f * dias / formularios)));
        const qint64 est = entre(0, 19) || delCatalogo.isEmpty()
                               ? 100000 + entre(0, establecimientos - 1)
                               : delCatalogo[entre(0, int(delCatalogo.size()) - 1)];
        const QString nro = QStringLiteral("%1").arg(++numeros[est], 6, 10, QLatin1Char('0'));
        const QString vacu = QString::number(70000000 + entre(1, 3000));
        const QString super = QString::number(80000000 + entre(1, 600));
        const QString ins_ = instituciones[entre(0, int(instituciones.size()) - 1)];
        const QString envio = f < formularios * 9 / 10 ? "1" : "0";
        for (int r = 1; r <= 20 && escritas < filas; ++r, ++escritas) {
            const int tipo = entre(0, 99);
            const bool meses = tipo < 8;
            const int edad = meses ? entre(6, 11) : tipo < 30 ? entre(1, 9) : entre(10, 95);
            const QString sexo = entre(0, 1) ? "F" : "M";
            const int gri = tipo < 30 ? 6 : entre(1, 5);
            const int mesges = sexo == "F" && gri == 2 ? entre(4, 9) : 0;
            const int comor = entre(0, 3) ? 1 : entre(2, 8);
            const int dosis = tipo < 30 && entre(0, 4) == 0 && !esperan.empty() ? 2 : 1;
            Espera persona;
            if (dosis == 2) {
                const size_t k = size_t(entre(0, int(esperan.size()) - 1));
                persona = esperan[k];
                esperan[k] = esperan.back();
                esperan.pop_back();
            } else {
                persona = {documentos.numero(), quint8(tipo < 30 && entre(0, 4) == 0 ? entre(1, 3) : 0)};
                if (tipo < 30) esperan.push_back(persona);
            }
            const QString te = meses ? "M" : "A";
            ins.run({est, nro, fecha, r, QString::number(persona.dni), banco::dosDigitos(persona.orden), ins_,
                     ubigeos[entre(0, int(ubigeos.size()) - 1)], dosis, edad, te, sexo, mesges, gri, comor, vacu,
                     super, fecha, kDisa, est, grupos.value(te + QString::number(edad)), envio});
        }
    }
    db.exec("INSERT INTO T_Sistema (CCod_Disa, CAcro_DISA, CCod_RED, CCod_MREC, CTipo, CCOD_EST, Activo, "
            "NNro_Formulario) VALUES (11, 'DVV', '00', '00', '2', 0, '1', 0)");
    t.commit();
}

// The cached installation of `filas` rows, built when missing.
QString instalacion(const QString& carpeta, qint64 filas) {
    QDir().mkpath(carpeta);
    // named apart from the installations of documents in row order, which are not reused
    const QString ruta = QDir(carpeta).filePath(QStringLiteral("directorado-%1-dni-azar.db").arg(filas));
    if (QFileInfo::exists(ruta)) return ruta;
    const QString parcial = ruta + ".parcial";
    QFile::remove(parcial);
    QElapsedTimer reloj;
    reloj.start();
    {
        Database db;
        db.create(parcial, kClave);
        db.execScript("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/schema.sql")));
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/datos.sql")));
        banco::ampliaCatalogos(db, 400, kDisa);
        llenaRegistro(db, filas, 400);
        db.close();
    }
    if (!QFile::rename(parcial, ruta)) throw std::runtime_error("cannot name the installation " + ruta.toStdString());
    std::printf("installation of %lld rows built in %.1f s: %s\n", filas, reloj.elapsed() / 1000.0, qPrintable(ruta));
    return ruta;
}

// ---- what each report's screen passes ----

// A report file's selection formula and parameter slots as a screen hands them over.
struct Seleccion {
    QString formula;
    report::Parameters parametros;
};

report::Parameters enRanuras(const QStringList& campos) {
    report::Parameters p;
    for (int i = 0; i < campos.size(); ++i) p.set(i, campos[i]);
    return p;
}

// Every report file with the selection its screen passes for the whole
// directorate over the campaign's days: each screen's own rules build it,
// from the choices a user makes for that (no network, the campaign's first
// and last day, every vaccinator, all doses, the target population).
QHash<QString, Seleccion> seleccionesDeLasPantallas() {
    QHash<QString, Seleccion> s;
    auto agrega = [&](const QString& archivo, const QString& formula, const QStringList& parametros,
                      const QString& mensaje = {}) {
        if (!mensaje.isEmpty()) throw std::runtime_error(qPrintable(archivo + ": " + mensaje));
        if (!s.contains(archivo)) s.insert(archivo, {formula, enRanuras(parametros)});
    };
    const QString disa = QString::number(kDisa), nomDisa = QStringLiteral("DISA");

    // "Vacunados", every breakdown
    cumplimiento::Eleccion cum;
    cum.desde = kInicio;
    cum.hasta = kCorte;
    cum.disa = kDisa;
    cum.nomDisa = nomDisa;
    const cumplimiento::Seleccion c = cumplimiento::ArmaSeleccion(cum);
    using cumplimiento::Detalle;
    for (Detalle d : {Detalle::Dosis, Detalle::Sexo, Detalle::Todo, Detalle::Riesgo, Detalle::CoMorbilidad})
        agrega(cumplimiento::ArchivoReporte(d), c.formula, c.parametros);

    // the consolidated report by residence and by place of vaccination, and its district totals
    consolida::Eleccion con;
    con.filtro.desde = kInicio;
    con.filtro.hasta = kCorte;
    con.filtro.disa = kDisa;
    con.nomDisa = nomDisa;
    con.encabezados = QStringList(3, QStringLiteral("Todos"));
    con.lugares = QStringList(3, QStringLiteral("TODOS"));
    for (bool vacunacion : {false, true}) {
        con.filtro.relacion = vacunacion ? LugarUbigeo::Vacunacion : LugarUbigeo::Residencia;
        const consolida::Seleccion x = consolida::ArmaSeleccion(con);
        agrega(consolida::ArchivoReporte(vacunacion), x.formula, x.parametros);
    }
    consolida::EleccionTotales tot;
    tot.disa = kDisa;
    tot.desde = kInicio;
    tot.hasta = kCorte;
    const consolida::Seleccion t = consolida::ArmaTotales(tot);
    agrega(consolida::kArchivoTotales, t.formula, t.parametros);

    // coverage: by residence, by place of vaccination, the institutions outside the ministry
    nivel::Eleccion red;     // "RED" with no network: the whole directorate
    nivel::Eleccion otros;
    otros.opcion = nivel::Opcion::Otros;
    otros.establecimiento = QStringLiteral("00");
    cobertura::Eleccion cob;
    cob.fecha = kCorte;
    cob.disa = disa;
    cob.descripcionDisa = nomDisa;
    for (const auto& [n, vacunacion] : {std::pair{red, false}, std::pair{red, true}, std::pair{otros, false}}) {
        cob.nivel = n;
        cob.vacunacion = vacunacion;
        const cobertura::Seleccion x = cobertura::ArmaSeleccion(cob);
        agrega(x.archivo, x.formula, x.parametros, x.mensaje);
    }

    // pre-printed formularios, A1 and A2, and their district consolidations
    impresos::Eleccion imp;
    imp.inicio = kInicio;
    imp.fin = kCorte;
    imp.disa = disa;
    imp.descripcionDisa = nomDisa;
    for (const nivel::Eleccion& n : {red, otros})
        for (int formato : {1, 2}) {
            imp.nivel = n;
            imp.formato = formato;
            for (const impresos::Seleccion& x : {impresos::ArmaSeleccion(imp), impresos::ArmaConsolidadoDistrito(imp)})
                agrega(x.archivo, x.formula, x.parametros, x.mensaje);
        }

    // production per vaccinator at every level, and per data-entry user
    produccion::EleccionVacunador vac;
    vac.textoJornada = QStringLiteral("1ra Jornada");
    vac.disa = kDisa;
    vac.nomDisa = nomDisa;
    vac.desde = kInicio;
    vac.hasta = kCorte;
    for (produccion::Nivel n : {produccion::Nivel::Todos, produccion::Nivel::Red, produccion::Nivel::Otros}) {
        vac.nivel = n;
        vac.establecimiento = n == produccion::Nivel::Otros ? QStringLiteral("00") : QString();
        const produccion::Seleccion x = produccion::ArmaSeleccionVacunador(vac);
        agrega(x.archivo, x.formula, x.parametros);
    }
    produccion::EleccionDigitador dig;
    dig.textoJornada = vac.textoJornada;
    dig.nomDisa = nomDisa;
    dig.desde = kInicio;
    dig.hasta = kCorte;
    const produccion::Seleccion d = produccion::ArmaSeleccionDigitador(dig);
    agrega(d.archivo, d.formula, d.parametros);

    // the follow-up list, every child
    seguimiento::Eleccion seg;
    seg.disa = kDisa;
    s.insert(QString::fromUtf8(seguimiento::kReporteSeguimiento),
             {seguimiento::FormulaSeguimiento(seg), seguimiento::ParametrosSeguimiento(seg, nomDisa)});
    return s;
}

// ---- the measures ----

struct Medida {
    std::vector<double> ms, ref;
    long picoKb = 0;
    QString nota;
};

// --en-frio: every action and reference starts with the connection's page
// cache emptied, as after other work, instead of with the pages the one
// before read.
bool gEnFrio = false;

// Runs `accion` and the reference alternately, `veces` times each; the
// reference is `SELECT count(*) FROM Registro` unless another is given.
Medida mide(int veces, Database& db, const std::function<QString()>& accion,
            std::function<void()> referencia = {}) {
    if (!referencia) referencia = [&db] { db.scalar("SELECT count(*) FROM Registro"); };
    Medida m;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer t;
        const bool primero = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == primero) {
                if (gEnFrio) db.exec("PRAGMA shrink_memory");
                t.start();
                referencia();
                m.ref.push_back(t.nsecsElapsed() / 1e6);
            } else {
                reiniciaPico();
                const long antes = statusKb("VmRSS:");
                if (gEnFrio) db.exec("PRAGMA shrink_memory");
                t.start();
                m.nota = accion();
                m.ms.push_back(t.nsecsElapsed() / 1e6);
                m.picoKb = std::max(m.picoKb, statusKb("VmHWM:") - antes);
            }
        }
    }
    return m;
}

void linea(const QString& que, const Medida& m, const char* referencia = "count(*)") {
    const double a = banco::mediana(m.ms), b = banco::mediana(m.ref);
    std::printf("  %-34s %10.1f ms  %s %8.1f ms  %6.2fx  peak +%6.1f MB  %s\n", qPrintable(que), a, referencia, b,
                b > 0 ? a / b : 0.0, m.picoKb / 1024.0, qPrintable(m.nota));
    std::fflush(stdout);
}

void plan(Database& db, const QString& que, const QString& sql, const QVariantList& valores) {
    std::printf("  plan of %s:\n", qPrintable(que));
    for (const Row& r : db.query("EXPLAIN QUERY PLAN " + sql, valores))
        std::printf("      %s\n", qPrintable(r.values().last().toString()));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qint64 filas = 1000000;
    int veces = 3;
    QString cache = QStringLiteral("/var/tmp/kelto-bench");
    bool planes = false, sinConteo = false, entera = false;
    QString solo, capturas, formulaDada;
    QStringList nombres;     // only these reports and workbooks, when given
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--filas" && i + 1 < args.size()) filas = args[++i].toLongLong();
        else if (args[i] == "--veces" && i + 1 < args.size()) veces = args[++i].toInt();
        else if (args[i] == "--cache" && i + 1 < args.size()) cache = args[++i];
        else if (args[i] == "--solo" && i + 1 < args.size()) solo = args[++i];
        else if (args[i] == "--plan") planes = true;
        else if (args[i] == "--sin-conteo") sinConteo = true;
        else if (args[i] == "--entera") entera = true;
        else if (args[i] == "--en-frio") gEnFrio = true;
        else if (args[i] == "--capturas" && i + 1 < args.size()) capturas = args[++i];
        else if (args[i] == "--nombres" && i + 1 < args.size()) nombres = args[++i].split(',');
        else if (args[i] == "--formula" && i + 1 < args.size()) formulaDada = args[++i];
        else {
            std::fprintf(stderr, "usage: bench_directorado [--filas N] [--veces R] [--cache FOLDER] [--plan] "
                                 "[--solo reportes|libros|lista|seguimiento] [--capturas FOLDER] [--nombres A.rpt,GeneraX] [--sin-conteo] "
                                 "[--formula F] [--entera] [--en-frio]\n");
            return 2;
        }
    }
    auto toca = [&](const char* parte) { return solo.isEmpty() || solo == QLatin1String(parte); };
    try {
        const QString ruta = instalacion(cache, filas);
        Database& db = gConexion;     // the screens read the program's connection
        db.open(ruta, kClave);
        // The program never gathers statistics: the engine plans as it would at an installation.
        if (db.tableExists("sqlite_stat1")) db.execScript("DROP TABLE sqlite_stat1");
        if (sinConteo) {
            // The counting indexes gone, for a comparison with the same code.
            db.execScript("DROP INDEX IF EXISTS IX_Registro_ConteoEst; DROP INDEX IF EXISTS IX_Registro_ConteoUbi");
        } else {
            // what the program's opening does to an installation made by an earlier version
            QElapsedTimer reloj;
            reloj.start();
            AseguraIndices(db);
            AseguraVistas(db);
            std::printf("opening steps: %.1f s\n", reloj.elapsed() / 1000.0);
        }
        gCodDisa = kDisa;
        std::printf("%s: %lld rows, %lld formularios, %s of file; median of %d alternating runs\n",
                    qPrintable(ruta), db.scalar("SELECT count(*) FROM Registro").toLongLong(),
                    db.scalar("SELECT max(rowid) FROM Registro").toLongLong() / 20, 
                    qPrintable(QString::number(QFileInfo(ruta).size() / 1048576.0, 'f', 0) + " MB"), veces);
        if (planes) plan(db, "count(*)", "SELECT count(*) FROM Registro", {});

        // ---- every report's first page ----
        if (toca("reportes")) {
            std::printf("\nreports, first page (directorate %lld, the whole campaign):\n", kDisa);
            const QHash<QString, Seleccion> selecciones = seleccionesDeLasPantallas();
            const QStringList archivos = QDir(QStringLiteral(KELTO_SOURCE_DIR "/data/assets"))
                                             .entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name);
            for (const QString& a : archivos) {
                if (!nombres.isEmpty() && !nombres.contains(a)) continue;
                if (!selecciones.contains(a)) throw std::runtime_error(qPrintable("no screen's selection for " + a));
                const report::Definition def =
                    report::Definition::load(QStringLiteral(KELTO_SOURCE_DIR "/data/assets/") + a);
                const QString formula = formulaDada.isEmpty() ? selecciones[a].formula : formulaDada;
                const report::Parameters& par = selecciones[a].parametros;
                // a formula the engine refuses ends the benchmark with the engine's error
                const report::Selection sel = report::compileFormula(formula, def);
                if (planes) plan(db, a, def.statement(sel.sql), sel.values);
                auto primera = [&] {
                    report::Run run(db, def, formula, par);
                    run.hasPage(0);
                    return std::make_pair(run.pagesLaidOut(), run.rowsRead());
                };
                // The first page beside the report's own statement stepped
                // over the rows that page read (for a grouped report, its
                // whole GROUP BY): what showing it must cost.
                const qint64 filasPrimera = primera().second;
                linea(a,
                      mide(veces, db,
                           [&] {
                               const auto [paginas, filas] = primera();
                               return QStringLiteral("%1 pages laid out, %2 rows read").arg(paginas).arg(filas);
                           },
                           [&] {
                               Cursor c(db, def.statement(sel.sql), sel.values);
                               for (qint64 k = 0; k < filasPrimera && c.next(); ++k) {
                               }
                           }),
                      "page 1's rows");
                if (entera) {
                    // The rest read behind the first page as the preview
                    // reads it, then laid out, beside the statement stepped
                    // over every row; the run's copy measured once read.
                    QElapsedTimer t;
                    t.start();
                    qint64 filas = 0;
                    {
                        Cursor c(db, def.statement(sel.sql), sel.values);
                        while (c.next()) ++filas;
                    }
                    const double paso = t.nsecsElapsed() / 1e6;
                    reiniciaPico();
                    const long antes = statusKb("VmRSS:");
                    t.start();
                    report::Run run(db, def, formula, par);
                    run.hasPage(0);
                    while (!run.allRowsRead()) run.continueReading(50);
                    const double leido = t.nsecsElapsed() / 1e6;
                    qint64 copia = 0;
                    const QDir carpeta = QFileInfo(ruta).absoluteDir();
                    for (const QString& n : carpeta.entryList({"*-copia.db"}, QDir::Files | QDir::Hidden))
                        copia += QFileInfo(carpeta.filePath(n)).size();
                    while (!run.complete()) run.continueReading(50);
                    std::printf("  %-34s %lld rows: read behind %.1f ms (statement alone %.1f ms, %.2fx), "
                                "laid out by %.1f ms, %d pages, copy %.1f MB, peak +%.1f MB\n",
                                "", filas, leido, paso, paso > 0 ? leido / paso : 0.0, t.nsecsElapsed() / 1e6,
                                run.pagesLaidOut(), copia / 1048576.0, (statusKb("VmHWM:") - antes) / 1024.0);
                    std::fflush(stdout);
                }
            }
        }

        // ---- every statistics workbook ----
        if (toca("libros")) {
            std::printf("\nstatistics workbooks (counts, template filled and saved):\n");
            QTemporaryDir dir;
            for (const gestion::Reporte& rep : gestion::Reportes()) {
                if (!nombres.isEmpty() && !nombres.contains(rep.procedimiento)) continue;
                linea(rep.procedimiento, mide(veces, db, [&] {
                          XlsxWorkbook libro = XlsxWorkbook::open(QStringLiteral(KELTO_ASSETS_DIR "/") + rep.plantilla);
                          const gestion::Filas f = rep.datos(db, kDisa, kCorte);
                          gestion::LlenaReporte(libro, rep, "DISA", kCorte, f);
                          libro.save(dir.filePath("reporte.xlsx"));
                          return QStringLiteral("%1 rows").arg(f.size());
                      }));
            }
        }

        // ---- the list of registered formularios ----
        if (toca("lista")) {
            std::printf("\nlist of registered formularios:\n");
            linea("the search dialog opened", mide(veces, db, [&] {
                      campana::PreparaBusquedaFormularios();
                      frmbuscar dialogo;
                      dialogo.load();
                      dialogo.show();
                      QApplication::processEvents();
                      const QString primera = dialogo.modelo->index(0, 2).data().toString();
                      if (!capturas.isEmpty()) dialogo.grab().save(capturas + "/lista.png");
                      dialogo.txtbusca->setText(QStringLiteral("ESTABLECIMIENTO 39"));
                      QApplication::processEvents();
                      return QStringLiteral("first: %1; filtered shows %2 rows")
                          .arg(primera)
                          .arg(dialogo.modelo->rowCount());
                  }));
        }

        // ---- the follow-up list ----
        if (toca("seguimiento")) {
            // The reference: one pass over Registro that takes every child's
            // first dose, and a sort of them by document and order.
            const QString candidatos =
                "SELECT rowid, CNroDNI, CNroDNIOrd FROM Registro NOT INDEXED WHERE NroDosis = 1 AND "
                "((TipoEdad = 'M' AND Edad >= 6) OR (TipoEdad = 'A' AND Edad <= 9)) ORDER BY CNroDNI, CNroDNIOrd";
            qint64 leidos = 0;
            const auto referencia = [&] {
                Cursor c(db, candidatos);
                for (leidos = 0; c.next();) ++leidos;
            };
            std::printf("\nfollow-up list, \"&Ejecutar\" over every child (reference: one pass over Registro "
                        "and a sort of its children's first doses):\n");
            std::vector<double> primeras;
            const Medida m = mide(veces, db, [&] {
                QElapsedTimer t;
                t.start();
                frmseguimiento pantalla;
                pantalla.show();
                pantalla.chameleonButton2_Click();
                QApplication::processEvents();
                primeras.push_back(t.nsecsElapsed() / 1e6);
                const int filas = pantalla.modelo()->rowCount();
                if (!capturas.isEmpty()) pantalla.grab().save(capturas + "/seguimiento-primeras.png");
                while (pantalla.conteo()->running()) QApplication::processEvents();
                if (!capturas.isEmpty()) {
                    pantalla.DataGrid1->scrollToBottom();
                    QApplication::processEvents();
                    pantalla.grab().save(capturas + "/seguimiento.png");
                }
                return QStringLiteral("%1; %2 rows shown first").arg(pantalla.Label1->text()).arg(filas);
            }, referencia);
            const double ref = banco::mediana(m.ref), todo = banco::mediana(m.ms);
            std::printf("  first rows shown                   %10.1f ms\n", banco::mediana(primeras));
            std::printf("  whole selection counted            %10.1f ms  reference %8.1f ms (%lld children)  "
                        "%6.2fx  peak +%6.1f MB  %s\n",
                        todo, ref, leidos, ref > 0 ? todo / ref : 0.0, m.picoKb / 1024.0, qPrintable(m.nota));
            std::fflush(stdout);
        }
        std::printf("\nprocess peak resident memory: %.1f MB\n", statusKb("VmHWM:") / 1024.0);
        gConexion.close();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_directorado: %s\n", e.what());
        return 1;
    }
}
