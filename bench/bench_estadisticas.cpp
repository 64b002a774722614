// bench_estadisticas — the ten management reports over a large Registro:
// each report's counts (its list and its grouped counts, spread over the
// sheet's rows) against one hand-written conditional GROUP BY that computes
// the same figures, measured in the same run. Also the whole report with
// the template filled and saved, for information.
//
// Usage: bench_estadisticas [Registro rows, default 1000000] [establishments, default 2000]
#include "generador.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/xlsx.h"
#include "statistics/reportes_gestion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

using namespace gestion;

namespace {

// Cut-off date for every report and for the references' ?2. The generated dates run from 1 April
// to 31 May 2010, so rows after 10 May fall outside the figures.
const QDate kCorte(2010, 5, 10);
constexpr qint64 kDisa = 11;

// Reads the whole file as UTF-8. A file that cannot be opened throws, and main then exits with 2.
QString leeArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + ruta.toStdString());
    return QString::fromUtf8(f.readAll());
}


// The fixed seed gives the same rows on every run. All inserts share one transaction, committed
// only after the last row.
void llenaRegistro(Database& db, int filas, int establecimientos) {
    std::mt19937 rnd(20100510);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rnd); };
    QStringList ubigeos;
    for (const Row& r : db.query("SELECT CCodUbi FROM T_Ubigeo WHERE CCodUbi <> '000000'")) ubigeos << r.text("CCodUbi");
    QStringList fechas;
    for (QDate d(2010, 4, 1); d <= QDate(2010, 5, 31); d = d.addDays(1)) fechas << formats::dbDate(d);
    const QStringList instituciones = {"01", "01", "01", "02", "03", "04", "00"};

    Transaction t(db);
    Statement ins = db.prepare(
        "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, CCod_Ubi,"
        " NroDosis, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CCtrlEnvio)"
        " VALUES (?, ?, ?, ?, ?, '00', ?, ?, 1, ?, ?, ?, ?, ?, ?, '0')");
    for (int i = 0; i < filas; ++i) {
        // Nineteen rows in twenty at the directorate's own establishments.
        const qint64 est = entre(0, 19) ? 100000 + entre(0, establecimientos - 1) : 2401 + entre(0, 3);
        // One row in ten has an age in months (3 to 11); the rest have an age in years (0 to 95).
        const bool meses = entre(0, 9) == 0;
        const int edad = meses ? entre(3, 11) : entre(0, 95);
        const QString sexo = entre(0, 1) ? "F" : "M";
        const int gri = entre(1, 4);
        // Only women in risk group 2 get a gestation month; everyone else gets 0.
        const int mesges = sexo == "F" && gri == 2 ? entre(1, 9) : 0;
        // About one row in 51 has a null comorbidity. Otherwise the value is 1 three times in
        // four, else 2 to 6.
        const QVariant comor = entre(0, 50) == 0 ? QVariant() : QVariant(entre(0, 3) ? 1 : entre(2, 6));
        // Rows are grouped twenty to a formula. For example, i = 0..19 give "000001" with NCod_Reg
        // 1..20, and i = 20 starts "000002". Each row's DNI, 10000000 + i, is unique.
        ins.run({est, QString("%1").arg(i / 20 + 1, 6, 10, QLatin1Char('0')), fechas[entre(0, int(fechas.size()) - 1)],
                 i % 20 + 1, QString::number(10000000 + i), instituciones[entre(0, int(instituciones.size()) - 1)],
                 ubigeos[entre(0, int(ubigeos.size()) - 1)], edad, meses ? "M" : "A", sexo, mesges, gri, comor});
    }
    t.commit();
}

// The seven age-group sums. Month ages 3 to 5 satisfy none of these conditions, so those rows are
// counted in no group.
const char* const kGrupos =
    "SUM((R.TipoEdad = 'M' AND R.Edad >= 6) OR (R.TipoEdad = 'A' AND R.Edad < 4)),"
    " SUM(R.TipoEdad = 'A' AND R.Edad BETWEEN 4 AND 9), SUM(R.TipoEdad = 'A' AND R.Edad BETWEEN 10 AND 18),"
    " SUM(R.TipoEdad = 'A' AND R.Edad BETWEEN 19 AND 29), SUM(R.TipoEdad = 'A' AND R.Edad BETWEEN 30 AND 39),"
    " SUM(R.TipoEdad = 'A' AND R.Edad BETWEEN 40 AND 49), SUM(R.TipoEdad = 'A' AND R.Edad >= 50)";

// One hand-written statement per report that gives the same figures, in one
// pass over Registro (the unary + keeps it off the indexes, as the reports do).
QString referencia(int reporte) {
    // The report index is read in pairs: 0–1 have no extra filter, 2–3 exclude comorbidity 1, and
    // 4–5 keep risk group 4. An even index groups by establishment, an odd one by ubigeo. For
    // example, report 3 groups by CCod_Ubi with R.CCod_CoMor <> 1.
    const QString filtro = (reporte / 2 == 1) ? " AND R.CCod_CoMor <> 1" : (reporte / 2 == 2) ? " AND R.CCod_GRi = 4" : "";
    const bool lugar = reporte % 2 == 0;
    const QString clave = lugar ? "+R.CCod_Est" : "R.CCod_Ubi";
    const QString desde = "FROM Registro R JOIN T_Establec E ON E.CCod_Est = +R.CCod_Est WHERE E.CCOD_DISA = ?1 AND ";
    // The by-ubigeo form has no join to T_Establec. "?1 = ?1" still names parameter 1, so both
    // forms take the same two bound values.
    if (reporte < 6)
        return lugar ? QString("SELECT %1, R.Sexo, %2 %3 +R.DFechaVac <= ?2%4 GROUP BY %1, R.Sexo")
                           .arg(clave, kGrupos, desde, filtro)
                     : QString("SELECT %1, R.Sexo, %2 FROM Registro R WHERE ?1 = ?1 AND +R.DFechaVac <= ?2%3"
                               " GROUP BY %1, R.Sexo")
                           .arg(clave, kGrupos, filtro);
    // Reports 6–7 count gestation months 4–6 and 7–9 among women. The by-establishment form counts
    // only ubigeos present in T_Ubigeo.
    if (reporte < 8)
        return QString("SELECT %1, SUM(R.MesGes BETWEEN 4 AND 6), SUM(R.MesGes BETWEEN 7 AND 9) %2"
                       " +R.DFechaVac <= ?2 AND R.Sexo = 'F'%3 GROUP BY %1")
            .arg(clave, desde, lugar ? " AND R.CCod_Ubi IN (SELECT CCod_Ubi FROM T_Ubigeo)" : "");
    // Reports 8–9 count the four institution codes within risk group 1.
    return QString("SELECT %1, SUM(R.CCod_INS = '01'), SUM(R.CCod_INS = '02'), SUM(R.CCod_INS = '03'),"
                   " SUM(R.CCod_INS = '04') %2 +R.DFechaVac <= ?2 AND R.CCod_GRi = 1 GROUP BY %1")
        .arg(clave, desde);
}

// Runs f the given number of times and returns the fastest run in milliseconds. The 1e300 start is
// replaced by the first run; with zero runs, 1e300 is returned.
template <typename F>
double mejor(int veces, F&& f) {
    double m = 1e300;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        m = std::min(m, double(t.nsecsElapsed()) / 1e6);
    }
    return m;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // std::atoi turns a non-numeric argument into 0.
    const int filas = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int establecimientos = argc > 2 ? std::atoi(argv[2]) : 2000;
    try {
        QTemporaryDir dir;
        Database db;
        // The database lives in the temporary directory, which is removed when dir goes out of
        // scope.
        db.create(dir.filePath("RUZOZUV.db"), "bench-clave-14");
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/schema.sql")));
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/datos.sql")));
        QElapsedTimer carga;
        carga.start();
        banco::ampliaCatalogos(db, establecimientos, kDisa);
        llenaRegistro(db, filas, establecimientos);
        std::printf("%d Registro rows, %d establishments, loaded in %.1f s\n", filas, establecimientos,
                    double(carga.elapsed()) / 1000);
        std::printf("%-32s %10s %10s %7s %12s %6s\n", "report", "counts ms", "ref ms", "ratio", "+sheet ms", "rows");

        double peor = 0;
        // The loop index is also the report number passed to referencia, so the order of
        // Reportes() must match referencia's numbering.
        for (int i = 0; i < Reportes().size(); ++i) {
            const Reporte& rep = Reportes()[i];
            Filas resultado;
            const double ms = mejor(3, [&] { resultado = rep.datos(db, kDisa, kCorte); });
            const QString sql = referencia(i);
            qint64 n = 0;
            // The reference fetches every row of its result, so fetching time is measured on both
            // sides.
            const double ref = mejor(3, [&] { n = db.query(sql, {kDisa, formats::dbDate(kCorte)}).size(); });
            // Timed once: opening the template, calling datos afresh, filling the sheet and
            // saving. This figure is printed only and never enters the ratio.
            const double hoja = mejor(1, [&] {
                XlsxWorkbook libro = XlsxWorkbook::open(QStringLiteral(KELTO_ASSETS_DIR "/") + rep.plantilla);
                LlenaReporte(libro, rep, "DISA", kCorte, rep.datos(db, kDisa, kCorte));
                libro.save(dir.filePath("reporte.xlsx"));
            });
            // For example, 12.0 ms of counts against 6.0 ms of reference gives 2.00.
            const double ratio = ms / ref;
            peor = std::max(peor, ratio);
            std::printf("%-32s %10.1f %10.1f %7.2f %12.1f %6lld\n", qPrintable(rep.procedimiento), ms, ref, ratio, hoja,
                        qint64(resultado.size()));
            (void)n;
        }
        std::printf("worst ratio %.2f (bound 3.00)\n", peor);
        // Exits with 1 when any report's ratio exceeds 3.00, and with 0 otherwise.
        return peor <= 3.0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_estadisticas: %s\n", e.what());
        return 2;
    }
}
