// bench_recepcion — a whole receive (extraction of the AES package, import of
// its six dBase files, the check of every row, the merge in one transaction,
// the clean-up) into a large Registro, against a reference measured in the
// same run on the same database: the same writes done plainly (the deleted
// and replaced formularios' rows deleted by key, the received rows inserted
// with one prepared statement, the deletions logged), in one transaction.
// Both are rolled back after each run, so every run starts from the same
// database; they run alternately, and the medians are compared. Packages of
// 10,000 and 100,000 rows; the time should grow with the package, not with
// the rows stored.
//
// Usage: bench_recepcion [rows stored, default 1000000] [runs, default 3] [package rows, default both]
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
#include <algorithm>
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


// A package: `formularios` of 20 rows, the first fifth replacing stored
// ones, the rest new; 500 deletions of stored ones.
struct Paquete {
    QList<Clave> claves;
    QList<QVariantList> regis, elimina;
    int reemplazos = 0;
};

Paquete arma(int formularios, int existentes) {
    Paquete p;
    p.reemplazos = formularios / 5;
    for (int f = 0; f < formularios; ++f) {
        const Clave k = f < p.reemplazos ? clave(f * 7) : clave(existentes + f);
        p.claves << k;
        for (int i = 1; i <= kFilasPorFormulario; ++i) p.regis << filaRegis(k, i, 9000000 + f * kFilasPorFormulario + i);
    }
    for (int e = 0; e < std::min(500, existentes / 3); ++e) {
        const Clave k = clave(existentes - 1 - e * 3);
        p.elimina << QVariantList{k.est, k.nro, k.dia};
    }
    return p;
}

void escribePaquete(const Paquete& p, const QString& staging, const QString& zip) {
    QDir().mkpath(staging);
    escribe(staging, paquete::Tabla("REGIS"), p.regis);
    escribe(staging, paquete::Tabla("ELIMINA"), p.elimina);
    escribe(staging, paquete::Tabla("SISTEMA"), {{11, "DVV", "01", "01", "4", 1102, "", "10/05/2010", "1", 5000}});
    QList<QVariantList> personas;
    for (int i = 0; i < 300; ++i)
        personas << QVariantList{QString::number(42000000 + i), "PEÑA ÁVILA JOSÉ", "PEÑA", "ÁVILA", "JOSÉ", "1102", 0, 0};
    escribe(staging, paquete::Tabla("INTEGRAN"), personas);
    escribe(staging, paquete::Tabla("VACUNA"), personas);
    escribe(staging, paquete::Tabla("USUARIO"),
            {{"mnunez", "hash", "NUÑEZ", "ROJAS", "MARIA", "NUÑEZ ROJAS MARIA", "40000001", QDate(2010, 5, 1), 1}});
    QStringList archivos;
    for (const QString& a : paquete::Archivos()) archivos << QDir(staging).filePath(a);
    ZipArchive::create(zip, archivos, kClave);
}

// The same writes done plainly, as the reference: the deleted and the
// replaced formularios' rows deleted by their keys, the received rows
// inserted with one prepared statement, the deletions logged.
double referencia(Database& db, const Paquete& p) {
    QElapsedTimer reloj;
    reloj.start();
    Transaction t(db);
    Statement borra(db, "DELETE FROM Registro WHERE CCod_Est = ? AND DFechaVac = ? AND NroFormula = ?");
    Statement anota(db, "INSERT INTO RegisEli (CCod_Est, NroFormula, DFechaVac) VALUES (?, ?, ?)");
    for (const QVariantList& e : p.elimina) {
        const QString dia = e[2].toDate().toString("yyyy-MM-dd");
        borra.run({e[0], dia, e[1]});
        anota.run({e[0], e[1], dia});
    }
    for (const Clave& k : p.claves) borra.run({k.est, k.dia.toString("yyyy-MM-dd"), k.nro});
    Statement ins(db, "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, "
                      "CCod_INS, CCod_Ubi, NroDosis, CCod_GpoE, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, "
                      "CCod_CoMor, CVacuDNI, CSuperDNI, FecReg, HoraReg, CUsuCreaDNI, CUsuModDNI, FecMod, "
                      "HoraMod, CTipo_Punto, CCod_DisaPunto, CCod_REDPunto, CCod_MREDPunto, CCod_EstPunto) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (QVariantList v : p.regis) {
        for (int c : {2, 18, 22})
            if (v[c].typeId() == QMetaType::QDate) v[c] = v[c].toDate().toString("yyyy-MM-dd");
        ins.run(v);
    }
    t.rollback();
    return reloj.elapsed() / 1000.0;
}

struct Tiempos {
    double total = 0, desempaque = 0, importacion = 0, mezcla = 0;
    recepcion::Resultado r;
};

// The whole receive, rolled back afterwards so that every run starts from
// the same database.
Tiempos recibe(Database& db, const QString& zip, const QString& trabajo) {
    Tiempos t;
    QElapsedTimer reloj;
    reloj.start();
    Transaction exterior(db);
    archivozip::Desempaqueta(zip, trabajo, recepcion::Paquete(), kClave);
    t.desempaque = reloj.elapsed() / 1000.0;
    archivozip::ImportaTablas(db, trabajo, recepcion::Paquete());
    t.importacion = reloj.elapsed() / 1000.0 - t.desempaque;
    t.r = recepcion::adicionar(db, recepcion::Punto{"2", 11, "01", "00", 0});
    t.mezcla = reloj.elapsed() / 1000.0 - t.desempaque - t.importacion;
    archivozip::BorraArchivosTemporales(trabajo, recepcion::Paquete());
    archivozip::EliminaTablasTemporales(db, recepcion::Paquete());
    exterior.rollback();
    t.total = reloj.elapsed() / 1000.0;
    return t;
}

double mediana(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int guardadas = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int vueltas = argc > 2 ? std::atoi(argv[2]) : 3;
    QList<int> tamanos{10000, 100000};
    if (argc > 3) tamanos = {std::atoi(argv[3])};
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

        // The counter's source; the run without its index at the end shows what it replaced.
        reloj.restart();
        const qint64 mayor = recepcion::MayorNroFormula(db);
        std::printf("counter %lld from the index on NroFormula in %.4f s\n", mayor, reloj.elapsed() / 1000.0);

        const QString trabajo = d.filePath("Trabajo");
        QDir().mkpath(trabajo);
        for (const int filas : tamanos) {
            const Paquete p = arma(filas / kFilasPorFormulario, existentes);
            const QString zip = d.filePath(QString("paquete-%1.zip").arg(filas));
            escribePaquete(p, d.filePath(QString("staging-%1").arg(filas)), zip);
            QList<double> refs, progs;
            Tiempos ultimo;
            for (int v = 0; v < vueltas; ++v) {
                // alternate which goes first, so neither always finds the cache warm
                if (v % 2 == 0) {
                    refs << referencia(db, p);
                    ultimo = recibe(db, zip, trabajo);
                } else {
                    ultimo = recibe(db, zip, trabajo);
                    refs << referencia(db, p);
                }
                progs << ultimo.total;
                std::printf("  run %d: reference %.2f s, receive %.2f s (unpack %.2f, import %.2f, check+merge %.2f)\n",
                            v + 1, refs.last(), progs.last(), ultimo.desempaque, ultimo.importacion, ultimo.mezcla);
            }
            const double mr = mediana(refs), mp = mediana(progs);
            std::printf("package %d rows (%lld formularios, %lld replacing, %lld deletions) into %d rows: "
                        "merged %d formularios, %d rows\n",
                        filas, qlonglong(p.claves.size()), qlonglong(p.reemplazos), qlonglong(p.elimina.size()),
                        guardadas, ultimo.r.formularios, ultimo.r.filas);
            std::printf("  median of %d: reference %.2f s, receive %.2f s, ratio %.2f\n", vueltas, mr, mp, mp / mr);
        }

        // Once more without the index on NroFormula, as the receive ran
        // before it: the counter then walks the whole table.
        db.exec("DROP INDEX IX_Registro_NroFormula");
        const Paquete p = arma(tamanos.first() / kFilasPorFormulario, existentes);
        const QString zip = d.filePath(QString("paquete-%1.zip").arg(tamanos.first()));
        const double ref = referencia(db, p);
        const Tiempos sin = recibe(db, zip, trabajo);
        std::printf("without the index on NroFormula, package %d rows: reference %.2f s, receive %.2f s "
                    "(check+merge %.2f), ratio %.2f\n",
                    tamanos.first(), ref, sin.total, sin.mezcla, sin.total / ref);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
