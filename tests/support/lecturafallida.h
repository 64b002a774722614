// lecturafallida.h — a statement that fails at a chosen row, as a damaged
// disk or a temporary block that does not verify makes a read fail half-way:
// the SQL function falla_lectura(value) raises an error when its value is
// the one set, and is true for every other.
#pragma once
#include "platform/database.h"

#include <QByteArray>
#include <sqlite3.h>

namespace lecturafallida {

inline constexpr const char* kTexto = "lectura interrumpida de prueba";

// The value whose row fails; empty: none does.
inline QByteArray& valor() {
    static QByteArray v;
    return v;
}

inline void funcion(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* texto = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (texto && !valor().isEmpty() && valor() == texto) {
        sqlite3_result_error(ctx, kTexto, -1);
        return;
    }
    sqlite3_result_int(ctx, 1);
}

// Registers falla_lectura(value) on the connection, failing no row yet.
inline void registra(Database& db) {
    valor().clear();
    sqlite3_create_function(db.handle(), "falla_lectura", 1, SQLITE_UTF8, nullptr, funcion, nullptr, nullptr);
}

}  // namespace lecturafallida
