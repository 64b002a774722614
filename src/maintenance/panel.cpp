/*
 * Builds the progress panel that the maintenance screens share: a raised frame holding one
 * centred, bold, italic, word-wrapped label, returned hidden. A helper changes its text and
 * processes pending events, so the change paints while the caller keeps working.
 */
#include "maintenance/panel.h"

#include "core/controles.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

PanelProgreso creaPanel(QWidget* parent, const QRect& lugar, const QString& texto) {
    PanelProgreso p;
    p.Mensaje = Control<QFrame>(parent, "Mensaje", {}, lugar);
    p.Mensaje->setFrameShape(QFrame::Panel);
    p.Mensaje->setFrameShadow(QFrame::Raised);
    ui::pinta(p.Mensaje, ui::colorBgr(0x0080FF80));
    p.Label14 = new QLabel(texto, p.Mensaje);
    p.Label14->setObjectName("Label14");
    p.Label14->setAlignment(Qt::AlignCenter);
    QFont f = p.Label14->font();
    f.setBold(true);
    f.setItalic(true);
    p.Label14->setFont(f);
    // A long text breaks into two lines instead of losing its ends.
    p.Label14->setWordWrap(true);
    auto* caja = new QVBoxLayout(p.Mensaje);
    caja->setContentsMargins(3, 2, 3, 2);
    caja->addWidget(p.Label14);
    p.Mensaje->hide();
    return p;
}

void muestraTexto(const PanelProgreso& panel, const QString& texto) {
    panel.Label14->setText(texto);
    // Without processing events here, the new text would not paint until the caller's long work
    // returned.
    QCoreApplication::processEvents();
}
