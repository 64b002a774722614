// sentencias.cpp — the registration's statements, kept while their owner lives.
#include "registration/sentencias.h"

namespace registro {

Statement& Sentencias::de(const QString& sql) {
    if (m_db.handle() != m_conexion) {
        // Statements of a connection that is gone are finalized before any of the new one.
        m_preparadas.clear();
        m_conexion = m_db.handle();
    }
    auto it = m_preparadas.find(sql);
    if (it == m_preparadas.end()) it = m_preparadas.emplace(sql, std::make_unique<Statement>(m_db, sql)).first;
    return *it->second;
}

}  // namespace registro
