// bench_envio — a whole send of a range out of a large Registro: the list
// (envio::ListaFormularios), then envio::Envia itself with Avisos that answer
// at once (staging in RegisEn, the six dBase files, the AES archive packed
// while the rows are marked, its checked copy to the destination, the
// marking's commit; the steps' times are read from its progress calls),
// against a reference measured in the same run: the same rows, with the 29
// columns that the package's REGIS file carries, written as CSV by the
// engine's own shell (sqlcipher -csv; without the shell, a plain loop over
// the rows) and packed with libzip at the program's settings (AES-256, level
// 9). Reference and send alternate, three times by default; medians are
// printed. The list, the staging and the marking must not grow with the
// table: run it at 10^6 and 10^7 rows. Any send that does not end delivered,
// whole and marked stops the bench with an error.
//
// The database is built once and kept outside the repository
// ($XDG_CACHE_HOME/kelto-bench, or ~/.cache/kelto-bench); each send's marks
// are undone before the next run.
//
// Usage: bench_envio [rows stored, default 1000000] [rows of the range, default 100000]
//                    [runs, default 3] [--sin-indice: the send without its index, as before]
#include "core/apertura.h"
#include "exchange/envio.h"
#include "exchange/paquete.h"
#include "platform/database.h"
#include "platform/dbf.h"
#include "platform/zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kFilasPorFormulario = 20;
const QByteArray kClave = "bench-clave1";     // a bench's own password, not an installation's

QString leeArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + ruta.toStdString());
    return QString::fromUtf8(f.readAll());
}

// Resident memory in kB: now, and at its highest since the last reset.
long memoria(const char* clave) {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(clave)) return l.mid(int(qstrlen(clave))).trimmed().split(' ').first().toLong();
    return -1;
}
void reiniciaPico() {
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// Formularios of 20 rows spread over 200 days from 1 January 2010, all sent
// but the last `enRango` rows, which fall on the last 20 days and are pending:
// an installation that has sent everything before them.
void llena(Database& db, int total, int enRango) {
    const int formularios = total / kFilasPorFormulario;
    const int formulariosRango = enRango / kFilasPorFormulario;
    const QDate inicio(2010, 1, 1);
    Transaction t(db);
    Statement ins(db,
                  "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, "
                  "CCod_Ubi, NroDosis, CCod_GpoE, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, "
                  "CSuperDNI, FecReg, HoraReg, CUsuCreaDNI, CUsuModDNI, FecMod, HoraMod, CTipo_Punto, CCod_DisaPunto, "
                  "CCod_REDPunto, CCod_MREDPunto, CCod_EstPunto, CCtrlEnvio) "
                  "VALUES (?, ?, ?, ?, ?, '00', '01', '010101', 1, '05', ?, 'A', ?, 0, 3, 1, '41234567', '42345678', "
                  "?, '09:15:00', '40000001', ?, ?, ?, '4', 11, '01', '01', 1102, ?)");
    const QList<qint64> establecimientos{1101, 1102, 1103, 1104, 1105, 1201, 1202, 1203, 1301, 1302};
    for (int f = 0; f < formularios; ++f) {
        // the last formulariosRango formularios fall on the range's 20 days
        const bool rango = f >= formularios - formulariosRango;
        const QDate dia = rango ? inicio.addDays(180 + f % 20) : inicio.addDays(f % 180);
        const QString fecha = dia.toString("yyyy-MM-dd");
        const qint64 est = establecimientos[f % establecimientos.size()];
        const QString nro = QString("%1").arg(f / establecimientos.size() + 1, 6, 10, QChar('0'));
        for (int i = 1; i <= kFilasPorFormulario; ++i) {
            const bool mod = i == 1;
            ins.run({est, nro, fecha, i, QString::number(40000000 + f * kFilasPorFormulario + i), 18 + (f + i) % 60,
                     (i % 2) ? "F" : "M", fecha, mod ? QVariant("40000002") : QVariant(), mod ? QVariant(fecha) : QVariant(),
                     mod ? QVariant("11:00:00") : QVariant(), rango ? "0" : "1"});
        }
    }
    for (int p = 0; p < 300; ++p)
        for (const char* tabla : {"Integrante", "T_Vacunador"})
            db.exec(QString("INSERT INTO %1 (DNI, CNombre, CApP_Int, CApM_Int, CNom_Int, CCod_Est, BChkEnvio, codenviado) "
                            "VALUES (?, 'PEÑA ÁVILA JOSÉ', 'PEÑA', 'ÁVILA', 'JOSÉ', '1102', 0, 0)").arg(tabla),
                    {QString::number(42000000 + p)});
    db.exec("INSERT INTO T_Sistema (CCod_Disa, CAcro_DISA, CCod_RED, CCod_MREC, CTipo, CCOD_EST, NNro_Formulario) "
            "VALUES (11, 'DVV', '01', '01', '4', 1102, 50000)");
    t.commit();
}

double segundos(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// The screen's side of the send, answered at once: progress marks the time
// each step ends (20 staged, 40 six files, 80 packed and marked, 90 copied
// and checked, 100 committed); a failure or the replace question stops the
// bench, as Envia then gives up.
class AvisosInmediatos : public envio::Avisos {
public:
    explicit AvisosInmediatos(QElapsedTimer& reloj) : m_reloj(reloj) {}
    void progreso(int p) override {
        if ((p == 20 || p == 40 || p == 80 || p == 90 || p == 100) && !m_hitos.contains(p)) m_hitos[p] = segundos(m_reloj);
    }
    bool reintenta(const QString& error) override {
        m_error = error;
        return false;
    }
    bool reemplaza() override { return false; }
    // Seconds between two steps' ends (0: the start of the send).
    double entre(int desde, int hasta) const { return m_hitos.value(hasta) - (desde ? m_hitos.value(desde) : 0.0); }
    QString error() const { return m_error; }

private:
    QElapsedTimer& m_reloj;
    QMap<int, double> m_hitos;
    QString m_error;
};

}  // namespace

namespace {

double mediana(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QString carpetaCache() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty()) base = QDir::home().filePath(".cache");
    const QString c = QDir(base).filePath("kelto-bench");
    QDir().mkpath(c);
    return c;
}

const char* kClaveBase = "bench-clave-14";

// The rows of the range as CSV, with the columns of the package's REGIS file,
// by the engine's shell when installed (the key goes in on its standard
// input), else by a plain loop over the rows.
void exportaCsv(Database& db, const QString& base, const envio::Rango& r, const QString& csv) {
    const QString desde = r.desde.toString("yyyy-MM-dd"), hasta = r.hasta.toString("yyyy-MM-dd");
    QStringList columnas;
    for (const CampoDbf& c : paquete::Tabla("REGIS").campos) columnas << c.columna;
    const QString sql = "SELECT " + columnas.join(", ") + " FROM Registro WHERE CCtrlEnvio = '0' AND DFechaVac >= '" + desde +
                        "' AND DFechaVac <= '" + hasta + "';";
    const QString shell = QStandardPaths::findExecutable("sqlcipher");
    if (!shell.isEmpty()) {
        QProcess p;
        p.start(shell, {base});
        p.write(QString("PRAGMA key = '%1';\n.mode csv\n.output %2\n%3\n.quit\n")
                    .arg(QString::fromLatin1(kClaveBase), csv, sql)
                    .toUtf8());
        p.closeWriteChannel();
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            throw std::runtime_error("sqlcipher: " + p.readAllStandardError().toStdString());
        return;
    }
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("csv");
    db.forEachRow(sql.chopped(1), {}, [&](const Row& row) {
        QByteArray linea;
        for (const QVariant& v : row.values()) {
            if (!linea.isEmpty()) linea += ',';
            linea += v.toString().toUtf8();
        }
        f.write(linea + '\n');
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool sinIndice = args.removeAll("--sin-indice") > 0;
    const int total = args.size() > 0 ? args[0].toInt() : 1000000;
    const int enRango = args.size() > 1 ? args[1].toInt() : 100000;
    const int corridas = args.size() > 2 ? args[2].toInt() : 3;
    try {
        QTemporaryDir dir;
        const QDir d(dir.path());
        const QString base = QDir(carpetaCache()).filePath(QString("envio-v2-%1-%2.db").arg(total).arg(enRango));
        Database db;
        QElapsedTimer t;
        if (!QFile::exists(base)) {
            t.start();
            const QString parcial = base + ".parcial";
            QFile::remove(parcial);
            {
                Database nueva;
                nueva.create(parcial, kClaveBase);
                nueva.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/schema.sql")));
                nueva.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/datos.sql")));
                llena(nueva, total, enRango);
            }
            QFile::rename(parcial, base);
            std::printf("database: %d Registro rows written in %.1f s (kept in %s)\n", total, segundos(t),
                        qPrintable(base));
        }
        db.open(base, kClaveBase);
        db.exec("DELETE FROM RegisEn");
        if (sinIndice) db.exec("DROP INDEX IF EXISTS IX_Registro_Envio");
        else AseguraIndices(db);     // as the opening at start-up does
        std::printf("database: %s, %lld rows; index on the pending flag: %s\n", qPrintable(base),
                    db.scalar("SELECT count(*) FROM Registro").toLongLong(), sinIndice ? "no" : "yes");

        // the screen's own range when it opens: from its first date to today
        const envio::Rango rango{QDate(2008, 2, 7), QDate(2010, 1, 1).addDays(199), true};
        d.mkpath("VacuKELTO");
        d.mkpath("destino");
        d.mkpath("csv");
        const QString staging = d.filePath("VacuKELTO");
        const QString nombre = "4110219072010";
        const QString destino = d.filePath("destino/4110219072010.zip");
        // the days of the pending rows (none sent before falls on them)
        const QVariantList nuevos{QDate(2010, 1, 1).addDays(180).toString("yyyy-MM-dd"),
                                  QDate(2010, 1, 1).addDays(199).toString("yyyy-MM-dd")};

        QList<double> lRef, lCsv, lZip, lLista, lStaging, lArchivos, lArchivo, lCopia, lMarca, lEnvia, lEnvio;
        int staged = 0, marcadas = 0, formularios = 0;
        long pico = 0, rssAntes = 0;
        const auto referencia = [&] {
            QFile::remove(d.filePath("csv/REGIS.CSV"));
            QFile::remove(d.filePath("csv/ref.zip"));
            t.restart();
            exportaCsv(db, base, rango, d.filePath("csv/REGIS.CSV"));
            const double csv = segundos(t);
            t.restart();
            ZipArchive::create(d.filePath("csv/ref.zip"), {d.filePath("csv/REGIS.CSV")}, kClave);
            const double z = segundos(t);
            lCsv << csv;
            lZip << z;
            lRef << csv + z;
        };
        const auto envia = [&] {
            QFile::remove(destino);
            const int pendientesAntes = db.scalar("SELECT count(*) FROM Registro WHERE CCtrlEnvio = '0'").toInt();
            rssAntes = memoria("VmRSS:");
            reiniciaPico();
            t.restart();
            formularios = envio::ListaFormularios(db, rango).size();
            const double tLista = segundos(t);
            const envio::Pedido pedido{rango, nombre, staging, d.filePath("destino"), kClave};
            t.restart();
            AvisosInmediatos avisos(t);
            const envio::Enviado r = envio::Envia(db, pedido, avisos);
            const double tEnvia = segundos(t);
            pico = memoria("VmHWM:");
            if (r.fin != envio::Fin::Hecho)
                throw std::runtime_error(QString("the send did not end well (%1): %2")
                                             .arg(int(r.fin))
                                             .arg(r.texto.isEmpty() ? avisos.error() : r.texto)
                                             .toStdString());
            if (!r.retenidos.isEmpty()) throw std::runtime_error("the send held formularios back");
            if (!QDir(staging).isEmpty()) throw std::runtime_error("the staging folder was not emptied");
            // the package as delivered: six entries, REGIS with the rows marked (not timed)
            const auto entradas = ZipArchive::verify(destino, kClave);
            if (entradas.size() != 6 || entradas[1].name != "REGIS.DBF") throw std::runtime_error("the package is not whole");
            staged = int(dbf::recordCountFromHeader(entradas[1].head));
            marcadas = pendientesAntes - db.scalar("SELECT count(*) FROM Registro WHERE CCtrlEnvio = '0'").toInt();
            if (marcadas != staged || marcadas != enRango / kFilasPorFormulario * kFilasPorFormulario)
                throw std::runtime_error("the package holds " + std::to_string(staged) + " rows, the send marked " +
                                         std::to_string(marcadas));
            lLista << tLista;
            lStaging << avisos.entre(0, 20);
            lArchivos << avisos.entre(20, 40);
            lArchivo << avisos.entre(40, 80);
            lCopia << avisos.entre(80, 90);
            lMarca << avisos.entre(90, 100);
            lEnvia << tEnvia;
            lEnvio << tLista + tEnvia;
            // the range is pending again for the next run (not timed)
            db.exec("UPDATE Registro SET CCtrlEnvio = '0' WHERE DFechaVac >= ? AND DFechaVac <= ?", nuevos);
        };
        for (int i = 0; i < corridas; ++i) {
            if (i % 2 == 0) {
                referencia();
                envia();
            } else {
                envia();
                referencia();
            }
            std::printf("run %d: send %.3f s, reference %.3f s\n", i + 1, lEnvio.last(), lRef.last());
        }

        std::printf("range: %d formularios listed, %d rows in the package, %d marked; medians of %d alternating runs\n",
                    formularios, staged, marcadas, corridas);
        std::printf("list           %7.3f s\n", mediana(lLista));
        std::printf("staging        %7.3f s\n", mediana(lStaging));
        std::printf("six files      %7.3f s\n", mediana(lArchivos));
        std::printf("archive | marking %4.3f s  (packed in a thread while the rows are marked)\n", mediana(lArchivo));
        std::printf("copy + check   %7.3f s\n", mediana(lCopia));
        std::printf("commit         %7.3f s  (the marking's)\n", mediana(lMarca));
        std::printf("envio::Envia   %7.3f s\n", mediana(lEnvia));
        std::printf("whole send     %7.3f s  (list + envio::Envia)\n", mediana(lEnvio));
        std::printf("reference: CSV (%s) %.3f s + libzip AES-256 level 9 %.3f s = %.3f s\n",
                    QStandardPaths::findExecutable("sqlcipher").isEmpty() ? "row loop" : "sqlcipher -csv",
                    mediana(lCsv), mediana(lZip), mediana(lRef));
        std::printf("ratio send / reference = %.2f\n", mediana(lEnvio) / mediana(lRef));
        std::printf("resident memory: %ld kB before the last send, peak %ld kB during it (+%ld kB)\n", rssAntes, pico,
                    pico - rssAntes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_envio: %s\n", e.what());
        return 1;
    }
    return 0;
}
