// campos_catalogos.h — the look and field behaviour shared by the user,
// supervisor and vaccinator screens: their boxes take the tooltip colour
// with the focus and the 3-D highlight (or white) when they lose it.
#pragma once
#include "platform/widgets.h"

#include <QColor>
#include <QString>
#include <functional>

class QFont;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace catalogos {

QColor colorFoco();          // the system's tooltip background
QColor colorRealce();        // the system's 3-D highlight
QColor colorBlanco();
QColor colorGris();          // read-only boxes &H00E0E0E0&
QColor colorVentana();       // the system's window background

QGroupBox* marco(QWidget* parent, const char* name, int x, int y, int w, int h);
QLabel* etiqueta(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                 const QFont& font);
QLineEdit* caja(QWidget* parent, const char* name, int x, int y, int w, int h, int largo, const QFont& font);
QPushButton* boton(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h,
                   const QFont& font, const QString& tooltip = QString());

// The screens' type faces, each followed by installed faces of nearly the
// same widths, so that captions sized for them are not cut where they are
// missing. Sizes in points, fractions included.
QFont fuenteGothic(qreal puntos, bool negrita);    // "Century Gothic"
QFont fuenteBerlin(qreal puntos);                  // "Berlin Sans FB"
QFont fuenteArial(qreal puntos);

// A password box shows each character as "*".
void cajaClave(QLineEdit* box);
// The window without a control box: no close button in its title bar.
void sinCajaDeControl(QWidget* screen);

// A name box: FiltraTeclaLetra for keys; Enter upper-cases the text and moves
// on to `siguiente` unless the box holds only blanks. With `mayusculas` every
// letter is typed as a capital.
void instalaNombre(QLineEdit* box, QWidget* siguiente, const QColor& salida, bool mayusculas = false);
// A document box: digits only; Enter runs `alEnter` (the document rule).
void instalaDocumento(QLineEdit* box, std::function<void()> alEnter, const QColor& salida);
// A box that takes any key; Enter runs `alEnter`.
void instalaLibre(QLineEdit* box, std::function<void()> alEnter, const QColor& salida, bool mayusculas = false);

}  // namespace catalogos
