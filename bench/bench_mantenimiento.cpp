// bench_mantenimiento — the backup and the compaction of a database that
// holds many Registro rows, each against the cheapest work of its kind
// measured in the same run on the same file:
//   backup      against `cp` of the file plus fsync of the copy;
//   compaction  against the engine's own export into a fresh file (ATTACH …
//               KEY, sqlcipher_export), plain and inside one transaction.
// Every result is checked (the copy's bytes, the rows of the compacted file),
// so a fast wrong result cannot pass.
//
// Usage: bench_mantenimiento [Registro rows, default 1000000] [runs, default 3]
#include "maintenance/copias.h"
#include "platform/appfolder.h"
#include "platform/database.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

const QByteArray kClave = "bench-clave-14";

QString leeArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + ruta.toStdString());
    return QString::fromUtf8(f.readAll());
}

QByteArray huella(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(&f);
    return h.result();
}

// Sorts a copy and takes index size/2, which is the upper of the two middle values when the count
// is even (four runs give the third fastest). An empty list gives 0.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Opens read-only with the bench key, so a count only comes back if the file decrypts with kClave.
qint64 filasDe(const QString& ruta) {
    Database db;
    db.openReadOnly(ruta, kClave);
    return db.scalar("SELECT count(*) FROM Registro").toLongLong();
}

void fsyncDe(const QString& ruta) {
    // fsync on a read-only descriptor still flushes the file's cached data, so the cp timing
    // includes getting the copy onto disk.
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("fsync failed");
    ::close(fd);
}

// Rows of 20-row formularios spread over the delivered establishments and
// forty days, each person with a document of its own, in one statement.
void llena(Database& db, int filas) {
    Transaction t(db);
    // A recursive CTE yields i = 0 … filas−1, and est ranks each non-zero establishment 0 … n−1 by
    // how many smaller codes exist. Row i belongs to formulario i/20. For example, i = 45 gives
    // NroFormula '000003', day +2, NCod_Reg 6, DNI '10000045' and establishment rank 2 mod n. With
    // filas = 0 the seed row still exists, so one row is written.
    db.exec(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?), "
        "est(k, cod) AS (SELECT (SELECT count(*) FROM T_Establec b WHERE b.CCod_Est <> 0 AND b.CCod_Est < a.CCod_Est), "
        "                       a.CCod_Est FROM T_Establec a WHERE a.CCod_Est <> 0) "
        "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, CCod_Ubi, "
        "  NroDosis, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, CSuperDNI, FecReg, HoraReg, "
        "  CUsuCreaDNI, CTipo_Punto, CCod_DisaPunto, CCod_REDPunto, CCod_MREDPunto, CCod_EstPunto, CCod_GpoE, "
        "  CCtrlEnvio) "
        "SELECT (SELECT cod FROM est WHERE k = (i / 20) % (SELECT count(*) FROM est)), "
        "  printf('%06d', i / 20 + 1), date('2010-04-01', '+' || ((i / 20) % 40) || ' days'), i % 20 + 1, "
        "  printf('%08d', 10000000 + i), '00', '01', '110101', 1 + (i % 7 = 0), 18 + i % 70, 'A', "
        "  CASE WHEN i % 2 THEN 'M' ELSE 'F' END, 0, 1 + i % 6, 1 + i % 8, '11111111', '22222222', "
        "  date('2010-04-01', '+' || ((i / 20) % 40) || ' days'), '08:00:00', '44444444', '4', 11, '01', '01', "
        "  1101, '05', '0' FROM n",
        {filas});
    t.commit();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int filas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int corridas = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    try {
        QTemporaryDir dir;
        appfolder::set(dir.path());
        const QString ruta = dir.filePath("RUZOZUV.db");
        QElapsedTimer reloj;
        reloj.start();
        {
            Database db;
            db.create(ruta, kClave);
            // The scripts must run before llena, which reads its establishment codes from
            // T_Establec.
            db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/schema.sql")));
            db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/datos.sql")));
            llena(db, filas);
            // Formularios deleted over the campaign leave free pages behind.
            db.exec("DELETE FROM Registro WHERE (CAST(NroFormula AS INTEGER) % 50) = 0");
        }
        // Counted after the delete: NroFormula takes the values 1…filas/20, and every multiple of
        // 50 loses its 20 rows. So 1,000,000 written leaves 980,000.
        const qint64 esperadas = filasDe(ruta);
        std::printf("Registro: %lld rows (of %d written), file %.1f MB, built in %.1f s\n", esperadas, filas,
                    QFileInfo(ruta).size() / 1048576.0, reloj.elapsed() / 1000.0);

        // ---- backup ----
        std::vector<double> tCp, tRespaldo;
        const QString copiaCp = dir.filePath("copia_cp.bak"), copia = dir.filePath("copia.bak");
        Database abierta;    // the program keeps its connection open while it backs up
        abierta.open(ruta, kClave);
        for (int c = 0; c < corridas; ++c) {
            ::sync();
            reloj.restart();
            // --reflink=never forces a real byte copy instead of a shared-extent clone.
            // QProcess::execute also returns non-zero when cp cannot start, which throws.
            if (QProcess::execute("cp", {"--reflink=never", ruta, copiaCp}) != 0) throw std::runtime_error("cp failed");
            fsyncDe(copiaCp);
            // nsecsElapsed keeps sub-millisecond precision; dividing by 1e6 gives fractional
            // milliseconds.
            tCp.push_back(reloj.nsecsElapsed() / 1e6);

            ::sync();
            reloj.restart();
            mantenimiento::CopiaBaseDatos(abierta, copia, kClave);
            tRespaldo.push_back(reloj.nsecsElapsed() / 1e6);

            // The open connection writes nothing, so the live file must stay unchanged across the
            // run, and both copies must hash (SHA-1) identical to it.
            if (huella(copia) != huella(ruta) || huella(copiaCp) != huella(ruta))
                throw std::runtime_error("a copy differs from the database");
            // Identical bytes alone don't show the backup opens; counting through the key does.
            if (filasDe(copia) != esperadas) throw std::runtime_error("the backup lacks rows");
            // Both copies are deleted so each run writes into absent files.
            QFile::remove(copia);
            QFile::remove(copiaCp);
        }
        abierta.close();

        // ---- compaction ----
        std::vector<double> tExporta, tExportaTx, tCompacta;
        const QString exportada = dir.filePath("exportada.db"), compactada = dir.filePath("compactada.db");
        // The timed span covers opening, attaching, exporting, detaching and closing the
        // connection at the end of the inner block; the row check afterwards is untimed. Returns
        // milliseconds.
        auto exporta = [&](bool transaccion) {
            QFile::remove(exportada);
            QFile(exportada).open(QIODevice::WriteOnly);    // the connection opens files, it never creates them
            ::sync();
            reloj.restart();
            {
                Database db;
                db.open(ruta, kClave);
                db.exec("ATTACH DATABASE ? AS copia KEY ?", {exportada, kClave});
                // With transaccion the export runs inside one explicit BEGIN…COMMIT; otherwise the
                // engine decides the transaction boundaries itself.
                if (transaccion) db.execScript("BEGIN");
                db.query("SELECT sqlcipher_export('copia')");
                if (transaccion) db.execScript("COMMIT");
                db.exec("DETACH DATABASE copia");
            }
            const double ms = reloj.nsecsElapsed() / 1e6;
            if (filasDe(exportada) != esperadas) throw std::runtime_error("the export lacks rows");
            QFile::remove(exportada);
            return ms;
        };
        // In each run both exports read ruta before CompactaArchivo rewrites that same file.
        for (int c = 0; c < corridas; ++c) {
            tExporta.push_back(exporta(false));
            tExportaTx.push_back(exporta(true));
            ::sync();
            reloj.restart();
            mantenimiento::CompactaArchivo(ruta, kClave, compactada);
            tCompacta.push_back(reloj.nsecsElapsed() / 1e6);
            // After compaction the original path must still hold every row, and the compactada
            // name must no longer exist.
            if (filasDe(ruta) != esperadas || QFileInfo::exists(compactada))
                throw std::runtime_error("the compacted database lacks rows");
        }

        const double cp = mediana(tCp), respaldo = mediana(tRespaldo);
        const double exp = mediana(tExporta), expTx = mediana(tExportaTx), compacta = mediana(tCompacta);
        // The compaction is judged against whichever export variant was faster in this run.
        const double referencia = std::min(exp, expTx);
        std::printf("medians over %d runs:\n", corridas);
        std::printf("  cp + fsync of the file:                    %9.1f ms\n", cp);
        // A ratio of 1.00 means the backup costs the same as the bare copy.
        std::printf("  backup (byte copy, proof, rename):         %9.1f ms   ratio %.2f\n", respaldo, respaldo / cp);
        std::printf("  engine's export, plain:                    %9.1f ms\n", exp);
        std::printf("  engine's export, in one transaction:       %9.1f ms\n", expTx);
        std::printf("  compaction (export, proof, swap):          %9.1f ms   ratio %.2f (against the faster export)\n",
                    compacta, compacta / referencia);
        return 0;
    } catch (const std::exception& e) {
        // Any std::exception from setup, a failed check or a failed copy ends here with exit code
        // 1. QTemporaryDir then removes the working files as it goes out of scope.
        std::fprintf(stderr, "bench_mantenimiento: %s\n", e.what());
        return 1;
    }
}
