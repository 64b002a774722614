// apoyo.h — what the maintenance tests share: database files of their own,
// a marker row, and a limit on the size of the files the process writes, so
// that a copy really fails half-way.
#pragma once
#include "core/globales.h"
#include "platform/database.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <csignal>
#include <sys/resource.h>

// While alive, writing a file beyond `bytes` fails (EFBIG) instead of
// killing the process.
class LimiteEscritura {
public:
    explicit LimiteEscritura(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_antes);
        rlimit l = m_antes;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~LimiteEscritura() { setrlimit(RLIMIT_FSIZE, &m_antes); }
private:
    rlimit m_antes{};
};

inline QByteArray huella(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

inline qint64 tamano(const QString& path) { return QFileInfo(path).size(); }

// A database of `filas` rows with a long text each, of which the odd ones
// are then deleted when `borraMitad`.
inline void creaBase(const QString& path, const QByteArray& clave, int filas, bool borraMitad) {
    Database db;
    db.create(path, clave);
    db.execScript("CREATE TABLE Personas (Id INTEGER PRIMARY KEY, Nombre TEXT, Nota TEXT)");
    db.execScript("CREATE VIEW Pares AS SELECT Id FROM Personas WHERE Id % 2 = 0");
    Transaction t(db);
    auto ins = db.prepare("INSERT INTO Personas (Id, Nombre, Nota) VALUES (?, ?, ?)");
    for (int i = 1; i <= filas; ++i)
        ins.run({i, QString("PERSONA %1").arg(i), QString(400, QChar('a' + i % 26))});
    t.commit();
    if (borraMitad) db.exec("DELETE FROM Personas WHERE Id % 2 = 1");
}

// The rows of Personas as one text, to compare a file before and after.
inline QString contenido(const QString& path, const QByteArray& clave) {
    Database db;
    db.open(path, clave);
    QString s;
    for (const Row& r : db.query("SELECT Id, Nombre, Nota FROM Personas ORDER BY Id"))
        s += r.text("Id") + "|" + r.text("Nombre") + "|" + r.text("Nota") + "\n";
    return s;
}

// A row that tells one state of the system's database from another.
inline void ponMarca(const QString& usuario) {
    gConexion.exec("INSERT INTO T_Usuario (CUsuario, CNom_Usu, Activo) VALUES (?, 'MARCA', 1)", {usuario});
}
inline bool hayMarca(const QString& usuario) {
    return gConexion.scalar("SELECT count(*) FROM T_Usuario WHERE CUsuario = ?", {usuario}).toInt() == 1;
}
