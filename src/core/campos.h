// campos.h — the habits of the text boxes that several subsystems share:
// the key rule of boxes that take names and the focus colouring.
#pragma once
#include <QChar>
#include <QString>

class QLineEdit;

// FiltraTeclaLetra: name boxes take the character codes 65 to 122, the
// blank, Backspace, "ñ" and "Ñ"; anything else (accented letters included)
// is refused.
bool FiltraTeclaLetra(QChar c);
// Enter in a name box moves on only when the box holds more than blanks.
bool FiltraTeclaLetraAvanza(const QString& texto);

// ResaltaCampo: a box getting the focus is painted RGB(127,255,212) (a
// read-only box keeps its locked colour) and, unless told otherwise, its
// whole text is selected.
void ResaltaCampo(QLineEdit* box, bool seleccionaTexto = true);
// A box losing the focus gets the window background back (the locked colour
// while read-only or disabled).
void ApagaCampo(QLineEdit* box);
