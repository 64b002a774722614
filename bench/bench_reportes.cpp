// bench_reportes — the report engine and the Excel listing over a large
// Registro, each against a hand-written reference measured in the same run:
//  (a) the "Dosis" summary report (query, grouping, subtotals, every page)
//      against one plain GROUP BY over the same rows;
//  (b) a detail report of ~100,000 rows: its first page against laying out
//      all of its pages, and against reading its query alone (the rows are
//      read whole before the first page is shown);
//  (c) the Excel listing of ~100,000 rows against libxlsxwriter writing the
//      same values from memory, and the listing's memory at two sizes;
//  (d) a detail report over every row: its last page and its PDF, time and
//      peak memory, against the query alone and against the query drawn
//      straight into a PDF with QPainter (the same rows, a page every 60).
//
// Usage: bench_reportes [rows, default 1000000]
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/listing.h"
#include "platform/report.h"

#include "platform/cursor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <random>
#include <xlsxwriter.h>

namespace {

// Reads the whole file as UTF-8 text; a file that cannot be opened throws, which main catches and
// turns into exit status 1.
QString leeArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + ruta.toStdString());
    return QString::fromUtf8(f.readAll());
}

// Scans /proc/self/status for the line that begins with key and returns the first number after it,
// which the kernel gives in kB; for example "VmRSS:   123456 kB" gives 123456. If the file cannot
// be opened or no line matches, it returns 0.
long statusKb(const char* key) {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray k(key);
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(k)) return l.mid(k.size()).trimmed().split(' ').first().toLong();
    return 0;
}
long rssKb() { return statusKb("VmRSS:"); }

// Peak memory of one piece of work: the kernel's high-water mark is reset
// before it (clear_refs 5) and read after it.
struct Pico {
    // Resident size in kB, read after the trim and the reset, so it is the baseline that crecioMb
    // subtracts.
    long antes = 0;
    Pico() {
        // Returning freed heap to the kernel first keeps memory left over from earlier work out of
        // both the baseline and the reset high-water mark.
        malloc_trim(0);
        QFile f("/proc/self/clear_refs");
        if (f.open(QIODevice::WriteOnly)) f.write("5");
        antes = rssKb();
    }
    long mb() const { return statusKb("VmHWM:") / 1024; }
    // Growth of the high-water mark over the baseline, in whole MB by integer division: a mark of
    // 512000 kB over a baseline of 307200 kB gives 204800 / 1024 = 200.
    long crecioMb() const { return (statusKb("VmHWM:") - antes) / 1024; }
};

// Twenty-two columns, with three bound values: the first date, the last date and the directorate.
// DFechaVac is the fifth column, which is why the listing is given dateColumn 5 and the reference
// formats index 4 as a date.
const QString kListado =
    "SELECT CRegistro.CCod_Est, CRegistro.CNom_EST, CRegistro.CCodTEst, CRegistro.NroFormula, CRegistro.DFechaVac, "
    "CRegistro.NCod_Reg, CRegistro.CNroDNI, CRegistro.CNroDNIOrd, CRegistro.CCod_INS, CRegistro.CDes_INS, "
    "CRegistro.CCod_Ubi, CRegistro.NroDosis, CRegistro.Edad, CRegistro.TipoEdad, CRegistro.Sexo, CRegistro.MesGes, "
    "CRegistro.CCod_GRi, CRegistro.Desc_CoMor, CRegistro.CVacuDNI, CRegistro.\"T_Vacunador.CNombre\", "
    "CRegistro.CSuperDNI, CRegistro.\"Integrante.CNombre\" FROM (CRegistro INNER JOIN T_Establec ON "
    "CRegistro.CCod_Est = T_Establec.CCod_Est) INNER JOIN T_DISAS ON T_Establec.CCOD_DISA = T_DISAS.CCod_DISA "
    "WHERE CRegistro.DFechaVac >= ? AND CRegistro.DFechaVac <= ? AND T_Establec.CCOD_DISA = ?";

// Elapsed time in milliseconds as a double, keeping sub-millisecond precision from the nanosecond
// count.
double ms(QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

}  // namespace

int main(int argc, char* argv[]) {
    // Selects the offscreen platform unless the caller chose one, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);     // the report lays out with the fonts it draws
    // A non-numeric argument converts to 0, so no rows are inserted.
    const int filas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    // The database and every workbook and PDF live in this temporary directory and are removed
    // with it.
    QTemporaryDir dir;
    Database db;
    try {
        db.create(dir.filePath("RUZOZUV.db"), "bench-clave-14");
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/schema.sql")));
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/datos.sql")));

        // Registrations of directorate 11 over 10 days, so one day holds a tenth.
        QList<qint64> est;
        // Rows are spread over this directorate's establishments in turn, one establishment per
        // formulario.
        for (const Row& r : db.query("SELECT CCod_Est FROM T_Establec WHERE CCOD_DISA = 11")) est << r.number("CCod_Est");
        // The fixed seed makes every run insert the same values. The braced list below evaluates
        // its elements left to right, so the rnd() calls always fill the same columns.
        std::mt19937 rnd(7);
        QElapsedTimer t;
        t.start();
        {
            Transaction tr(db);
            Statement ins(db, "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, "
                              "CCod_INS, CCod_Ubi, NroDosis, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, "
                              "CVacuDNI, CSuperDNI) VALUES (?, ?, ?, ?, ?, '00', '01', '010101', ?, ?, 'A', ?, 0, ?, ?, "
                              "'40000001', '40000002')");
            for (int i = 0; i < filas; ++i) {
                // Twenty rows per formulario, NCod_Reg 1 to 20. Seven consecutive formularios
                // share a day, and the days cycle over May 1 to 10. For example, i = 300 gives
                // formulario 15, and 15 / 7 = 2 gives May 3; its number is "000016". CNroDNI is
                // 10000000 + i, so it differs for every row.
                const int formulario = i / 20;
                ins.run({est[formulario % est.size()], QStringLiteral("%1").arg(formulario % 999999 + 1, 6, 10, QChar('0')),
                         formats::dbDate(QDate(2010, 5, 1 + (formulario / 7) % 10)), i % 20 + 1,
                         QString::number(10000000 + i), int(rnd() % 2) + 1, int(rnd() % 90), rnd() % 2 ? "M" : "F",
                         int(rnd() % 6) + 1, int(rnd() % 6) + 1});
            }
            // All inserts share one transaction, committed once at the end.
            tr.commit();
        }
        // The timer started before the transaction, so this figure includes the commit.
        std::printf("rows: %d (inserted in %.0f ms)\n", filas, ms(t));

        report::Parameters par;
        par.set(0, "desde ; 01/05/2010; TRUE");

        // (a) the Dosis summary against one GROUP BY
        const QString todo = "{Registro.DFechaVac} >= #05/01/2010# and {Registro.DFechaVac} <= #05/31/2010# and "
                             "{TEstablec.CCod_Disa} = 11";
        const report::Definition dosis =
            report::Definition::load(QStringLiteral(KELTO_SOURCE_DIR "/data/assets/Rpt_Cumplimiento.rpt"));
        // Each figure keeps the best of three runs; the minimums start at 1e18 so the first run
        // always replaces them.
        double mejorRef = 1e18, mejorRep = 1e18;
        int paginas = 0;
        for (int k = 0; k < 3; ++k) {
            t.restart();
            // The reference counts first doses, second doses and all rows per network,
            // micro-network and establishment for May, which are the totals the Dosis report
            // groups and subtotals.
            const ResultSet ref = db.query(
                "SELECT e.CCOD_RED, e.CCOD_MRED, r.CCod_Est, SUM(CASE WHEN r.NroDosis = 1 THEN 1 ELSE 0 END), "
                "SUM(CASE WHEN r.NroDosis = 2 THEN 1 ELSE 0 END), COUNT(*) FROM Registro r JOIN T_Establec e ON "
                "e.CCod_Est = r.CCod_Est WHERE r.DFechaVac >= '2010-05-01' AND r.DFechaVac <= '2010-05-31' AND "
                "e.CCOD_DISA = 11 GROUP BY e.CCOD_RED, e.CCOD_MRED, r.CCod_Est");
            mejorRef = qMin(mejorRef, ms(t));
            t.restart();
            report::Run run(db, dosis, todo, par);
            // pageCount is inside the timed span, so the report's time covers laying out every
            // page, not only building the run.
            paginas = run.pageCount();
            mejorRep = qMin(mejorRep, ms(t));
            // An empty reference means the filter matched nothing and the ratio says nothing about
            // grouping cost.
            if (ref.size() == 0) std::printf("no groups?\n");
        }
        std::printf("(a) Dosis report: %.1f ms (%d pages); GROUP BY: %.1f ms; ratio %.2f (limit 2)\n", mejorRep, paginas,
                    mejorRef, mejorRep / mejorRef);

        // (b) a detail report of one day: first page against all pages
        const QString dia = "{Registro.DFechaVac} >= #05/03/2010# and {Registro.DFechaVac} <= #05/03/2010# and "
                            "{TEstablec.CCod_Disa} = 11";
        // Counts by date alone; the report below also filters on directorate 11.
        const qint64 filasDia = db.scalar("SELECT COUNT(*) FROM Registro WHERE DFechaVac = '2010-05-03'").toLongLong();
        const report::Definition detalle =
            report::Definition::load(QStringLiteral(KELTO_SOURCE_DIR "/data/assets/Rpt_CumplimientoT.rpt"));
        {
            const report::Selection sel = report::compileFormula(dia, detalle);
            // Prints SQLite's query plan for the compiled detail statement. The last column of
            // each plan row is its text, showing which index the day's filter uses.
            for (const Row& r : db.query("EXPLAIN QUERY PLAN " + detalle.statement(sel.sql), sel.values))
                std::printf("    plan: %s\n", qPrintable(r.values().last().toString()));
        }
        double mejorPrimera = 1e18, mejorTodas = 1e18, mejorConsulta = 1e18;
        // Compiled once, outside the timed loop, so the bare cursor pass times only executing and
        // reading the statement.
        const report::Selection selDia = report::compileFormula(dia, detalle);
        for (int k = 0; k < 3; ++k) {
            t.restart();
            {
                Cursor c(db, detalle.statement(selDia.sql), selDia.values);
                while (c.next()) c.row();
                // The time is taken inside the block, before the cursor is destroyed, so closing
                // the statement is not counted.
                mejorConsulta = qMin(mejorConsulta, ms(t));
            }
            t.restart();
            {
                report::Run run(db, detalle, dia, par);
                run.hasPage(0);
                // Taken before the run leaves its scope, so tearing down the rows read for the
                // first page is not counted.
                mejorPrimera = qMin(mejorPrimera, ms(t));
            }
            t.restart();
            // Left in the loop's scope on purpose: it is destroyed only after its time is taken.
            report::Run run(db, detalle, dia, par);
            paginas = run.pageCount();
            mejorTodas = qMin(mejorTodas, ms(t));
        }
        // the rows are read whole before the first page: the query is its floor
        std::printf("(b) detail report of %lld rows: first page %.1f ms; all %d pages %.1f ms; ratio %.3f; "
                    "the query alone %.1f ms, first page / query %.2f\n",
                    filasDia, mejorPrimera, paginas, mejorTodas, mejorPrimera / mejorTodas, mejorConsulta,
                    mejorPrimera / mejorConsulta);

        // memory of the listing: a tenth of the rows against all of them
        QStringList encabezados;
        for (int c = 0; c < 22; ++c) encabezados << QStringLiteral("columna %1").arg(c + 1);
        // Measures resident-size growth while the listing is written. RSS is sampled at each
        // progress callback and once after the write, so a peak between callbacks can go unseen.
        // The lambda returns the written row count and the growth in kB.
        auto pico = [&](const QVariantList& v) {
            malloc_trim(0);
            const long antes = rssKb();
            long max = antes;
            listing::Request r;
            r.sql = kListado;
            r.values = v;
            r.headings = encabezados;
            r.dateColumn = 5;
            r.path = dir.filePath("memoria.xlsx");
            r.progress = [&](int) { max = qMax(max, rssKb()); };
            qint64 n = 0;
            listing::write(db, r, &n);
            max = qMax(max, rssKb());
            return std::make_pair(n, max - antes);
        };
        // One day against all ten days of the cycle: with the default 1,000,000 rows, roughly
        // 100,000 against 1,000,000.
        const auto chico = pico({"2010-05-03", "2010-05-03", 11});
        const auto grande = pico({"2010-05-01", "2010-05-10", 11});
        std::printf("    memory growth while writing: %lld rows %ld kB; %lld rows %ld kB\n", chico.first,
                    chico.second, grande.first, grande.second);

        // (c) the listing of one day against libxlsxwriter from memory
        const QVariantList valores{"2010-05-03", "2010-05-03", 11};
        // The day's rows are loaded before any timing, so the reference below measures only
        // writing the workbook.
        QList<QVariantList> memoria;
        {
            Statement st(db, kListado);
            for (const Row& r : st.query(valores)) memoria << r.values();
        }
        double mejorLibro = 1e18, mejorListado = 1e18;
        for (int k = 0; k < 3; ++k) {
            t.restart();
            const QByteArray ruta = QFile::encodeName(dir.filePath("referencia.xlsx"));
            lxw_workbook_options op{};
            // In constant-memory mode libxlsxwriter writes each row out as the next begins, so
            // rows must be written in increasing order, as this loop does.
            op.constant_memory = LXW_TRUE;
            lxw_workbook* wb = workbook_new_opt(ruta.constData(), &op);
            lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
            for (int c = 0; c < 22; ++c) worksheet_write_string(ws, 0, c, encabezados[c].toUtf8().constData(), nullptr);
            lxw_row_t fila = 1;
            for (const QVariantList& r : memoria) {
                for (int c = 0; c < r.size(); ++c) {
                    const QVariant& v = r[c];
                    // Null values leave the cell empty instead of writing an empty string.
                    if (v.isNull()) continue;
                    // Index 4 is DFechaVac, written as short-date text. Integer columns are
                    // written as numbers and everything else as UTF-8 text.
                    if (c == 4) worksheet_write_string(ws, fila, c, formats::shortDateFromDb(v).toUtf8().constData(), nullptr);
                    else if (v.typeId() == QMetaType::LongLong) worksheet_write_number(ws, fila, c, v.toDouble(), nullptr);
                    else worksheet_write_string(ws, fila, c, v.toString().toUtf8().constData(), nullptr);
                }
                ++fila;
            }
            // Closing writes the file and frees the workbook; it is inside the timed span, like
            // the listing's own save.
            workbook_close(wb);
            mejorLibro = qMin(mejorLibro, ms(t));

            t.restart();
            listing::Request r;
            r.sql = kListado;
            r.values = valores;
            r.headings = encabezados;
            r.dateColumn = 5;
            r.path = dir.filePath("listado.xlsx");
            listing::write(db, r);
            mejorListado = qMin(mejorListado, ms(t));
        }
        std::printf("(c) listing of %lld rows: %.1f ms; libxlsxwriter from memory: %.1f ms; ratio %.2f (limit 2)\n",
                    qint64(memoria.size()), mejorListado, mejorLibro, mejorListado / mejorLibro);
        // Frees the in-memory rows so they do not inflate the baselines and peaks measured in (d).
        memoria.clear();

        // (d) every row: the last page, the PDF, against the query alone and
        // the query drawn straight into a PDF
        const report::Selection selTodo = report::compileFormula(todo, detalle);
        const QString sqlTodo = detalle.statement(selTodo.sql);
        const QString pdfRuta = dir.filePath("todo.pdf");
        QList<double> lConsulta, lUltima, lPdf, lRef;
        // The m values keep the largest growth seen over the runs. mBase is overwritten on each
        // run, so it shows the resident size before the last run's query pass.
        long mConsulta = 0, mUltima = 0, mPdf = 0, mRef = 0, mBase = 0;
        qint64 nTodo = 0;
        int pagTodo = 0, pagRef = 0;
        // The four measurements run one after another in each round, so a slow moment affects all
        // four instead of one series.
        const int vueltas = 3;             // alternating; the medians are shown
        for (int k = 0; k < vueltas; ++k) {
            {
                Pico pc;
                mBase = pc.antes / 1024;
                t.restart();
                Cursor c(db, sqlTodo, selTodo.values);
                qint64 n = 0;
                while (c.next()) {
                    const QVariantList r = c.row();
                    // Counting rows that have at least one column uses every row read, so the read
                    // loop does real work.
                    n += r.size() > 0;
                }
                lConsulta << ms(t);
                mConsulta = qMax(mConsulta, pc.crecioMb());
                nTodo = n;
            }
            {
                Pico pc;
                t.restart();
                report::Run run(db, detalle, todo, par);
                pagTodo = run.pageCount();
                // Fetching the last page after pageCount makes the timing cover the whole layout
                // up to the final page.
                run.page(pagTodo - 1);
                lUltima << ms(t);
                mUltima = qMax(mUltima, pc.crecioMb());
            }
            {
                Pico pc;
                t.restart();
                report::Run run(db, detalle, todo, par);
                run.writePdf(pdfRuta);
                lPdf << ms(t);
                mPdf = qMax(mPdf, pc.crecioMb());
            }
            {
                Pico pc;
                t.restart();
                QPdfWriter w(dir.filePath("referencia.pdf"));
                // At 288 dpi, scaling by 4 makes one unit a 72-dpi point, since 288 / 4 = 72. The
                // 8-pixel font is then 8 points, or 32 device pixels.
                w.setResolution(288);
                QPainter p(&w);
                p.scale(4, 4);
                QFont f(QStringLiteral("DejaVu Sans"));
                f.setPixelSize(8);
                p.setFont(f);
                Cursor c(db, sqlTodo, selTodo.values);
                int enPagina = 0;
                pagRef = 1;
                while (c.next()) {
                    const QVariantList r = c.row();
                    // A new page begins before the 61st row of a page, so each page holds 60 rows.
                    // pagRef starts at 1, so 121 rows give 3 pages and no rows still give 1. Rows
                    // sit 12.5 units apart from y = 90, so the sixtieth lands at 90 + 59 × 12.5 =
                    // 827.5.
                    if (enPagina == 60) {
                        w.newPage();
                        ++pagRef;
                        enPagina = 0;
                    }
                    double x = 36;
                    const double y = 90 + enPagina * 12.5;
                    for (const QVariant& v : r) {
                        p.drawText(QPointF(x, y), v.toString());
                        // Each column gets a fixed 48 units from x = 36, with no measuring of
                        // text; the twenty-second column starts at 36 + 21 × 48 = 1044.
                        x += 48;
                    }
                    ++enPagina;
                }
                // Ending the painter finishes the PDF file inside the timed span, matching
                // writePdf, which also produces a complete file.
                p.end();
                lRef << ms(t);
                mRef = qMax(mRef, pc.crecioMb());
            }
        }
        // Takes a copy and sorts it. With three runs it returns index 1, the middle value.
        auto mediana = [](QList<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const double tConsulta = mediana(lConsulta), tUltima = mediana(lUltima), tPdf = mediana(lPdf),
                     tRef = mediana(lRef);
        std::printf("(d) detail report of every row (%lld rows, %d pages), medians of %d; memory before %ld MB:\n"
                    "    query alone:       %8.0f ms, peak growth %ld MB\n"
                    "    last page:         %8.0f ms, peak growth %ld MB, ratio to the query %.2f\n"
                    "    PDF (%lld kB):  %8.0f ms, peak growth %ld MB\n"
                    "    query drawn to PDF with QPainter (%d pages): %.0f ms, peak growth %ld MB; "
                    "PDF ratio %.2f (limit 2)\n",
                    nTodo, pagTodo, vueltas, mBase, tConsulta, mConsulta, tUltima, mUltima, tUltima / tConsulta,
                    QFileInfo(pdfRuta).size() / 1024, tPdf, mPdf, pagRef, tRef, mRef, tPdf / tRef);
    } catch (const std::exception& e) {
        // Any exception, such as an unreadable script, is reported on stderr and the process exits
        // with status 1.
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
