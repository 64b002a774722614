// sentencias.cpp — the registration's statements, kept while their owner lives.
#include "registration/sentencias.h"

#include <QStringList>
#include <algorithm>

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

void Sentencias::porTandas(const QString& plantilla, qsizetype total, int columnas, qsizetype porTanda,
                           const std::function<void(qsizetype, QVariantList&)>& valores,
                           const std::function<void(const Row&)>& fila) {
    QStringList marcas;
    for (int c = 0; c < columnas; ++c) marcas << QStringLiteral("?");
    const QString marcaFila = "(" + marcas.join(QStringLiteral(", ")) + ")";
    for (qsizetype desde = 0; desde < total; desde += porTanda) {
        const qsizetype hasta = std::min(total, desde + porTanda);
        QStringList filas;
        QVariantList v;
        for (qsizetype i = desde; i < hasta; ++i) {
            filas << marcaFila;
            valores(i, v);
        }
        de(plantilla.arg(filas.join(QStringLiteral(", ")))).forEachRow(v, fila);
    }
}

}  // namespace registro
