/*
 * Builds the shared controls that need more than the name, caption and place that Control sets: a
 * push button kept from becoming the dialog's default, the red, centred progress message and its
 * 0–100 progress bar.
 */
#include "core/controles.h"

#include <QPalette>
#include <QProgressBar>
#include <QPushButton>

QPushButton* Boton(QWidget* parent, const char* nombre, const QString& texto, const QRect& lugar) {
    auto* b = Control<QPushButton>(parent, nombre, texto, lugar);
    b->setAutoDefault(false);
    return b;
}

QLabel* MensajeDeAvance(QWidget* parent, const QString& texto, const QRect& lugar) {
    auto* l = Control<QLabel>(parent, "LblMensaje", texto, lugar);
    l->setAlignment(Qt::AlignCenter);
    QPalette rojo = l->palette();
    rojo.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(rojo);
    return l;
}

QProgressBar* BarraDeAvance(QWidget* parent, const QRect& lugar) {
    auto* b = Control<QProgressBar>(parent, "ProBar", QString(), lugar);
    b->setRange(0, 100);
    return b;
}
