#include "exchange/modulo2.h"

#include "core/globales.h"
#include "platform/seams.h"

#include <QLabel>

void AvisosPantalla::estado(const QString& texto) {
    if (!m_estado) return;
    m_estado->setText(texto);
    m_estado->repaint();
}

bool AvisosPantalla::reintenta(const QString& error) {
    m_reloj.suelta();
    const bool si = seams::message(m_pantalla, error, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon) ==
                    QMessageBox::Yes;
    m_reloj.toma();
    return si;
}

void MuestraResultado(QLabel* estado, const QString& texto) {
    // A line longer than the label ends in "…": the whole text is the tooltip
    // and the message box.
    const QString linea = texto.section('\n', 0, 0).trimmed();
    estado->setText(estado->fontMetrics().elidedText(linea, Qt::ElideRight, estado->width()));
    estado->setToolTip(texto);
    estado->repaint();
}

bool ImportaTablaDbf(const TablaDbf& tabla, QLabel* etiqueta, const QString& carpeta) {
    AvisosPantalla avisos(nullptr, etiqueta);
    return archivozip::ImportaConReintento(gConexion, tabla, carpeta, avisos);
}
