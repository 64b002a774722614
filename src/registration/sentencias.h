// sentencias.h — the statements of the registration's checks and of its
// write, prepared the first time they run and kept by their owner (the entry
// screen while it is open), so that a save only binds its values to
// statements the engine has already compiled.
#pragma once
#include "platform/database.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <unordered_map>

struct sqlite3;

namespace registro {

class Sentencias {
public:
    explicit Sentencias(Database& db) : m_db(db) {}
    Sentencias(const Sentencias&) = delete;
    Sentencias& operator=(const Sentencias&) = delete;

    Database& db() const { return m_db; }
    // The statement of that text, prepared on its first use on the current
    // connection and the same one afterwards. Every run binds all its values
    // anew, so nothing of an earlier run is left in it. A reader must finish
    // with a text's rows before it runs the same text again. When the
    // connection was closed and opened again, every kept statement is dropped
    // and prepared anew on the new one.
    Statement& de(const QString& sql);

    // Runs `plantilla` over the items 0 to total - 1, `porTanda` at a time:
    // its "%1" becomes one row "(?, ...)" of `columnas` values per item, which
    // `valores` appends for item i, and every row of the result goes to `fila`.
    // One statement per batch size, kept like any other.
    void porTandas(const QString& plantilla, qsizetype total, int columnas, qsizetype porTanda,
                   const std::function<void(qsizetype i, QVariantList& valores)>& valores,
                   const std::function<void(const Row&)>& fila);

private:
    Database& m_db;
    sqlite3* m_conexion = nullptr;   // the connection the kept statements belong to
    std::unordered_map<QString, std::unique_ptr<Statement>> m_preparadas;
};

}  // namespace registro
