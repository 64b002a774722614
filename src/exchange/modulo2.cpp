/*
 * Implements the helpers the exchange screens share: AvisosPantalla answers the exchange layer's
 * status and retry calls on a screen, and the free functions judge a picked name, build a Pedido
 * from the screen's fields, import one dBase table and show outcomes in a status line.
 */
#include "exchange/modulo2.h"

#include "core/globales.h"
#include "platform/seams.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>

void AvisosPantalla::estado(const QString& texto) {
    // A null label leaves status texts unshown without failing.
    if (!m_estado) return;
    m_estado->setText(texto);
    m_estado->repaint();
}

bool AvisosPantalla::reintenta(const QString& error) { return pregunta(error, QMessageBox::NoIcon); }

bool AvisosPantalla::pregunta(const QString& texto, QMessageBox::Icon icono) {
    // The hourglass is released while the modal question is open and taken again after it,
    // whatever the answer.
    m_reloj.suelta();
    const bool si = seams::message(m_pantalla, texto, QMessageBox::Yes | QMessageBox::No, icono) == QMessageBox::Yes;
    m_reloj.toma();
    return si;
}

void MuestraResultado(QLabel* estado, const QString& texto) {
    // A line longer than the label ends in "…": the whole text is the tooltip
    // and the message box.
    const QString linea = texto.section('\n', 0, 0).trimmed();
    // For "A\nB" the label shows "A", cut with "…" if wider than the label, and the tooltip holds
    // both lines.
    estado->setText(estado->fontMetrics().elidedText(linea, Qt::ElideRight, estado->width()));
    estado->setToolTip(texto);
    estado->repaint();
}

bool MuestraFallaDeToma(QWidget* pantalla, QLabel* estado, const archivozip::Toma& t) {
    using archivozip::Fin;
    switch (t.fin) {
    case Fin::ClaveInvalida:
        seams::message(pantalla, "Password Invalido del archivo ha desempaquetar", QMessageBox::Ok,
                       QMessageBox::Critical, "Aviso");
        // ClaveInvalida and Rechazado show a box only and leave the status line as it was; the two
        // cases below also write it.
        return true;
    case Fin::Rechazado:
        seams::message(pantalla, t.texto, QMessageBox::Ok, QMessageBox::Critical, "Aviso de Error");
        return true;
    case Fin::Incompleto:
        MuestraResultado(estado, t.texto);
        seams::message(pantalla, t.texto, QMessageBox::Ok, QMessageBox::Critical, "Aviso de Error");
        return true;
    case Fin::CarpetaInvalida:
        MuestraResultado(estado, t.texto);
        seams::sistema(pantalla, t.texto, QMessageBox::Critical);
        return true;
    default:
        return false;
    }
}

bool ImportaTablaDbf(const TablaDbf& tabla, QLabel* etiqueta, const QString& carpeta) {
    // The questions get a null screen; the label alone is the status line.
    AvisosPantalla avisos(nullptr, etiqueta);
    return archivozip::ImportaConReintento(gConexion, tabla, carpeta, avisos);
}

bool MuestraNombreArchivo(const QString& nombre, QLabel* estado, QLineEdit* raiz) {
    estado->clear();
    QString antesDelPunto;
    const bool valido = archivozip::NombreValido(nombre, &antesDelPunto);
    estado->setText(valido ? QString::fromUtf8("Formato Válido") : QString::fromUtf8("NO es Formato Válido"));
    // raiz is set whatever the verdict, to what NombreValido wrote as the part before the first
    // dot.
    raiz->setText(antesDelPunto);
    return valido;
}

archivozip::Pedido PedidoDePantalla(const QString& archivo, const QString& trabajo, const QByteArray& clave,
                                    const QLineEdit* carpeta, const QLineEdit* raiz) {
    // The trimmed name root is joined to the folder text: folder C:\Recepcion and root paquete
    // give C:\Recepcion\paquete in native separators.
    return {archivo, trabajo, clave,
            QDir::toNativeSeparators(QDir(carpeta->text()).filePath(raiz->text().trimmed()))};
}
