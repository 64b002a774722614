#include "exchange/envio_pasos.h"

#include "exchange/paquete.h"
#include "exchange/tabladbf.h"
#include "platform/dbf.h"
#include "platform/safefile.h"
#include "platform/scopeguard.h"
#include "platform/workfolder.h"
#include "platform/zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

namespace envio {

namespace {

QString condicion(const Rango& r) {
    return QStringLiteral(" WHERE DFechaVac >= ? AND DFechaVac <= ?") + (r.soloPendientes ? " AND CCtrlEnvio = '0'" : "");
}

QVariantList fechas(const Rango& r) {
    return {r.desde.toString("yyyy-MM-dd"), r.hasta.toString("yyyy-MM-dd")};
}

// The list of formularios (ListaFormularios) over rows `r` of Registro and
// the establishments `e`: its columns, then its grouping and order.
constexpr const char* kColumnasLista =
    "SELECT r.NroFormula, count(r.NCod_Reg) AS registro, COALESCE(e.CNom_EST, CAST(r.CCod_Est AS TEXT)) AS CNom_EST, "
    "r.DFechaVac, r.CCod_Est ";
constexpr const char* kGrupoLista =
    "GROUP BY r.CCod_Est, r.NroFormula, r.DFechaVac ORDER BY r.CCod_Est, r.NroFormula, r.DFechaVac";

// The package's columns of REGIS and the values it carries for them, read
// from the row of Registro named by %1 ("r." or ""): a row never modified
// carries no modification date or time.
struct ColumnaEnviada {
    const char* nombre;
    const char* valor;
};

constexpr ColumnaEnviada kEnviadas[] = {
    {"CCod_Est", "%1CCod_Est"},
    {"NroFormula", "%1NroFormula"},
    {"DFechaVac", "%1DFechaVac"},
    {"NCod_Reg", "%1NCod_Reg"},
    {"CNroDNI", "%1CNroDNI"},
    {"CNroDNIOrd", "%1CNroDNIOrd"},
    {"CCod_INS", "%1CCod_INS"},
    {"CCod_Ubi", "%1CCod_Ubi"},
    {"NroDosis", "%1NroDosis"},
    {"CCod_GpoE", "trim(%1CCod_GpoE)"},
    {"Edad", "%1Edad"},
    {"TipoEdad", "%1TipoEdad"},
    {"Sexo", "%1Sexo"},
    {"MesGes", "%1MesGes"},
    {"CCod_GRi", "%1CCod_GRi"},
    {"CCod_CoMor", "%1CCod_CoMor"},
    {"CVacuDNI", "trim(%1CVacuDNI)"},
    {"CSuperDNI", "trim(%1CSuperDNI)"},
    {"FecReg", "%1FecReg"},
    {"HoraReg", "%1HoraReg"},
    {"CUsuCreaDNI", "%1CUsuCreaDNI"},
    {"CUsuModDNI", "%1CUsuModDNI"},
    {"FecMod", "CASE WHEN COALESCE(%1HoraMod, '') <> '' THEN %1FecMod END"},
    {"HoraMod", "CASE WHEN COALESCE(%1HoraMod, '') <> '' THEN %1HoraMod END"},
    {"CTipo_Punto", "%1CTipo_Punto"},
    {"CCod_DisaPunto", "%1CCod_DisaPunto"},
    {"CCod_REDPunto", "%1CCod_REDPunto"},
    {"CCod_MREDPunto", "%1CCod_MREDPunto"},
    {"CCod_EstPunto", "%1CCod_EstPunto"},
};

QString nombresEnviados() {
    QStringList n;
    for (const auto& c : kEnviadas) n << QLatin1String(c.nombre);
    return n.join(", ");
}

QString valoresEnviados(const QString& fila) {
    QStringList v;
    for (const auto& c : kEnviadas) v << QString::fromLatin1(c.valor).arg(fila);
    return v.join(", ");
}

// True in SQL when the row of Registro `r` still carries, value by value,
// exactly what the staged copy `m` holds: without the columns' own letter
// case folding, since a text corrected only in its case is a change too.
QString igualQueLoPreparado() {
    QStringList p;
    for (const auto& c : kEnviadas)
        p << QString::fromLatin1(c.valor).arg("r.") + " IS m." + QLatin1String(c.nombre) + " COLLATE BINARY";
    return p.join(" AND ");
}

// The staged copy of the last staging: each row of Registro it took, by
// rowid, with the values the package carries for it.
QString ddlEnvioMarca() {
    return "CREATE TEMP TABLE IF NOT EXISTS EnvioMarca (rid INTEGER PRIMARY KEY, " + nombresEnviados() + ")";
}

// Whether two paths name the same folder: through links, "." and "..",
// trailing slashes, or a second mount of it.
bool MismaCarpeta(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && ca == cb) return true;
    std::error_code error;
    return std::filesystem::equivalent(QFile::encodeName(a).toStdString(), QFile::encodeName(b).toStdString(), error) &&
           !error;
}

// The screen's side of a send, told the run's folder as the user knows it.
class AvisosMostrados : public Avisos {
public:
    AvisosMostrados(Avisos& a, const RunFolder& corrida) : m_a(a), m_corrida(corrida) {}
    void progreso(int porcentaje) override { m_a.progreso(porcentaje); }
    bool reintenta(const QString& error) override { return m_a.reintenta(m_corrida.shown(error)); }
    bool reemplaza() override { return m_a.reemplaza(); }

private:
    Avisos& m_a;
    const RunFolder& m_corrida;
};

// Runs a step of the send; a failure asks, with its description, whether to
// try again. False when the user gives up.
bool Reintenta(Avisos& avisos, const std::function<void()>& paso) {
    for (;;) {
        try {
            paso();
            return true;
        } catch (const std::exception& e) {
            if (!avisos.reintenta(QString::fromUtf8(e.what()))) return false;
        }
    }
}

}  // namespace

CacheDelEnvio::CacheDelEnvio(Database& db) : m_db(db), m_antes(db.scalar("PRAGMA cache_size").toLongLong()) {
    m_db.exec("PRAGMA cache_size = -65536");     // 64 MB
}

CacheDelEnvio::~CacheDelEnvio() {
    // a failure to give it back leaves it larger until the connection closes
    try {
        m_db.exec("PRAGMA cache_size = " + QString::number(m_antes));
    } catch (...) {
    }
}

ResultSet ListaFormularios(Database& db, const Rango& rango) {
    return db.query(QString::fromLatin1(kColumnasLista) +
                        "FROM (SELECT CCod_Est, NroFormula, DFechaVac, NCod_Reg FROM Registro" + condicion(rango) + ") r "
                        "LEFT JOIN T_Establec e ON e.CCod_Est = r.CCod_Est " + kGrupoLista,
                    fechas(rango));
}

int EnvioR(Database& db, const Rango& rango) {
    const CacheDelEnvio cache(db);
    Transaction t(db);
    // The staged rows live in a temporary table of the connection, with
    // RegisEn's own definition, that stands for RegisEn until the connection
    // closes: a send writes nothing of its copy into the database file, and
    // a send cut short leaves nothing there. The file's RegisEn stays empty.
    db.exec("DELETE FROM main.RegisEn");
    if (!db.scalar("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name = 'RegisEn'").toInt()) {
        QString ddl = db.scalar("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = 'RegisEn'").toString();
        ddl.replace(QRegularExpression("^\\s*CREATE\\s+TABLE\\s+", QRegularExpression::CaseInsensitiveOption),
                    "CREATE TEMP TABLE ");
        db.exec(ddl);
    }
    db.exec("DELETE FROM temp.RegisEn");
    // The rows staged are remembered by rowid with every value the package
    // carries, so that the marking takes only formularios that are still
    // exactly what left: one saved or modified after this point stays pending.
    db.exec(ddlEnvioMarca());
    db.exec("DELETE FROM temp.EnvioMarca");
    db.exec("INSERT INTO temp.EnvioMarca (rid, " + nombresEnviados() + ") SELECT rowid, " + valoresEnviados("") +
                " FROM Registro" + condicion(rango),
            fechas(rango));
    const int n = db.exec("INSERT INTO temp.RegisEn (" + nombresEnviados() + ") SELECT " + valoresEnviados("") +
                              " FROM Registro" + condicion(rango),
                          fechas(rango));
    t.commit();
    return n;
}

QMap<QString, int> enviar(Database& db, const QString& staging) {
    const CacheDelEnvio cache(db);
    QMap<QString, int> filas;
    for (const QString& nombre : paquete::OrdenEscritura()) {
        const TablaDbf& t = paquete::Tabla(nombre);
        filas[t.archivo] = intercambio::ExportaTabla(db, t, staging);
    }
    db.exec("DELETE FROM RegisEn");
    return filas;
}

void VaciaRegisEn(Database& db) { db.exec("DELETE FROM RegisEn"); }

void EmpaquetaEnvio(const QString& staging, const QString& archivoZip, const QByteArray& clave,
                    const std::function<void(double)>& avance) {
    QStringList archivos;
    for (const QString& n : paquete::Archivos()) archivos << QDir(staging).filePath(n);
    ZipArchive::create(archivoZip, archivos, clave, avance);
}

void CopiaVerificada(const QString& archivoZip, const QString& destino, const QByteArray& clave,
                     const QMap<QString, int>& filas) {
    const QFileInfo info(destino);
    const QString carpeta = QDir::toNativeSeparators(info.absolutePath());
    // The program's one routine for files of the user: never over its own
    // files, a folder or a pipe; synced and renamed only once checked here.
    std::unique_ptr<SafeFile> abierta;
    try {
        abierta = std::make_unique<SafeFile>(destino);
    } catch (const FileError& e) {
        throw FallaEnvio(QStringLiteral("No se pudo grabar el archivo en la carpeta %1: %2").arg(carpeta, e.reason()));
    }
    SafeFile& copia = *abierta;
    const QString parcial = copia.temporaryPath();
    try {
        copia.fillFrom(archivoZip);     // owner-only from its first byte
    } catch (const FileError& e) {
        throw FallaEnvio(QStringLiteral("No se pudo copiar el archivo a la carpeta %1: %2").arg(carpeta, e.reason()));
    }
    try {
        const auto entradas = ZipArchive::verify(parcial, clave);
        const QStringList esperados = paquete::Archivos();
        bool bien = entradas.size() == esperados.size();
        for (int i = 0; bien && i < entradas.size(); ++i)
            bien = entradas[i].name == esperados[i] &&
                   dbf::recordCountFromHeader(entradas[i].head) == filas.value(esperados[i], -1);
        if (!bien) throw FallaEnvio(QStringLiteral("El archivo copiado a la carpeta %1 no contiene lo que se empaquetó.").arg(carpeta));
        copia.commit();
    } catch (const ZipError& e) {
        throw FallaEnvio(QStringLiteral("El archivo copiado a la carpeta %1 no se puede abrir: %2").arg(carpeta, e.message()));
    } catch (const FileError& e) {
        throw FallaEnvio(QStringLiteral("No se pudo grabar el archivo en la carpeta %1: %2").arg(carpeta, e.reason()));
    }
}

Marcado::Marcado(Database& db) : m_cache(db), m_transaccion(db) {
    db.exec(ddlEnvioMarca());
    // The level above replaces a formulario whole with the rows a package
    // brings for it, so a formulario is marked whole or not at all: it stays
    // pending when one of its staged rows is gone or differs in any value
    // the package carries, or when a pending row of it was not staged.
    // `preparado` tells the formularios that the package carries from those
    // saved anew meanwhile, which never were part of this send.
    db.exec("CREATE TEMP TABLE IF NOT EXISTS EnvioCambiado (CCod_Est, NroFormula, DFechaVac, preparado, "
            "PRIMARY KEY (CCod_Est, NroFormula, DFechaVac))");
    db.exec("DELETE FROM temp.EnvioCambiado");
    const QString igual = igualQueLoPreparado();
    db.exec("INSERT OR IGNORE INTO temp.EnvioCambiado SELECT m.CCod_Est, m.NroFormula, m.DFechaVac, 1 "
            "FROM temp.EnvioMarca m LEFT JOIN Registro r ON r.rowid = m.rid "
            "WHERE r.rowid IS NULL OR NOT (" + igual + ")");
    // Every row of a staged formulario lies within the staged days; a pending
    // one there that is not staged under its own key came after the staging.
    // Its formulario was in the package when a staged row carries its key now.
    const auto dias = db.queryOne("SELECT min(DFechaVac), max(DFechaVac) FROM temp.EnvioMarca");
    db.exec("INSERT OR IGNORE INTO temp.EnvioCambiado SELECT r.CCod_Est, r.NroFormula, r.DFechaVac, "
            "EXISTS (SELECT 1 FROM Registro s JOIN temp.EnvioMarca p ON p.rid = s.rowid WHERE s.CCod_Est = r.CCod_Est "
            "AND s.DFechaVac = r.DFechaVac AND s.NroFormula = r.NroFormula) FROM Registro r "
            "WHERE r.CCtrlEnvio = '0' AND r.DFechaVac >= ? AND r.DFechaVac <= ? AND NOT EXISTS (SELECT 1 FROM "
            "temp.EnvioMarca m WHERE m.rid = r.rowid AND m.CCod_Est IS r.CCod_Est AND m.NroFormula IS r.NroFormula "
            "AND m.DFechaVac IS r.DFechaVac)",
            {(*dias)[0], (*dias)[1]});
    m_filas = db.exec(
        "UPDATE Registro SET CCtrlEnvio = '1' WHERE rowid IN (SELECT m.rid FROM temp.EnvioMarca m "
        "WHERE NOT EXISTS (SELECT 1 FROM temp.EnvioCambiado c WHERE c.CCod_Est IS m.CCod_Est "
        "AND c.NroFormula IS m.NroFormula AND c.DFechaVac IS m.DFechaVac))");
    // What the package carried and stays pending, as the list shows it. A
    // formulario deleted meanwhile has no row left, and is not among them.
    // The few formularios held back drive the join (CROSS JOIN keeps them
    // outermost): the planner knows nothing of the temporary table, and
    // would otherwise walk every pending row of Registro.
    m_retenidos = db.query(QString::fromLatin1(kColumnasLista) +
                           "FROM temp.EnvioCambiado c CROSS JOIN Registro r ON r.CCod_Est = c.CCod_Est "
                           "AND r.DFechaVac = c.DFechaVac AND r.NroFormula = c.NroFormula "
                           "LEFT JOIN T_Establec e ON e.CCod_Est = r.CCod_Est "
                           "WHERE c.preparado AND r.CCtrlEnvio = '0' " + kGrupoLista);
    db.exec("DELETE FROM temp.EnvioMarca");
    db.exec("DELETE FROM temp.EnvioCambiado");
}

int Marcado::confirma() {
    m_transaccion.commit();
    return m_filas;
}

int MarcaEnviados(Database& db) { return Marcado(db).confirma(); }

EmpaqueEnParalelo::EmpaqueEnParalelo(const QString& staging, const QString& archivoZip, const QByteArray& clave)
    : m_avance(std::make_shared<std::atomic<double>>(0.0)) {
    m_hilo = std::async(std::launch::async, [staging, archivoZip, clave, avance = m_avance] {
        EmpaquetaEnvio(staging, archivoZip, clave, [avance](double p) { avance->store(p); });
    });
}

EmpaqueEnParalelo::~EmpaqueEnParalelo() {
    if (m_hilo.valid()) m_hilo.wait();
}

void EmpaqueEnParalelo::espera(const std::function<void(double)>& avance) {
    while (m_hilo.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (avance) avance(m_avance->load());
    m_hilo.get();
    if (avance) avance(1.0);
}

Enviado Envia(Database& db, const Pedido& p, Avisos& avisos) {
    // The folders first, before anything is touched: the staging folder and,
    // when the user chose none, the folder Envio must be real folders of the
    // user, never a link, a file or another user's folder.
    std::optional<WorkFolder> trabajo;
    try {
        trabajo.emplace(p.staging);
        if (p.destinoPropio) {
            const WorkFolder propio(p.destino);
        }
    } catch (const WorkFolderError& e) {
        return {e.kind() == WorkFolderError::Kind::Failed ? Fin::Fallido : Fin::CarpetaInvalida, e.message(), {}, {}};
    }
    if (MismaCarpeta(p.destino, p.staging))
        return {Fin::DestinoInvalido,
                QStringLiteral("No se puede grabar el archivo en la carpeta %1: es la carpeta de trabajo del envío. "
                               "Elija otra carpeta.")
                    .arg(QDir::toNativeSeparators(p.destino)),
                {},
                {}};
    // The send stages in a folder of its own inside the staging folder and
    // removes only that folder: whatever the user or an older version left
    // in the staging folder stays, and is never packed.
    std::optional<RunFolder> corrida;
    std::optional<CacheDelEnvio> cache;
    try {
        corrida.emplace(*trabajo, QString::fromLatin1(paquete::kCorridaEnvio));
        cache.emplace(db);
    } catch (const std::exception& e) {
        return {Fin::Fallido, QString::fromUtf8(e.what()), {}, {}};
    }
    const QString staging = corrida->path();
    const QString zipStaging = QDir(staging).filePath(p.nombre + ".zip");
    const QString destino = QDir(p.destino).filePath(p.nombre + ".zip");
    // Scratch data goes whatever the outcome (the run's folder right after
    // RegisEn); what cannot go now goes at the next start.
    auto limpia = onExit([&] {
        try {
            VaciaRegisEn(db);
        } catch (const DbError&) {
        }
    });
    AvisosMostrados mostrados(avisos, *corrida);

    int staged = 0;
    try {
        staged = EnvioR(db, p.rango);
    } catch (const std::exception& e) {
        return {Fin::Fallido, QString::fromUtf8(e.what()), {}};
    }
    if (staged == 0) return {Fin::SinRegistros, {}, {}};
    avisos.progreso(20);

    QMap<QString, int> filas;
    if (!Reintenta(mostrados, [&] { filas = enviar(db, staging); })) return {Fin::Abandonado, {}, {}};
    avisos.progreso(40);
    const auto avance = [&avisos](double f) { avisos.progreso(40 + int(f * 40)); };
    // The archive is packed in a thread of its own while the connection marks
    // the staged rows, in a transaction that stays open until the copy at the
    // destination has passed its check: the rows count as sent only then.
    // Whatever asks the user something first drops the marking (nothing
    // marked), so that a second copy of the program on the same folder is
    // never kept from saving while a question waits; the rows are then marked
    // after the copy, on their own. Declared after the clean-up, the marking
    // is always dropped before it.
    std::optional<Marcado> marca;
    std::exception_ptr fallaEmpaque;
    {
        std::optional<EmpaqueEnParalelo> empaque;
        try {
            empaque.emplace(staging, zipStaging, p.clave);
        } catch (...) {
            // no thread to pack in: the archive is packed below, on this one
        }
        try {
            marca.emplace(db);
        } catch (const std::exception&) {
            // marked after the copy instead, where a failure is shown
        }
        try {
            if (empaque) empaque->espera(avance);
            else EmpaquetaEnvio(staging, zipStaging, p.clave, avance);
        } catch (...) {
            fallaEmpaque = std::current_exception();
        }
    }
    if (fallaEmpaque) {
        marca.reset();
        bool primera = true;
        if (!Reintenta(mostrados, [&] {
                if (std::exchange(primera, false)) std::rethrow_exception(fallaEmpaque);
                EmpaquetaEnvio(staging, zipStaging, p.clave, avance);
            }))
            return {Fin::Abandonado, {}, {}};
    }

    if (QFileInfo::exists(destino)) {
        marca.reset();
        if (!avisos.reemplaza()) return {Fin::NoReemplazado, {}, {}};
    }

    // Done only when the copy at the destination opens with the password and
    // holds every row; only then are the rows marked, all at once.
    ResultSet retenidos;
    try {
        CopiaVerificada(zipStaging, destino, p.clave, filas);
        avisos.progreso(90);
        if (!marca) marca.emplace(db);
        marca->confirma();
        retenidos = marca->retenidos();
    } catch (const FallaEnvio& e) {
        return {Fin::NoConcluido, corrida->shown(e.texto()), {}};
    } catch (const std::exception& e) {
        return {Fin::Fallido, corrida->shown(QString::fromUtf8(e.what())), {}};
    }
    avisos.progreso(100);
    return {Fin::Hecho, {}, destino, retenidos};
}

}  // namespace envio
