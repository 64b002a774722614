// controles.h — the named controls of the screens built in code: object
// name, caption (the text of a label or button, the title of a frame) and
// place, as the forms had them.
#pragma once
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QRect>
#include <QString>
#include <type_traits>

class QProgressBar;
class QPushButton;
class QWidget;

// A place given in twips, as the forms measured it, in pixels.
inline QRect EnTwips(int x, int y, int w, int h) { return QRect(x / 15, y / 15, w / 15, h / 15); }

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

// A push button that leaves Enter to the fields: it never becomes the
// dialog's default button.
QPushButton* Boton(QWidget* parent, const char* nombre, const QString& texto, const QRect& lugar);

// The progress of a long piece of work: the message "LblMensaje" in red,
// centred, and the bar "ProBar" from 0 to 100 below it.
QLabel* MensajeDeAvance(QWidget* parent, const QString& texto, const QRect& lugar);
QProgressBar* BarraDeAvance(QWidget* parent, const QRect& lugar);
