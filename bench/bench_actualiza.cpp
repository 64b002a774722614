// bench_actualiza — a catalog archive of 10,000 establishments and 2,000
// districts (with their networks, micro-networks, departments and
// provinces) applied over a database of 1,000,000 Registro rows, against a
// reference measured in the same run: a plain bulk insert of the same
// catalog rows (held in memory, one prepared INSERT each, one transaction)
// into empty tables shaped like the catalogs. Each is measured several
// times (the catalogs put back as delivered before each round) and the best
// time of each is kept, so that a moment of load on the machine does not
// decide the ratio.
//
// Usage: bench_actualiza [Registro rows, default 1000000] [establishments, default 10000] [districts, default 2000]
//                        [rounds, default 5]
#include "exchange/actualiza.h"
#include "exchange/catalogo.h"
#include "platform/database.h"
#include "support/generador_catalogo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <limits>

namespace {

// The same key writes both archives and is handed to AplicaArchivo, so the archives can only be
// read back if all three calls get this one value.
const QByteArray kClave = "bench-catalogo16";     // the bench's own password

// Throws std::runtime_error when the file can't be opened; main catches it, prints the message and
// exits with 1, so a missing schema or data script stops the run before anything is measured.
QString leeArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + ruta.toStdString());
    return QString::fromUtf8(f.readAll());
}

double segundos(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// Two-digit, zero-padded code of n modulo 100: 7 gives "07", 123 gives "23".
QString dos(int n) { return QString("%1").arg(n % 100, 2, 10, QChar('0')); }

// Builds the rows of each catalog file, keyed by file name: 20 departments with 10 provinces each,
// the requested districts, 50 networks with 10 micro-networks each, and the requested
// establishments. The suffix only changes the names, so the " B" variant keeps every key and
// differs only in its descriptions.
QMap<QString, generador::Filas> catalogoDePrueba(int establecimientos, int distritos, const QString& sufijo) {
    QMap<QString, generador::Filas> a;
    for (int d = 1; d <= 20; ++d) {
        a["vreldpto.dbf"].append({{"dptcdpto", dos(d)}, {"dpttdscl", "DEPARTAMENTO " + dos(d) + sufijo}, {"DPTTDSCA", "D"}});
        for (int p = 1; p <= 10; ++p)
            a["vrelprov.dbf"].append({{"prvcdpto", dos(d)}, {"prvcprov", dos(p)},
                                      {"prvtdscl", QString("PROVINCIA %1-%2%3").arg(d).arg(p).arg(sufijo)},
                                      {"PRVQPOB02", d * 1000 + p}, {"PRVFULTM", "01/02/2010"}});
    }
    // District keys come from the index. For i = 1234 this gives department 13, province 04 and
    // district 05. At the default of 2000 districts the term 10 * (i / 2000) is always 0.
    for (int i = 0; i < distritos; ++i)
        a["vreldist.dbf"].append({{"dstcdpto", dos(i / 100 + 1)}, {"dstcprov", dos(i / 10 % 10 + 1)},
                                  {"dstcdist", dos(i % 10 + 1 + 10 * (i / 2000))},
                                  {"dsttdscl", QString("DISTRITO %1%2").arg(i).arg(sufijo)}});
    // r / 10 spreads the networks over codes 11 to 16: r = 1..9 gives 11, and r = 50 gives 16.
    for (int r = 1; r <= 50; ++r) {
        a["vrelRede.dbf"].append({{"redcdisa", 11 + r / 10}, {"redccodred", dos(r)}, {"redtdscl", "RED " + dos(r) + sufijo},
                                  {"REDCEST", "1"}});
        for (int m = 1; m <= 10; ++m)
            a["vrelmicr.dbf"].append({{"mrecdisa", 11 + r / 10}, {"mrecred", dos(r)}, {"mrecmicro", dos(m)},
                                      {"mretdscl", QString("MICRORED %1-%2%3").arg(r).arg(m).arg(sufijo)},
                                      {"MRECEST", "1"}});
    }
    // Establishment codes start at 20000, the same range main's Registro rows use (20000 + i %
    // 10000). The other codes cycle; for example e = 37 gives department 18, province 08, DISA 13
    // and network 38.
    for (int e = 0; e < establecimientos; ++e)
        a["vrelesta.dbf"].append({{"estcests", 20000 + e}, {"esttdscl", QString("ESTABLECIMIENTO %1%2").arg(e).arg(sufijo)},
                                  {"estctests", "02"}, {"estcdpto", dos(e % 20 + 1)}, {"estcprov", dos(e % 10 + 1)},
                                  {"estcdist", dos(e % 10 + 1)}, {"estcdisa", 11 + e % 5}, {"estcred", dos(e % 50 + 1)},
                                  {"estcmicred", dos(e % 10 + 1)}, {"esttdirec", "AV. PRINCIPAL " + QString::number(e)},
                                  {"ESTCEST", "1"}});
    return a;
}

// The reference: the same rows straight into empty tables of the catalogs'
// shape, each field into its column, and the district names as plain text.
double insercionDirecta(Database& db, const QMap<QString, generador::Filas>& a) {
    // Each Destino pairs a table with its columns and with the row fields that fill them. Position
    // k of columnas takes field k of campos, so the two lists must stay the same length and in the
    // same order.
    struct Destino {
        QString tabla;
        QStringList columnas, campos;
    };
    // A field a row doesn't have, such as REDTDIREC, is read with QVariantMap::value and comes
    // back as an empty QVariant. T_Ubigeo takes the district name three times and the district
    // code as CCodUbi.
    const QMap<QString, Destino> destinos = {
        {"vrelRede.dbf", {"T_Red",
                          {"CCod_DISA", "CCod_RED", "CDes_RED", "REDTDSCA", "REDTDIREC", "REDCDPTO", "REDCPROV",
                           "REDCDIST", "REDTRESPON", "REDNTELF", "REDTMAIL", "REDCEST"},
                          {"redcdisa", "redccodred", "redtdscl", "REDTDSCA", "REDTDIREC", "REDCDPTO", "REDCPROV",
                           "REDCDIST", "REDTRESPON", "REDNTELF", "REDTMAIL", "REDCEST"}}},
        {"vrelmicr.dbf", {"T_MicroRed",
                          {"CCod_DISA", "CCod_RED", "CCod_MREC", "CDes_MRed", "MRETDSCA", "MRETDIREC", "CCod_Dpto",
                           "CCod_Prov", "CCod_Dist", "MRECEST", "MRETRESPON", "MRENTELEF", "MRETMAIL"},
                          {"mrecdisa", "mrecred", "mrecmicro", "mretdscl", "MRETDSCA", "MRETDIREC", "mrecdpto",
                           "mrecprov", "mrecdist", "MRECEST", "MRETRESPON", "MRENTELEF", "MRETMAIL"}}},
        {"vrelesta.dbf", {"T_Establec",
                          {"CCod_Est", "CNom_EST", "CCodTEst", "CCOD_DPTO", "CCOD_PROV", "CCOD_DIST", "CCOD_DISA",
                           "CCOD_RED", "CCOD_MRED", "CDir_est", "ESTCEST"},
                          {"estcests", "esttdscl", "estctests", "estcdpto", "estcprov", "estcdist", "estcdisa",
                           "estcred", "estcmicred", "esttdirec", "ESTCEST"}}},
        {"vreldpto.dbf", {"T_Departamento", {"CCod_Dpto", "CDes_Dpto", "DPTTDSCA"}, {"dptcdpto", "dpttdscl", "DPTTDSCA"}}},
        {"vrelprov.dbf", {"T_Provincia",
                          {"CCod_Dpto", "CCod_Prov", "CDes_Prov", "PRVTDSCA", "PRVQPOB02", "PRVTCOORD", "PRVCUMOD",
                           "PRVFULTM", "PRVCUCREA"},
                          {"prvcdpto", "prvcprov", "prvtdscl", "PRVTDSCA", "PRVQPOB02", "PRVTCOORD", "PRVCUMOD",
                           "PRVFULTM", "PRVCUCREA"}}},
        {"vreldist.dbf", {"T_Ubigeo",
                          {"CCod_Dpto", "CCod_Prov", "CCod_Dist", "CDesUbi", "CNomUbi", "CNomUbi1", "CCodUbi"},
                          {"dstcdpto", "dstcprov", "dstcdist", "dsttdscl", "dsttdscl", "dsttdscl", "dstcdist"}}},
    };
    // Each call drops and recreates the ref_ tables so every round inserts into empty tables. The
    // table's own CREATE statement is copied from sqlite_master with only the name replaced, so
    // the columns and constraints match the catalog.
    for (const Destino& t : destinos) {
        db.exec("DROP TABLE IF EXISTS ref_" + t.tabla);
        const QString sql = db.scalar("SELECT sql FROM sqlite_master WHERE name = ?", {t.tabla}).toString();
        db.exec(QString(sql).replace(QRegularExpression("^CREATE TABLE \"?" + t.tabla + "\"?"), "CREATE TABLE ref_" + t.tabla));
    }
    // The timer starts after the tables are built, so only the inserts and the commit are
    // measured.
    QElapsedTimer reloj;
    reloj.start();
    Transaction tr(db);
    for (auto it = destinos.begin(); it != destinos.end(); ++it) {
        // One prepared statement per table is reused for every one of its rows.
        Statement ins = db.prepareInsert("ref_" + it->tabla, it->columnas);
        for (const QVariantMap& fila : a[it.key()]) {
            QVariantList v;
            for (const QString& c : it->campos) v << fila.value(c);
            ins.run(v);
        }
    }
    // The commit is inside the timed span, so writing the transaction out counts toward the
    // reference.
    tr.commit();
    return segundos(reloj);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // atoi turns a non-numeric argument into 0. Only the round count is clamped, to at least 1.
    const int total = argc > 1 ? atoi(argv[1]) : 1000000;
    const int establecimientos = argc > 2 ? atoi(argv[2]) : 10000;
    const int distritos = argc > 3 ? atoi(argv[3]) : 2000;
    const int rondas = argc > 4 ? qMax(1, atoi(argv[4])) : 5;
    try {
        // The temporary folder, and with it the database and both archives, is removed when it
        // goes out of scope at the end of the try block.
        QTemporaryDir d;
        Database db;
        db.create(d.filePath("RUZOZUV.db"), "bench-clave-14");
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/schema.sql")));
        db.execScript(leeArchivo(QStringLiteral(KELTO_SOURCE_DIR "/data/datos.sql")));
        QElapsedTimer t;
        t.start();
        // The recursive CTE numbers the rows from 1 to total. For i = 45 the row gets
        // establishment 20045, formulario "000002" and NCod_Reg 6, so 20 consecutive rows share
        // one formulario number.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CCod_Ubi, NroDosis, Edad, "
                "TipoEdad, Sexo, CCtrlEnvio) "
                "SELECT 20000 + i % 10000, printf('%06d', i / 20), '2010-05-03', i % 20 + 1, 40000000 + i, "
                "'010101', 1, 30, 'A', 'F', '0' FROM n",
                {total});
        // This time covers only the Registro insert, not the schema scripts.
        std::printf("database: %d Registro rows written in %.1f s\n", total, segundos(t));

        const QString trabajo = d.filePath("Trabajo");
        QDir().mkpath(trabajo);
        const auto filas = catalogoDePrueba(establecimientos, distritos, "");
        // Same keys as filas but renamed, so applying this archive after nuevo.zip updates rows
        // that already exist instead of adding new ones.
        const auto cambiadas = catalogoDePrueba(establecimientos, distritos, " B");
        generador::EscribeArchivo(d.filePath("nuevo.zip"), filas, kClave);
        generador::Opciones o;
        o.cifrado = generador::Cifrado::Tradicional;
        generador::EscribeArchivo(d.filePath("cambiado.zip"), cambiadas, kClave, o);
        // At the defaults this comes to 20 + 200 + 2000 + 50 + 500 + 10000 = 12770 rows.
        int catalogoFilas = 0;
        for (const auto& f : filas) catalogoFilas += int(f.size());

        // The catalogs as delivered, to put them back before each round.
        const QStringList catalogos = {"T_Red", "T_MicroRed", "T_Establec", "T_Departamento", "T_Provincia", "T_Ubigeo"};
        // The TEMP copies hold the catalogs as datos.sql left them, before any archive has touched
        // them.
        for (const QString& c : catalogos) db.exec("CREATE TEMP TABLE copia_" + c + " AS SELECT * FROM " + c);
        // Empties each catalog and refills it from its copy in one transaction, so the next round
        // starts from the delivered state.
        auto restaura = [&] {
            Transaction tr(db);
            for (const QString& c : catalogos) {
                db.exec("DELETE FROM " + c);
                db.exec("INSERT INTO " + c + " SELECT * FROM copia_" + c);
            }
            tr.commit();
        };
        // The stage callback stores minus the elapsed time when a stage name ends in "Redes". The
        // progress callback adds the elapsed time at 100%, which leaves the span between the two.
        // For example, a stage at 0.8 s and 100% at 2.3 s give 1.5 s.
        auto aplica = [&](const QString& zip, double* soloMezcla) {
            QElapsedTimer r;
            r.start();
            actualiza::AplicaArchivo(db, zip, trabajo, kClave, QDate(2010, 6, 9),
                                     {[&](const QString& s) {
                                          if (s.endsWith("Redes")) *soloMezcla = -segundos(r);
                                      },
                                      [&](int p) {
                                          if (p == 100) *soloMezcla += segundos(r);
                                      }});
            return segundos(r);
        };
        // Starting at infinity lets the first qMin take the first measurement as the best so far.
        const double inf = std::numeric_limits<double>::infinity();
        double referencia = inf, nuevo = inf, cambiado = inf, mezclaNuevo = inf, mezclaCambiado = inf;
        // Each round runs the reference, puts the catalogs back, applies the new archive, and then
        // applies the changed archive on top of what the new one wrote. There is no restore
        // between the two archives, so the second one meets existing keys with different names.
        for (int i = 0; i < rondas; ++i) {
            referencia = qMin(referencia, insercionDirecta(db, filas));
            restaura();
            double m = 0;
            nuevo = qMin(nuevo, aplica(d.filePath("nuevo.zip"), &m));
            mezclaNuevo = qMin(mezclaNuevo, m);
            cambiado = qMin(cambiado, aplica(d.filePath("cambiado.zip"), &m));
            mezclaCambiado = qMin(mezclaCambiado, m);
        }
        std::printf("catalog rows: %d (%d establishments, %d districts)\n", catalogoFilas, establecimientos, distritos);
        std::printf("best of %d rounds each\n", rondas);
        std::printf("reference: bulk insert of the rows      %7.3f s\n", referencia);
        std::printf("new rows:     whole update %7.3f s (stages alone %7.3f s)  ratio %.2f (stages %.2f)\n", nuevo,
                    mezclaNuevo, nuevo / referencia, mezclaNuevo / referencia);
        std::printf("changed rows: whole update %7.3f s (stages alone %7.3f s)  ratio %.2f (stages %.2f)\n", cambiado,
                    mezclaCambiado, cambiado / referencia, mezclaCambiado / referencia);
        std::printf("(whole update: unpacking, import of the six files, check of every value, the six stages in one "
                    "transaction, clean-up)\n");
    } catch (const std::exception& e) {
        // Any exception from setup, generation or an update ends the run here with exit code 1 and
        // no results printed.
        std::fprintf(stderr, "bench_actualiza: %s\n", e.what());
        return 1;
    }
    return 0;
}
