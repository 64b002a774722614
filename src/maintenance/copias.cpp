#include "maintenance/copias.h"

#include "core/arranque.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "maintenance/archivos.h"
#include "maintenance/copiafiel.h"
#include "maintenance/lectura.h"
#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/safefile.h"
#include "platform/scopeguard.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mantenimiento {

Falla::Falla(int codigo, const QString& descripcion)
    : std::runtime_error(descripcion.toStdString()), m_codigo(codigo) {}

QStringList TablasDelSistema() {
    return {"Registro", "T_Sistema", "T_Usuario", "T_DISAS", "T_Establec"};
}

namespace {

std::function<void()> gTerminador;

QString nombreDe(const QString& path) { return QFileInfo(path).fileName(); }

QString citado(const QString& nombre) {
    QString q = nombre;
    q.replace('"', "\"\"");
    return "\"" + q + "\"";
}

void verificaIntegridad(Lectura& bd, const QString& path) {
    const QString r = bd.texto("PRAGMA integrity_check", "No se pudo verificar el archivo " + nombreDe(path));
    if (r.compare("ok", Qt::CaseInsensitive) != 0)
        throw Falla(DbError::Corrupt, QString::fromUtf8("El archivo ") + nombreDe(path) +
                                        QString::fromUtf8(" está dañado: ") + r);
}

// The engine's code travels with the failure, taken when the failing step
// ran: the DETACH and the rollback that follow cannot clear it.
[[noreturn]] void fallaMotor(const QString& contexto, const DbError& e) {
    throw Falla(e.code(), contexto + ": " + e.message());
}

const char* const kObjetos =
    "SELECT type || ' ' || name, type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
    "ORDER BY type, name";

// Exports the open database into the file nuevo, created empty here and keyed
// with clave, in one transaction; the key travels as a bound value, never in
// the statement. When cuenta, returns the number of rows of each table of
// the source, counted in the same transaction as the export, so that both
// see the same rows.
QMap<QString, qint64> exportaA(Database& origen, const QString& nuevo, const QByteArray& clave, bool cuenta) {
    {
        QFile vacio(nuevo);
        if (!vacio.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Falla(DbError::CantOpen, "No se pudo crear el archivo " + nuevo + ": " + vacio.errorString());
    }
    appfolder::restrictToOwner(nuevo);
    const QString contexto = "No se pudo copiar la base de datos en " + nombreDe(nuevo);
    QMap<QString, qint64> filas;
    try {
        AttachGuard copia(origen, nuevo, "copia", clave);
        {
            // One transaction: one sync of the new file, and the counts see
            // the rows that the export copied.
            Transaction t(origen);
            origen.query("SELECT sqlcipher_export('copia')");
            if (cuenta)
                for (const Row& r : origen.query(kObjetos))
                    if (r[1].toString() == "table")
                        filas.insert(r[2].toString(),
                                     origen.scalar("SELECT count(*) FROM main." + citado(r[2].toString())).toLongLong());
            t.commit();
        }
        copia.detach();
    } catch (const DbError& e) {
        fallaMotor(contexto, e);
    }
    return filas;
}

// The copy, opened again with its key, holds the objects of the source and
// in every table the rows counted there.
void verificaContra(Database& origen, const QMap<QString, qint64>& filas, const QString& copia,
                    const QByteArray& clave) {
    Lectura bd(copia, clave);
    QStringList enOrigen;
    try {
        for (const Row& r : origen.query(kObjetos)) enOrigen << r[0].toString();
    } catch (const DbError& e) {
        fallaMotor("No se pudo leer la base de datos", e);
    }
    const QStringList enCopia = bd.filas(kObjetos, "No se pudo verificar el archivo " + nombreDe(copia));
    if (enOrigen != enCopia)
        throw Falla(0, "La copia " + nombreDe(copia) + " no tiene los mismos objetos que la base de datos");
    for (auto it = filas.begin(); it != filas.end(); ++it) {
        const QString cuenta = bd.texto("SELECT count(*) FROM " + citado(it.key()),
                                        "No se pudo verificar el archivo " + nombreDe(copia));
        if (cuenta != QString::number(it.value()))
            throw Falla(0, "La copia " + nombreDe(copia) + " no tiene todas las filas de " + it.key());
    }
}

void abre(Database& db, const QString& path, const QByteArray& clave) {
    if (!QFileInfo(path).isFile()) throw Falla(DbError::CantOpen, "No existe el archivo " + nombreDe(path));
    if (TieneDiario(path))
        throw Falla(DbError::Busy, QString::fromUtf8("El archivo ") + nombreDe(path) +
                                     QString::fromUtf8(" tiene una transacción sin terminar"));
    try {
        db.open(path, clave);
    } catch (const DbError& e) {
        fallaMotor("No se pudo abrir el archivo " + nombreDe(path), e);
    }
}

}  // namespace

void VerificaBaseDatos(const QString& path, const QByteArray& clave, const QStringList& tablas) {
    if (!QFileInfo(path).isFile()) throw Falla(DbError::CantOpen, "No existe el archivo " + nombreDe(path));
    Lectura bd(path, clave);
    verificaIntegridad(bd, path);
    const QStringList presentes =
        bd.filas("SELECT name FROM sqlite_master WHERE type = 'table'", "No se pudo verificar el archivo " + nombreDe(path));
    QSet<QString> nombres;
    for (const QString& n : presentes) nombres.insert(n.toLower());
    for (const QString& t : tablas)
        if (!nombres.contains(t.toLower()))
            throw Falla(0, "El archivo " + nombreDe(path) + " no es una base de datos del sistema: falta la tabla " + t);
}

void CopiaBaseDatos(Database& origen, const QString& destino, const QByteArray& clave) {
    CompruebaDestino(destino, origen.path());
    // Written beside the destination through the program's one routine for
    // files of the user; the proofs below come on top of its own.
    std::unique_ptr<SafeFile> copia;
    try {
        copia = std::make_unique<SafeFile>(destino);
    } catch (const FileError& e) {
        throw Falla(0, e.message());
    }
    const QString temporal = copia->temporaryPath();
    {
        // A read transaction keeps every writer out while the file is copied
        // and compared, so the copy is the database as it stood at one moment.
        Transaction lectura(origen);
        try {
            origen.scalar("SELECT count(*) FROM sqlite_master");
        } catch (const DbError& e) {
            fallaMotor("No se pudo leer la base de datos", e);
        }
        {
            Descriptor base(::open(QFile::encodeName(origen.path()).constData(), O_RDONLY | O_CLOEXEC));
            if (base.fd < 0)
                throw Falla(DbError::CantOpen, "No se pudo leer la base de datos: " + TextoDeError(errno));
            struct stat st {};
            if (::fstat(base.fd, &st) != 0)
                throw Falla(0, "No se pudo leer la base de datos: " + TextoDeError(errno));
            CopiaComprobada(base.fd, qint64(st.st_size), temporal);
        }
        // The copy opens with the key it is meant to open with.
        Lectura prueba(temporal, clave);
    }
    try {
        copia->commit();
    } catch (const FileError& e) {
        throw Falla(0, e.message());
    }
}

void CompactaArchivo(const QString& path, const QByteArray& clave, const QString& rutaCompactada,
                     const QString& apartado) {
    QFile::remove(rutaCompactada);
    auto borraCompactada = onFailure([&rutaCompactada] { QFile::remove(rutaCompactada); });
    {
        Database origen;
        abre(origen, path, clave);
        const QMap<QString, qint64> filas = exportaA(origen, rutaCompactada, clave, true);
        verificaContra(origen, filas, rutaCompactada, clave);
    }
    ReemplazaArchivo(rutaCompactada, path, apartado);
}

void ReparaArchivo(const QString& path, const QByteArray& clave) {
    if (!QFileInfo(path).isFile()) throw Falla(DbError::CantOpen, "No existe el archivo " + nombreDe(path));
    try {
        Lectura bd(path, clave);
        verificaIntegridad(bd, path);
        return;    // sound: nothing to repair
    } catch (const Falla& f) {
        if (f.codigo() != DbError::Corrupt) throw;
    }
    const QString reparada = path + ".reparada";
    QFile::remove(reparada);
    auto borraReparada = onFailure([&reparada] { QFile::remove(reparada); });
    {
        Database origen;
        abre(origen, path, clave);
        exportaA(origen, reparada, clave, false);
    }
    VerificaBaseDatos(reparada, clave, {});
    ReemplazaArchivo(reparada, path);
}

void ReemplazaArchivo(const QString& nuevo, const QString& destino, const QString& apartado) {
    if (!apartado.isEmpty() && QFileInfo::exists(destino)) {
        QFile::remove(apartado);
        // A second name for the same file keeps it aside without a copy.
        if (::link(QFile::encodeName(destino).constData(), QFile::encodeName(apartado).constData()) != 0) {
            QString error;
            if (!Archivos::CopiaArchivo(destino, apartado, &error))
                throw Falla(0, "No se pudo guardar la base de datos anterior: " + error);
        }
    }
    Renombra(nuevo, destino);
}

bool TieneDiario(const QString& path) {
    // The engine replays a journal only when its first byte is not zero; one
    // whose header was zeroed (a transaction that ended) is left alone.
    QFile diario(path + "-journal");
    if (diario.open(QIODevice::ReadOnly)) {
        const QByteArray primero = diario.read(1);
        if (!primero.isEmpty() && primero[0] != '\0') return true;
    }
    return QFileInfo(path + "-wal").size() > 0;
}

void TerminaTrasMantenimiento() {
    if (gTerminador) gTerminador();
    else ::TerminaPrograma();    // the program's own end: the main window goes too
}

void fijaTerminador(std::function<void()> terminador) { gTerminador = std::move(terminador); }

void CompactaHermana(const QString& carpetaAjustes, const std::function<void(const QString&)>& aviso) {
    const QString origen = appfolder::file(kArchivoHermana);
    const QString compactada = appfolder::file(kArchivoHermanaCompactada);
    const QString seguridad = QDir(carpetaAjustes).filePath("~bdatos.db");
    const bool hay = QFileInfo(origen).isFile();
    const QByteArray clave = InstallationSettings::current().siblingPassword;

    QFile::remove(seguridad);          // a leftover of an interrupted run
    aviso(QString::fromUtf8("Copia de seguridad en progreso"));
    if (hay) {
        QDir().mkpath(carpetaAjustes);
        QString error;
        if (!Archivos::CopiaArchivo(origen, seguridad, &error)) throw Falla(0, error);
    }
    QFile::remove(compactada);
    aviso(QString::fromUtf8("Compactando base de datos"));
    if (hay) CompactaArchivo(origen, clave, compactada);   // checked, then swapped in
    aviso(QString::fromUtf8("Restaurando base de datos"));
    if (hay) QFile::remove(seguridad);
}

}  // namespace mantenimiento
