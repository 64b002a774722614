// crea_bd — builds the delivered database: runs the schema and the delivered
// rows into a new file keyed with the installation's database password.
// Usage: crea_bd schema.sql datos.sql instalacion.ini RUZOZUV.db
#include "platform/database.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

static QString readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(f.readAll());
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // A wrong argument count exits with 2, which keeps it apart from exit code 1 for a build that
    // failed.
    if (argc != 5) {
        std::fprintf(stderr, "usage: crea_bd schema.sql datos.sql instalacion.ini out.db\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[4]);
    // The database is built under out + ".tmp" and renamed only after every step succeeds, so a
    // failed run leaves any earlier output alone.
    const QString tmp = out + ".tmp";
    try {
        const auto settings = InstallationSettings::load(QString::fromLocal8Bit(argv[3]));
        // A temp file left by an earlier failed run is removed, so create starts from a new file.
        QFile::remove(tmp);
        {
            Database db;
            db.create(tmp, settings.databasePassword);
            // The schema and the rows run inside one transaction, with the schema first so the
            // rows' tables already exist.
            db.execScript("BEGIN");
            db.execScript(readAll(QString::fromLocal8Bit(argv[1])));
            db.execScript(readAll(QString::fromLocal8Bit(argv[2])));
            db.execScript("COMMIT");
            db.execScript("VACUUM");
        }
        // QFile::rename does not overwrite an existing file, so the old output is removed first.
        QFile::remove(out);
        if (!QFile::rename(tmp, out)) throw std::runtime_error("cannot write " + out.toStdString());
    } catch (const std::exception& e) {
        QFile::remove(tmp);
        std::fprintf(stderr, "crea_bd: %s\n", e.what());
        return 1;
    }
    return 0;
}
