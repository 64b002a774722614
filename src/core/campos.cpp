/*
 * Key filtering for name boxes and focus colouring for any box: ResaltaCampo paints on focus gain,
 * ApagaCampo restores on loss.
 */
#include "core/campos.h"

#include "platform/widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

bool FiltraTeclaLetra(QChar c) {
    const ushort u = c.unicode();
    // The range 65 to 122 also admits the six signs between "Z" and "a", such as "[" and "_".
    return (u >= 65 && u <= 122) || u == 32 || u == 8 || u == 241 || u == 209;
}

bool FiltraTeclaLetraAvanza(const QString& texto) { return !texto.trimmed().isEmpty(); }

void ResaltaCampo(QLineEdit* box, bool seleccionaTexto) {
    if (!box->isReadOnly()) ui::pinta(box, ui::focusColor());
    if (seleccionaTexto) box->selectAll();
}

void ApagaCampo(QLineEdit* box) {
    if (box->isReadOnly() || !box->isEnabled()) ui::pinta(box, ui::colorBgr(ui::kBloqueado));
    else ui::pinta(box, QApplication::palette().color(QPalette::Base));
}
