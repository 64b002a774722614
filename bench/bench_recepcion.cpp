// bench_recepcion — a whole receive (extraction of the AES package, import of
// its six dBase files, the check of every row, the merge in one transaction,
// the clean-up) into a large Registro, against a reference measured in the
// same run on the same database: a plain insert of the same rows into
// Registro in one transaction (rolled back afterwards).
//
// Usage: bench_recepcion [rows stored, default 1000000] [formularios received, default 5000]
#include "exchange/archivozip.h"
#include "exchange/paquete.h"
#include "exchange/recepcion.h"
#include "platform/database.h"
#include "platform/dbf.h"
#include "platform/zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kFilasPorFormulario = 20;
const QByteArray kClave = "bench-clave1";     // a bench's own password, not an installation's
const QList<qint64> kEstablecimientos{1101, 1102, 1103, 1104, 1105, 1201, 1202, 1203, 1301, 1302};

QString leeArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + ruta.toStdString());
    return QString::fromUtf8(f.readAll());
}

// Formulario number f: its establishment, number and day.
struct Clave {
    qint64 est;
    QString nro;
    QDate dia;
};
Clave clave(int f) {
    return {kEstablecimientos[f % kEstablecimientos.size()],
            QString("%1").arg(f / kEstablecimientos.size() + 1, 6, 10, QChar('0')),
            QDate(2010, 1, 1).addDays(f % 180)};
}

// A REGIS row in the package's field order.
QVariantList filaRegis(const Clave& k, int i, int semilla) {
    const bool mod = i == 1;
    return {k.est, k.nro, k.dia, i, QString::number(40000000 + semilla), "00", "01", "010101", 1, "05",
            18 + semilla % 60, "A", (i % 2) ? "F" : "M", 0, 3, 1, "41234567", "42345678", k.dia, "09:15:00",
            "40000001", mod ? QVariant("40000002") : QVariant(), mod ? QVariant(k.dia) : QVariant(),
            mod ? QVariant("11:00:00") : QVariant(), "4", 11, "01", "01", 1102};
}

void llena(Database& db, int total) {
    Transaction t(db);
    Statement ins(db,
                  "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, "
                  "CCod_Ubi, NroDosis, CCod_GpoE, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, "
                  "CSuperDNI, FecReg, HoraReg, CUsuCreaDNI, CUsuModDNI, FecMod, HoraMod, CTipo_Punto, CCod_DisaPunto, "
                  "CCod_REDPunto, CCod_MREDPunto, CCod_EstPunto) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int f = 0; f < total / kFilasPorFormulario; ++f) {
        const Clave k = clave(f);
        for (int i = 1; i <= kFilasPorFormulario; ++i) {
            QVariantList v = filaRegis(k, i, f * kFilasPorFormulario + i);
            for (int c : {2, 18, 22})
                if (v[c].typeId() == QMetaType::QDate) v[c] = v[c].toDate().toString("yyyy-MM-dd");
            ins.run(v);
        }
    }
    db.exec("INSERT INTO T_Sistema (CCod_Disa, CAcro_DISA, CCod_RED, CCod_MREC, CTipo, CCOD_EST, NNro_Formulario) "
            "VALUES (11, 'DVV', '01', '00', '2', 0, 0)");
    db.exec("INSERT INTO T_Usuario (CUsuario, CCla_Usu, DNI) VALUES ('ADMIN', 'x', '99999999')");
    t.commit();
}

void escribe(const QString& carpeta, const TablaDbf& t, const QList<QVariantList>& filas) {
    QList<DbfField> campos;
    for (int i = 0; i < t.campos.size(); ++i) {
        const CampoDbf& c = t.campos[i];
        int ancho = c.ancho;
        if (c.tipo == 'C')
            for (const QVariantList& f : filas) ancho = qMax<int>(ancho, int(f.value(i).toString().size()));
        campos << DbfField{c.campo, c.tipo, ancho, c.decimales};
    }
    DbfTableWriter w(QDir(carpeta).filePath(t.archivo), campos);
    for (const QVariantList& f : filas) w.append(f);
    w.close();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int guardadas = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int recibidos = argc > 2 ? std::atoi(argv[2]) : 5000;
    const int existentes = guardadas / kFilasPorFormulario;
    try {
        QTemporaryDir tmp;
        const QDir d(tmp.path());
        Database db;
        db.create(d.filePath("RUZOZUV.db"), "bench-clave-14");
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/schema.sql")));
        QElapsedTimer reloj;
        reloj.start();
        llena(db, guardadas);
        std::printf("filled %d rows in %.1f s\n", guardadas, reloj.elapsed() / 1000.0);

        // The package: `recibidos` formularios of 20 rows, the first fifth
        // replacing stored ones, the rest new; 500 deletions of stored ones.
        QList<QVariantList> regis;
        const int reemplazos = recibidos / 5;
        for (int f = 0; f < recibidos; ++f) {
            const Clave k = f < reemplazos ? clave(f * 7) : clave(existentes + f);
            for (int i = 1; i <= kFilasPorFormulario; ++i) regis << filaRegis(k, i, 9000000 + f * kFilasPorFormulario + i);
        }
        QList<QVariantList> elimina;
        for (int e = 0; e < 500; ++e) {
            const Clave k = clave(existentes - 1 - e * 3);
            elimina << QVariantList{k.est, k.nro, k.dia};
        }
        const QString staging = d.filePath("staging");
        QDir().mkpath(staging);
        escribe(staging, paquete::Tabla("REGIS"), regis);
        escribe(staging, paquete::Tabla("ELIMINA"), elimina);
        escribe(staging, paquete::Tabla("SISTEMA"), {{11, "DVV", "01", "01", "4", 1102, "", "10/05/2010", "1", 5000}});
        QList<QVariantList> personas;
        for (int p = 0; p < 300; ++p)
            personas << QVariantList{QString::number(42000000 + p), "PEÑA ÁVILA JOSÉ", "PEÑA", "ÁVILA", "JOSÉ", "1102", 0, 0};
        escribe(staging, paquete::Tabla("INTEGRAN"), personas);
        escribe(staging, paquete::Tabla("VACUNA"), personas);
        escribe(staging, paquete::Tabla("USUARIO"),
                {{"mnunez", "hash", "NUÑEZ", "ROJAS", "MARIA", "NUÑEZ ROJAS MARIA", "40000001", QDate(2010, 5, 1), 1}});
        QStringList archivos;
        for (const QString& a : paquete::Archivos()) archivos << QDir(staging).filePath(a);
        const QString zip = d.filePath("4110210052010.zip");
        ZipArchive::create(zip, archivos, kClave);
        const int filas = int(regis.size());

        // Reference: the same rows inserted in one transaction, then rolled back.
        reloj.restart();
        {
            Transaction t(db);
            Statement ins(db, "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, "
                              "CCod_INS, CCod_Ubi, NroDosis, CCod_GpoE, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, "
                              "CCod_CoMor, CVacuDNI, CSuperDNI, FecReg, HoraReg, CUsuCreaDNI, CUsuModDNI, FecMod, "
                              "HoraMod, CTipo_Punto, CCod_DisaPunto, CCod_REDPunto, CCod_MREDPunto, CCod_EstPunto) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (QVariantList v : regis) {
                for (int c : {2, 18, 22})
                    if (v[c].typeId() == QMetaType::QDate) v[c] = v[c].toDate().toString("yyyy-MM-dd");
                ins.run(v);
            }
            t.rollback();
        }
        const double referencia = reloj.elapsed() / 1000.0;

        // The receive.
        const QString trabajo = d.filePath("Trabajo");
        QDir().mkpath(trabajo);
        reloj.restart();
        archivozip::Desempaqueta(zip, trabajo, recepcion::Paquete(), kClave);
        const double tUnpack = reloj.elapsed() / 1000.0;
        archivozip::ImportaTablas(db, trabajo, recepcion::Paquete());
        const double tImport = reloj.elapsed() / 1000.0;
        const recepcion::Punto punto{"2", 11, "01", "00", 0};
        const recepcion::Resultado r = recepcion::adicionar(db, punto);
        const double tMerge = reloj.elapsed() / 1000.0;
        archivozip::BorraArchivosTemporales(trabajo, recepcion::Paquete());
        archivozip::EliminaTablasTemporales(db, recepcion::Paquete());
        const double total = reloj.elapsed() / 1000.0;

        const qint64 ahora = db.scalar("SELECT count(*) FROM Registro").toLongLong();
        std::printf("package: %d rows (%d formularios, %d replacing), 500 deletions; zip %lld bytes\n", filas,
                    recibidos, reemplazos, QFile(zip).size());
        std::printf("merged: %d formularios, %d rows, %d deletions; Registro now %lld rows\n", r.formularios, r.filas,
                    r.eliminaciones, ahora);
        std::printf("reference (plain insert, one transaction): %.2f s, %.0f rows/s\n", referencia, filas / referencia);
        std::printf("receive: unpack %.2f s, import %.2f s, check+merge %.2f s, clean-up %.2f s\n", tUnpack,
                    tImport - tUnpack, tMerge - tImport, total - tMerge);
        std::printf("receive total: %.2f s, %.0f rows/s, ratio to reference %.2f\n", total, filas / total,
                    total / referencia);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
