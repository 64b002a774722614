// controlesproduccion.h — the widgets of the two production screens built
// alike: named controls with their captions, picture buttons that leave
// Enter to the fields, captions in the highlight colour, the document box.
#pragma once
#include <QString>
#include <functional>
#include <type_traits>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QRect>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QWidget;

namespace produccion {

template <class T>
T* Control(QWidget* parent, const char* nombre, const QString& texto, const QRect& lugar) {
    T* w = new T(parent);
    w->setObjectName(QString::fromLatin1(nombre));
    if constexpr (std::is_base_of_v<QAbstractButton, T> || std::is_same_v<T, QLabel>)
        w->setText(texto);
    else if constexpr (std::is_same_v<T, QGroupBox>)
        w->setTitle(texto);
    w->setGeometry(lugar);
    return w;
}

QPushButton* Boton(QWidget* parent, const char* nombre, const QString& texto, const QRect& lugar);
QDateEdit* Fecha(QWidget* parent, const char* nombre, const QRect& lugar);
// Frame, option and label captions drawn in the system highlight colour.
void Resalta(QWidget* w);
// The heading label: 11.25-point bold, centred.
void Encabezado(QLabel* l);
// A document box: at most 8 digits, bold, centred; Enter runs alEnter.
void CajaDocumento(QLineEdit* caja, std::function<bool()> alEnter);
// A box that shows what a look-up found: bold and locked.
void CajaBloqueada(QLineEdit* caja, bool centrada = false);

struct Seleccion;
// Runs the selection's report file into the preview from an empty parameter
// set, with the report button disabled until the run returns, whatever its
// end. A failure reaches the caller.
void CorreReporte(QWidget* pantalla, QPushButton* boton, const Seleccion& s);

}  // namespace produccion
