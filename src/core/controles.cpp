#include "core/controles.h"

#include <QPushButton>

QPushButton* Boton(QWidget* parent, const char* nombre, const QString& texto, const QRect& lugar) {
    auto* b = Control<QPushButton>(parent, nombre, texto, lugar);
    b->setAutoDefault(false);
    return b;
}
