#include "maintenance/copias.h"

#include "core/arranque.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "maintenance/archivos.h"
#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

// A read-only look at a database file; failures carry the engine's result code.
class Lectura {
public:
    Lectura(const QString& path, const QByteArray& clave) {
        try {
            m_db.openReadOnly(path, clave);
        } catch (const DbError& e) {
            // A wrong key or a file that is not a database shows at the first read.
            if (e.code() == DbError::CantOpen) throw Falla(e.code(), "No se pudo abrir el archivo " + nombreDe(path) + ": " + e.engineText());
            throw Falla(e.code(), "El archivo " + nombreDe(path) +
                                      " no es una base de datos del sistema o su clave no corresponde: " + e.engineText());
        }
    }

    QStringList filas(const QString& sql, const QString& contexto) {
        QStringList out;
        try {
            m_db.forEachRow(sql, {}, [&out](const Row& r) { out << r[0].toString(); });
        } catch (const DbError& e) {
            throw Falla(e.code(), contexto + ": " + e.engineText());
        }
        return out;
    }
    QString texto(const QString& sql, const QString& contexto) {
        const QStringList f = filas(sql, contexto);
        return f.isEmpty() ? QString() : f.first();
    }

private:
    Database m_db;
};

QString citado(const QString& nombre) {
    QString q = nombre;
    q.replace('"', "\"\"");
    return "\"" + q + "\"";
}

void verificaIntegridad(Lectura& bd, const QString& path) {
    const QString r = bd.texto("PRAGMA integrity_check", "No se pudo verificar el archivo " + nombreDe(path));
    if (r.compare("ok", Qt::CaseInsensitive) != 0)
        throw Falla(DbError::Corrupt, "El archivo " + nombreDe(path) + " está dañado: " + r);
}

[[noreturn]] void fallaMotor(const QString& contexto, const DbError& e) {
    throw Falla(e.code(), contexto + ": " + e.message());
}

// Exports the open database into the file nuevo, created empty here and keyed
// with clave. The key travels as a bound value, never in the statement.
void exportaA(Database& origen, const QString& nuevo, const QByteArray& clave) {
    {
        QFile vacio(nuevo);
        if (!vacio.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Falla(DbError::CantOpen, "No se pudo crear el archivo " + nuevo + ": " + vacio.errorString());
    }
    appfolder::restrictToOwner(nuevo);
    const QString contexto = "No se pudo copiar la base de datos en " + nombreDe(nuevo);
    try {
        AttachGuard copia(origen, nuevo, "copia", clave);
        origen.query("SELECT sqlcipher_export('copia')");
        copia.detach();
    } catch (const DbError& e) {
        fallaMotor(contexto, e);
    }
}

// The copy holds the same objects as the source and every table the same
// number of rows.
void verificaContra(Database& origen, const QString& copia, const QByteArray& clave) {
    Lectura bd(copia, clave);
    verificaIntegridad(bd, copia);
    const QString objetos =
        "SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY type, name";
    QStringList enOrigen;
    try {
        for (const Row& r : origen.query(objetos)) enOrigen << r[0].toString();
    } catch (const DbError& e) {
        fallaMotor("No se pudo leer la base de datos", e);
    }
    const QStringList enCopia = bd.filas(objetos, "No se pudo verificar el archivo " + nombreDe(copia));
    if (enOrigen != enCopia)
        throw Falla(0, "La copia " + nombreDe(copia) + " no tiene los mismos objetos que la base de datos");
    for (const QString& objeto : enOrigen) {
        if (!objeto.startsWith("table ")) continue;
        const QString sql = "SELECT count(*) FROM " + citado(objeto.mid(6));
        QString cuenta;
        try {
            cuenta = origen.scalar(sql).toString();
        } catch (const DbError& e) {
            fallaMotor("No se pudo leer la base de datos", e);
        }
        if (bd.texto(sql, "No se pudo verificar el archivo " + nombreDe(copia)) != cuenta)
            throw Falla(0, "La copia " + nombreDe(copia) + " no tiene todas las filas de " + objeto.mid(6));
    }
}

void abre(Database& db, const QString& path, const QByteArray& clave) {
    if (!QFileInfo(path).isFile()) throw Falla(DbError::CantOpen, "No existe el archivo " + nombreDe(path));
    if (TieneDiario(path))
        throw Falla(DbError::Busy, "El archivo " + nombreDe(path) + " tiene una transacción sin terminar");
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
    const QFileInfo fi(destino);
    if (fi.exists() && fi.canonicalFilePath() == QFileInfo(origen.path()).canonicalFilePath())
        throw Falla(0, "No se puede copiar la base de datos sobre sí misma");
    const QString temporal = QDir(fi.absolutePath()).filePath("." + fi.fileName() + ".parcial");
    QFile::remove(temporal);
    try {
        exportaA(origen, temporal, clave);
        verificaContra(origen, temporal, clave);
        ReemplazaArchivo(temporal, destino);
    } catch (...) {
        QFile::remove(temporal);
        throw;
    }
}

void CompactaArchivo(const QString& path, const QByteArray& clave, const QString& rutaCompactada,
                     const QString& apartado) {
    QFile::remove(rutaCompactada);
    try {
        {
            Database origen;
            abre(origen, path, clave);
            exportaA(origen, rutaCompactada, clave);
            verificaContra(origen, rutaCompactada, clave);
        }
        ReemplazaArchivo(rutaCompactada, path, apartado);
    } catch (...) {
        QFile::remove(rutaCompactada);
        throw;
    }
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
    try {
        {
            Database origen;
            abre(origen, path, clave);
            exportaA(origen, reparada, clave);
        }
        VerificaBaseDatos(reparada, clave, {});
        ReemplazaArchivo(reparada, path);
    } catch (...) {
        QFile::remove(reparada);
        throw;
    }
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
    if (std::rename(QFile::encodeName(nuevo).constData(), QFile::encodeName(destino).constData()) != 0)
        throw Falla(0, "No se pudo reemplazar el archivo " + nombreDe(destino) + ": " +
                           QString::fromLocal8Bit(std::strerror(errno)));
}

void Restaura(const QString& elegido) {
    const QString bd = appfolder::file(kArchivoBaseDatos);
    const QString nuevo = bd + ".restaurando";
    QFile::remove(nuevo);
    try {
        const QByteArray clave = InstallationSettings::current().databasePassword;
        QString error;
        if (!Archivos::CopiaArchivo(elegido, nuevo, &error)) throw Falla(0, error);
        VerificaBaseDatos(nuevo, clave, TablasDelSistema());
        gConexion.close();
        if (TieneDiario(bd))
            throw Falla(DbError::Busy, "La base de datos tiene una transacción sin terminar");
        ReemplazaArchivo(nuevo, bd, appfolder::file(kArchivoAnterior));
    } catch (...) {
        QFile::remove(nuevo);
        if (!gConexion.isOpen()) {
            try {
                AbreConexion();
            } catch (const std::exception&) {
                // the failure already on its way says that the restore did not happen
            }
        }
        throw;
    }
}

bool TieneDiario(const QString& path) {
    return QFileInfo::exists(path + "-journal") || QFileInfo::exists(path + "-wal");
}

void TerminaPrograma() {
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
