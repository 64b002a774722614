// bench_envio — a whole send (staging in RegisEn, the six dBase files, the
// AES archive, its checked copy to the destination, the marking) of a range
// out of a large Registro, against a reference measured in the same run:
// the same rows read and written as CSV, packed with libzip (AES-256, level 9)
// and, when 7z is installed, with 7z (-mx9, AES-256). Also the growth of the
// resident memory during the send.
//
// Usage: bench_envio [rows stored, default 1000000] [rows of the range, default 100000]
#include "exchange/envio.h"
#include "platform/database.h"
#include "platform/zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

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

// Formularios of 20 rows spread over 200 days from 1 January 2010; the
// range is the last days, holding `enRango` rows.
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
                  "?, '09:15:00', '40000001', ?, ?, ?, '4', 11, '01', '01', 1102, '0')");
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
                     mod ? QVariant("11:00:00") : QVariant()});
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

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? QString(argv[1]).toInt() : 1000000;
    const int enRango = argc > 2 ? QString(argv[2]).toInt() : 100000;
    try {
        QTemporaryDir dir;
        const QDir d(dir.path());
        Database db;
        db.create(d.filePath("RUZOZUV.db"), "bench-clave-14");
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/schema.sql")));
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/datos.sql")));
        QElapsedTimer t;
        t.start();
        llena(db, total, enRango);
        std::printf("database: %d Registro rows written in %.1f s\n", total, segundos(t));
        const envio::Rango rango{QDate(2010, 1, 1).addDays(180), QDate(2010, 1, 1).addDays(199), true};
        d.mkpath("VacuKELTO");
        d.mkpath("destino");
        const QString staging = d.filePath("VacuKELTO");
        const QString zip = QDir(staging).filePath("4110219072010.zip");
        const QString destino = d.filePath("destino/4110219072010.zip");

        // ---- the reference: the same rows as CSV, packed
        d.mkpath("csv");
        t.restart();
        {
            QFile csv(d.filePath("csv/REGIS.CSV"));
            if (!csv.open(QIODevice::WriteOnly)) throw std::runtime_error("csv");
            // one query: the range is read through its index, as the staging reads it
            const ResultSet filas = db.query("SELECT * FROM Registro WHERE DFechaVac >= ? AND DFechaVac <= ? AND CCtrlEnvio = '0'",
                                             {rango.desde.toString("yyyy-MM-dd"), rango.hasta.toString("yyyy-MM-dd")});
            for (const Row& r : filas) {
                QStringList campos;
                for (const QVariant& v : r.values()) campos << v.toString();
                csv.write(campos.join(',').toUtf8() + '\n');
            }
        }
        const double csvEscrito = segundos(t);
        t.restart();
        ZipArchive::create(d.filePath("csv/ref.zip"), {d.filePath("csv/REGIS.CSV")}, kClave);
        const double csvLibzip = segundos(t);
        double csv7z = -1;
        const QString siete = QStandardPaths::findExecutable("7z");
        if (!siete.isEmpty()) {
            t.restart();
            QProcess p;
            p.start(siete, {"a", "-tzip", "-mx9", "-mem=AES256", "-p" + QString::fromLatin1(kClave),
                            d.filePath("csv/ref7z.zip"), d.filePath("csv/REGIS.CSV")});
            p.waitForFinished(-1);
            csv7z = segundos(t);
        }

        // ---- the send, step by step, as the screen runs it
        const long rssAntes = memoria("VmRSS:");
        reiniciaPico();
        t.restart();
        const int staged = envio::EnvioR(db, rango);
        const double tStaging = segundos(t);
        t.restart();
        const QMap<QString, int> filas = envio::enviar(db, staging);
        const double tArchivos = segundos(t);
        t.restart();
        envio::EmpaquetaEnvio(staging, zip, kClave);
        const double tArchivo = segundos(t);
        t.restart();
        envio::CopiaVerificada(zip, destino, kClave, filas);
        const double tCopia = segundos(t);
        t.restart();
        const int marcadas = envio::MarcaEnviados(db, rango);
        const double tMarca = segundos(t);
        envio::LimpiaStaging(staging, zip);
        const long pico = memoria("VmHWM:");
        const double envioTotal = tStaging + tArchivos + tArchivo + tCopia + tMarca;

        std::printf("range: %d rows staged, %d marked, REGIS.DBF %d rows\n", staged, marcadas, filas.value("REGIS.DBF"));
        std::printf("staging        %7.3f s  %10.0f rows/s\n", tStaging, staged / tStaging);
        std::printf("six files      %7.3f s  %10.0f rows/s\n", tArchivos, staged / tArchivos);
        std::printf("archive        %7.3f s  %10.0f rows/s\n", tArchivo, staged / tArchivo);
        std::printf("copy + check   %7.3f s\n", tCopia);
        std::printf("marking        %7.3f s\n", tMarca);
        std::printf("whole send     %7.3f s  %10.0f rows/s\n", envioTotal, staged / envioTotal);
        std::printf("reference: CSV %.3f s + libzip AES-256 level 9 %.3f s = %.3f s\n", csvEscrito, csvLibzip,
                    csvEscrito + csvLibzip);
        std::printf("ratio send / (CSV + libzip) = %.2f\n", envioTotal / (csvEscrito + csvLibzip));
        if (csv7z >= 0)
            std::printf("reference: CSV + 7z -mx9 AES-256 %.3f s; ratio send / (CSV + 7z) = %.2f\n", csvEscrito + csv7z,
                        envioTotal / (csvEscrito + csv7z));
        std::printf("resident memory: %ld kB before the send, peak %ld kB during it (+%ld kB)\n", rssAntes, pico,
                    pico - rssAntes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_envio: %s\n", e.what());
        return 1;
    }
    return 0;
}
