#include "maintenance/restauracion.h"

#include "core/arranque.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "maintenance/copiafiel.h"
#include "maintenance/copias.h"
#include "maintenance/lectura.h"
#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

static void cargaRecursosDeMantenimiento() { Q_INIT_RESOURCE(esquema); }

namespace mantenimiento {
namespace {

const char* const kObjetosDelArchivo =
    "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_stat%' ESCAPE '\\'";

QString clave(const QString& tipo, const QString& nombre) { return tipo + " " + nombre; }
QString valor(const QString& tabla, const QString& sql) { return tabla.toLower() + "\n" + SentenciaNormalizada(sql); }

QString enEspanol(const QString& claveObjeto) {
    const int espacio = claveObjeto.indexOf(' ');
    const QString tipo = claveObjeto.left(espacio), nombre = claveObjeto.mid(espacio + 1);
    static const QMap<QString, QString> tipos = {{"table", "tabla"},
                                                 {"index", QString::fromUtf8("índice")},
                                                 {"view", "vista"},
                                                 {"trigger", "disparador"}};
    return tipos.value(tipo, tipo) + " " + nombre;
}

// Tables first, then views, triggers and indexes, each kind by name.
QString lista(QStringList claves) {
    static const QStringList orden = {"table", "view", "trigger", "index"};
    auto rango = [](const QString& c) {
        const int i = int(orden.indexOf(c.left(c.indexOf(' '))));
        return i < 0 ? int(orden.size()) : i;
    };
    std::stable_sort(claves.begin(), claves.end(),
                     [&](const QString& a, const QString& b) { return rango(a) < rango(b); });
    QStringList nombres;
    for (int i = 0; i < claves.size() && i < 5; ++i) nombres << enEspanol(claves[i]);
    if (claves.size() > 5) nombres << QString::fromUtf8("y %1 más").arg(claves.size() - 5);
    return nombres.join(", ");
}

// Pages written with a key look like noise: nearly every byte value shows in
// the first of them. Plain text, zeros or another format do not.
bool pareceCifrado(const QByteArray& primeraPagina) {
    QSet<char> vistos;
    for (char c : primeraPagina) vistos.insert(c);
    return primeraPagina.size() >= 1024 && vistos.size() >= 200;
}

// The chosen file, as one open descriptor: a regular file of a size that
// fits in the data folder's disk. Throws Falla with the reason.
qint64 compruebaArchivo(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw Falla(0, QString::fromUtf8("No se pudo leer la copia elegida: ") + TextoDeError(errno));
    if (!S_ISREG(st.st_mode))
        throw Falla(0, QString::fromUtf8("La copia elegida no es un archivo: es una carpeta, un dispositivo o "
                                         "una tubería"));
    // Without O_NONBLOCK from here on: it was there only so that opening a
    // pipe could not hang the screen.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const qint64 bytes = qint64(st.st_size);
    if (bytes < 1024 || bytes % 512 != 0)
        throw Falla(0, QString::fromUtf8("El archivo elegido no es una base de datos del sistema: su tamaño no es "
                                         "el de una base de datos"));
    struct statvfs disco {};
    if (::statvfs(QFile::encodeName(appfolder::path()).constData(), &disco) == 0) {
        const qint64 libre = qint64(disco.f_bavail) * qint64(disco.f_frsize);
        const qint64 margen = 16 << 20;
        if (bytes > libre - margen)
            throw Falla(13,
                        QString::fromUtf8("La copia elegida es demasiado grande: ocupa %1 MB y en el disco de los "
                                          "datos quedan %2 MB libres")
                            .arg(bytes >> 20)
                            .arg(qMax<qint64>(0, libre >> 20)));
    }
    return bytes;
}

// The first page, read through the same descriptor, opens with the key.
void compruebaPrimeraPagina(int fd, const QString& elegido, const QByteArray& claveBd) {
    QByteArray primera(1024, '\0');
    if (::pread(fd, primera.data(), size_t(primera.size()), 0) != primera.size())
        throw Falla(0, QString::fromUtf8("No se pudo leer la copia elegida: ") + TextoDeError(errno));
    if (primera.startsWith(QByteArray("SQLite format 3", 16)))
        throw Falla(DbError::NotADatabase, QString::fromUtf8("La copia elegida no está cifrada: no es una copia de la base de "
                                                     "datos del sistema"));
    // The engine reads the very file open here through its descriptor, not
    // whatever the name leads to now; under that name it finds no journal
    // to replay into the chosen file either.
    const QString mismo = QStringLiteral("/proc/self/fd/%1").arg(fd);
    try {
        Lectura bd(QFileInfo::exists(mismo) ? mismo : elegido, claveBd);
    } catch (const Falla& f) {
        if (pareceCifrado(primera))
            throw Falla(f.codigo(), QString::fromUtf8("La copia elegida no se abre con la clave de la base de datos de "
                                                      "esta instalación: es de otra instalación o no es una copia "
                                                      "de esta base de datos"));
        throw Falla(f.codigo(), QString::fromUtf8("El archivo elegido no es una base de datos del sistema"));
    }
}

// The private copy, checked whole: sound, the program's objects and no
// other, and the administrator's account, without which nobody could log in.
void compruebaCopia(const QString& copia, const QByteArray& claveBd) {
    Lectura bd(copia, claveBd);
    const QString integridad = bd.texto("PRAGMA integrity_check", QString::fromUtf8("No se pudo leer la copia elegida"));
    if (integridad.compare("ok", Qt::CaseInsensitive) != 0)
        throw Falla(DbError::Corrupt, QString::fromUtf8("La copia elegida está dañada"));
    QMap<QString, QString> objetos;
    for (const QStringList& f : bd.tabla(kObjetosDelArchivo, QString::fromUtf8("No se pudo leer la copia elegida")))
        objetos.insert(clave(f[0], f[1]), valor(f[2], f[3]));
    const QString diferencias = DiferenciasDeEsquema(objetos);
    if (!diferencias.isEmpty())
        throw Falla(0, QString::fromUtf8("La copia elegida no es una base de datos de este sistema: ") + diferencias);
    const QString cuentas = bd.texto("SELECT count(*) FROM T_Usuario WHERE CUsuario = 'ADMIN' COLLATE NOCASE",
                                     QString::fromUtf8("No se pudo leer la copia elegida"));
    if (cuentas.toInt() == 0)
        throw Falla(0, QString::fromUtf8("La copia elegida no tiene la cuenta del administrador: con ella nadie "
                                         "podría ingresar al sistema"));
}

}  // namespace

QString SentenciaNormalizada(const QString& sql) {
    QString out;
    out.reserve(sql.size());
    QChar cierre;          // the quote that ends the literal or name being read
    bool blanco = false;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!cierre.isNull()) {
            out += c;
            if (c == cierre) cierre = QChar();
            continue;
        }
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n') ++i;
            blanco = true;
            continue;
        }
        if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const int fin = sql.indexOf("*/", i + 2);
            i = fin < 0 ? int(sql.size()) : fin + 1;
            blanco = true;
            continue;
        }
        if (c.isSpace()) {
            blanco = true;
            continue;
        }
        if (blanco && !out.isEmpty()) out += ' ';
        blanco = false;
        out += c;
        if (c == '\'' || c == '"' || c == '`') cierre = c;
        else if (c == '[') cierre = ']';
    }
    return out;
}

const QMap<QString, QString>& EsquemaDelSistema() {
    static const QMap<QString, QString> esquema = [] {
        cargaRecursosDeMantenimiento();
        QFile archivo(":/mantenimiento/schema.sql");
        if (!archivo.open(QIODevice::ReadOnly)) throw Falla(0, "No se pudo leer el esquema del sistema");
        Database memoria;
        memoria.create(":memory:", {});
        memoria.execScript(QString::fromUtf8(archivo.readAll()));
        QMap<QString, QString> objetos;
        for (const Row& r : memoria.query(kObjetosDelArchivo))
            objetos.insert(clave(r.text("type"), r.text("name")), valor(r.text("tbl_name"), r.text("sql")));
        return objetos;
    }();
    return esquema;
}

QString DiferenciasDeEsquema(const QMap<QString, QString>& archivo) {
    const QMap<QString, QString>& propio = EsquemaDelSistema();
    QStringList ajenos, faltan, alterados;
    for (auto it = archivo.begin(); it != archivo.end(); ++it) {
        if (!propio.contains(it.key())) ajenos << it.key();
        else if (propio.value(it.key()) != it.value()) alterados << it.key();
    }
    // An index added to the system later is made when the program opens the copy.
    const QStringList agregados = IndicesAgregados();
    for (auto it = propio.begin(); it != propio.end(); ++it)
        if (!archivo.contains(it.key()) && !(it.key().startsWith("index ") && agregados.contains(it.key().mid(6))))
            faltan << it.key();
    QStringList partes;
    if (!ajenos.isEmpty()) partes << "tiene objetos ajenos al sistema (" + lista(ajenos) + ")";
    if (!faltan.isEmpty()) partes << "le faltan objetos del sistema (" + lista(faltan) + ")";
    if (!alterados.isEmpty()) partes << "tiene objetos alterados (" + lista(alterados) + ")";
    return partes.join("; ");
}

void Restaura(const QString& elegido) {
    if (!EsAdministrador())
        throw Falla(3, QString::fromUtf8("Solo el Usuario Administrador, puede restaurar la base de datos"));
    const QString bd = appfolder::file(kArchivoBaseDatos);
    const QString nuevo = bd + ".restaurando";
    const QByteArray claveBd = InstallationSettings::current().databasePassword;

    // The chosen file is looked at through this one descriptor: what is
    // checked is what is copied.
    Descriptor archivo(::open(QFile::encodeName(elegido).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (archivo.fd < 0)
        throw Falla(DbError::CantOpen, QString::fromUtf8("No se pudo leer la copia elegida: ") + TextoDeError(errno));
    const qint64 bytes = compruebaArchivo(archivo.fd);
    if (TieneDiario(elegido))
        throw Falla(DbError::Busy, QString::fromUtf8("La copia elegida tiene una transacción sin terminar: junto a ella "
                                                   "quedó su diario (") +
                                     QFileInfo(elegido).fileName() +
                                     QString::fromUtf8("-journal) y sin él la copia no está completa"));
    compruebaPrimeraPagina(archivo.fd, elegido, claveBd);
    try {
        CopiaComprobada(archivo.fd, bytes, nuevo);
        compruebaCopia(nuevo, claveBd);

        // No other program may be writing the database while it is
        // replaced; a journal left by one that died is replayed by the
        // engine here, before the file it belongs to goes.
        if (gConexion.isOpen()) {
            try {
                Transaction nadieEscribe(gConexion);
                nadieEscribe.rollback();
            } catch (const DbError&) {
                throw Falla(DbError::Busy, QString::fromUtf8("La base de datos está en uso por otro programa: ciérrelo "
                                                           "e intente de nuevo"));
            }
        }
        gConexion.close();
        if (TieneDiario(bd))
            throw Falla(DbError::Busy, QString::fromUtf8("La base de datos está en uso por otro programa: ciérrelo e "
                                                       "intente de nuevo"));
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

}  // namespace mantenimiento
