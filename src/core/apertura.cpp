#include "core/apertura.h"

#include "platform/database.h"
#include "platform/scopeguard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

static void cargaEsquemaDelSistema() { Q_INIT_RESOURCE(esquema_sistema); }

namespace {

// The program's tables: a file without any of them is not this system's database.
const char* const kTablas[] = {
    "Registro",   "RegisEn",    "RegisEli",     "T_Sistema",      "T_Usuario",      "Integrante",
    "T_Vacunador", "T_DISAS",   "T_Red",        "T_MicroRed",     "T_Establec",     "T_Departamento",
    "T_Provincia", "T_Ubigeo",  "T_TipoEst",    "T_Institucion",  "Institucion",    "T_GrpoEdad",
    "T_GrpoRi",   "T_CoMorbilidad", "T_Jornada", "T_Filas"};

struct Lugar {
    QString archivo;    // the file's name
    QString carpeta;    // the data folder, as the user sees it
};

QString Restaure(const Lugar& l) {
    return QStringLiteral("Restaure una copia de seguridad: copie el archivo .bak de su último Backup en la "
                          "carpeta de datos\n%1\ncon el nombre %2, y vuelva a iniciar el sistema.")
        .arg(l.carpeta, l.archivo);
}

[[noreturn]] void Falla(const QString& problema, const QString& queHacer) {
    throw std::runtime_error((problema + QStringLiteral("\n\n") + queHacer).toStdString());
}

QString LaBase(const Lugar& l) { return QStringLiteral("La base de datos del sistema (%1)").arg(l.archivo); }

// A file that SQLite reads without a key: never one of this system's.
bool SinCifrar(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

[[noreturn]] void FallaDelMotor(const DbError& e, const QString& ruta, const Lugar& l) {
    switch (e.code()) {
    case DbError::NotADatabase:
        if (SinCifrar(ruta))
            Falla(LaBase(l) + QStringLiteral(" no es una base de datos de este sistema."), Restaure(l));
        Falla(QStringLiteral("La clave de la instalación no abre la base de datos del sistema (%1): la clave "
                             "del archivo instalacion.ini no es la de esta base de datos, o el archivo no es una "
                             "base de datos de este sistema.")
                  .arg(l.archivo),
              QStringLiteral("Reponga el archivo instalacion.ini de la campaña en la carpeta de datos, o ") +
                  Restaure(l).replace(0, 1, QStringLiteral("r")));
    case DbError::Corrupt:
        Falla(LaBase(l) + QStringLiteral(" está dañada."), Restaure(l));
    case DbError::Busy:
    case DbError::Locked:
        Falla(LaBase(l) + QStringLiteral(" está bloqueada por otro programa (puede ser otra ventana del "
                                         "sistema ya abierta)."),
              QStringLiteral("Cierre el otro programa y vuelva a iniciar el sistema."));
    case DbError::ReadOnly:
        Falla(LaBase(l) + QStringLiteral(" es de solo lectura: el sistema no podría grabar en ella."),
              QStringLiteral("Dé a su usuario permiso de escritura sobre el archivo y la carpeta de datos\n%1")
                  .arg(l.carpeta));
    default:
        Falla(QStringLiteral("No se pudo abrir la base de datos del sistema (%1): error %2 del motor de base "
                             "de datos.")
                  .arg(l.archivo)
                  .arg(e.code()),
              QStringLiteral("Revise que su usuario pueda leer y escribir en la carpeta de datos\n%1\no ")
                      .arg(l.carpeta) +
                  Restaure(l).replace(0, 1, QStringLiteral("r")));
    }
}

}  // namespace

void QuitaTablasDeRecepcion(Database& db) {
    // None of these names is a table of the system: the receive imports the
    // package's files under them, as temporary tables of its connection.
    Statement tabla(db, QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' AND name = ? "
                                       "COLLATE NOCASE"));
    for (const char* t : {"INTEGRAN", "VACUNA", "REGIS", "ELIMINA", "USUARIO", "SISTEMA"}) {
        const ResultSet r = tabla.query({QString::fromLatin1(t)});
        if (!r.isEmpty()) db.exec("DROP TABLE main.\"" + r.rows.first().text("name") + '"');
    }
}

namespace {

QString esquemaDelSistema() {
    cargaEsquemaDelSistema();
    QFile archivo(QStringLiteral(":/sistema/schema.sql"));
    if (!archivo.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(archivo.readAll());
}

}  // namespace

QStringList IndicesDelEsquema() {
    const QString esquema = esquemaDelSistema();
    static const QRegularExpression indice(QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+[^;]*;"),
                                           QRegularExpression::MultilineOption |
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList sentencias;
    for (auto it = indice.globalMatch(esquema); it.hasNext();) sentencias << it.next().captured(0);
    return sentencias;
}

namespace {
// The engine's steps to build an index, per row of its table, roughly: a
// few to read the row and sort its key, two more per column of the key. The
// bar moves by them (an index is shown built only once it is); the steps are
// counted every kPasosPorAviso.
constexpr double kPasosPorFila = 12, kPasosPorColumna = 2;
constexpr int kPasosPorAviso = 4000;
constexpr int kMsEntreAvisos = 40;
}  // namespace

void AseguraIndices(Database& db, const AvancePreparacion& avance) {
    // A database made by an earlier version (or restored from its backup)
    // lacks the indexes added since; they hold no data, so they are built
    // here once and the file is then the same as a new installation's.
    static const QRegularExpression partes(QStringLiteral("INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)\\s*\\(([^)]*)\\)"),
                                           QRegularExpression::CaseInsensitiveOption);
    Statement existe(db, QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'index' AND name = ?"));
    struct Falta {
        QString sentencia;
        double pasos;       // the engine's steps it is expected to take
    };
    QList<Falta> faltan;
    double total = 0;
    for (const QString& sentencia : IndicesDelEsquema()) {
        const auto m = partes.match(sentencia);
        if (!m.hasMatch() || !existe.query({m.captured(1)}).isEmpty()) continue;
        // the rows of its table, as the table's last row number tells them
        // at once (the table's name comes from the system's schema)
        const double filas = db.scalar("SELECT max(rowid) FROM main." + m.captured(2)).toDouble();
        const double pasos = 1 + filas * (kPasosPorFila + kPasosPorColumna * (m.captured(3).count(',') + 1));
        faltan << Falta{sentencia, pasos};
        total += pasos;
    }
    if (faltan.isEmpty()) return;
    if (!avance) {
        for (const Falta& f : faltan) db.exec(f.sentencia);
        return;
    }
    avance(0);
    double hecho = 0;
    QElapsedTimer reloj;
    reloj.start();
    auto sinAviso = onExit([&] { db.setProgressHandler(0, {}); });
    for (const Falta& f : faltan) {
        double pasos = 0;
        db.setProgressHandler(kPasosPorAviso, [&] {
            pasos += kPasosPorAviso;
            if (reloj.elapsed() >= kMsEntreAvisos) {
                reloj.restart();
                avance((hecho + qMin(pasos, f.pasos * 0.97)) / total);
            }
            return false;
        });
        db.exec(f.sentencia);
        hecho += f.pasos;
        avance(hecho / total);
    }
}

void AseguraVistas(Database& db) {
    const QString esquema = esquemaDelSistema();
    // Stored as written, from CREATE to the end of the statement.
    Statement guardada(db, QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'view' AND name = ?"));
    for (const char* nombre : {"TEstablec", "CRegistro", "cninos", "Cumplimiento"}) {
        const QRegularExpression vista(QStringLiteral("^CREATE\\s+VIEW\\s+%1\\s+AS\\b[^;]*").arg(QLatin1String(nombre)),
                                       QRegularExpression::MultilineOption);
        const QString definicion = vista.match(esquema).captured(0);
        if (definicion.isEmpty()) continue;
        const ResultSet r = guardada.query({QString::fromLatin1(nombre)});
        if (!r.isEmpty() && r.rows.first().text("sql") == definicion) continue;
        Transaction t(db);
        db.exec(QStringLiteral("DROP VIEW IF EXISTS main.%1").arg(nombre));
        db.exec(definicion);
        t.commit();
    }
}

void AbreBaseInstalacion(Database& db, const QString& ruta, const QByteArray& clave,
                         const AvancePreparacion& avance) {
    const QFileInfo info(ruta);
    const Lugar l{info.fileName(), QDir::toNativeSeparators(info.absolutePath())};

    // What the file system tells, before the engine touches anything.
    if (!info.exists())
        Falla(QStringLiteral("No se encontró la base de datos del sistema (%1) en la carpeta de datos.")
                  .arg(l.archivo),
              Restaure(l));
    if (!info.isFile()) Falla(LaBase(l) + QStringLiteral(" no es un archivo."), Restaure(l));
    if (info.size() == 0)
        Falla(LaBase(l) + QStringLiteral(" está vacía: no tiene las tablas del sistema."), Restaure(l));
    if (!info.isReadable())
        Falla(QStringLiteral("Su usuario no tiene permiso para leer la base de datos del sistema (%1).").arg(l.archivo),
              QStringLiteral("Dé a su usuario permiso de lectura y escritura sobre el archivo."));
    if (!QFileInfo(info.absolutePath()).isWritable())
        Falla(QStringLiteral("La carpeta de datos\n%1\nes de solo lectura: el sistema no podría grabar en la base "
                             "de datos.")
                  .arg(l.carpeta),
              QStringLiteral("Dé a su usuario permiso de escritura sobre la carpeta y vuelva a iniciar el sistema."));
    if (!info.isWritable())
        Falla(LaBase(l) + QStringLiteral(" es de solo lectura: el sistema no podría grabar en ella."),
              QStringLiteral("Dé a su usuario permiso de escritura sobre el archivo y vuelva a iniciar el sistema."));

    try {
        db.open(ruta, clave);
        if (db.isReadOnly()) {
            db.close();
            Falla(LaBase(l) + QStringLiteral(" es de solo lectura: el sistema no podría grabar en ella."),
                  QStringLiteral("Dé a su usuario permiso de escritura sobre el archivo y vuelva a iniciar el "
                                 "sistema."));
        }
        Statement tabla(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? "
                                           "COLLATE NOCASE"));
        for (const char* t : kTablas) {
            if (tabla.query({QString::fromLatin1(t)}).isEmpty()) {
                db.close();
                Falla(LaBase(l) + QStringLiteral(" no tiene las tablas del sistema (falta %1).")
                                      .arg(QString::fromLatin1(t)),
                      Restaure(l));
            }
        }
        // The first page of every table is read: a damaged file is told
        // here rather than at the first screen that reads it.
        for (const char* t : kTablas) db.query(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(QString::fromLatin1(t)));
        QuitaTablasDeRecepcion(db);
        AseguraIndices(db, avance);
        AseguraVistas(db);
    } catch (const DbError& e) {
        db.close();
        FallaDelMotor(e, ruta, l);
    }
}
