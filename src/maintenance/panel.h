// panel.h — the green progress panel with its centred bold italic text that
// the maintenance screens show while they work.
#pragma once
#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

struct PanelProgreso {
    QFrame* Mensaje = nullptr;
    QLabel* Label14 = nullptr;
};

// Built hidden, as the screens open.
PanelProgreso creaPanel(QWidget* parent, const QRect& lugar, const QString& texto);
// Shows a text in the panel and lets the screen repaint.
void muestraTexto(const PanelProgreso& panel, const QString& texto);
