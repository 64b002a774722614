#include "platform/widgets.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QScreen>

namespace ui {

QColor colorBgr(quint32 bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QColor focusColor() { return QColor(127, 255, 212); }

int virtualKey(const QKeyEvent* e) {
    const int k = e->key();
    const bool keypad = e->modifiers().testFlag(Qt::KeypadModifier);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return (keypad ? 96 : 48) + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 65 + (k - Qt::Key_A);
    switch (k) {
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_F2: return 113;
    default: return 0;
    }
}

void pinta(QWidget* w, const QColor& background) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Window, background);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void pintaEstado(QLineEdit* box) {
    if (box->isReadOnly() || !box->isEnabled()) pinta(box, colorBgr(kBloqueado));
    else if (box->hasFocus()) pinta(box, focusColor());
    else pinta(box, QApplication::palette().color(QPalette::Base));
}

void siguienteCampo(QWidget* from) {
    QWidget* w = from->nextInFocusChain();
    while (w && w != from) {
        if (w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && w->window() == from->window()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
        w = w->nextInFocusChain();
    }
}

namespace {

bool accepted(Filtro f, const QString& text) {
    if (text.isEmpty()) return true;
    const QChar c = text.at(0);
    switch (f) {
    case Filtro::Ninguno: return true;
    case Filtro::Digitos: return c.isDigit() && c.unicode() < 128;
    case Filtro::Letras: return c.isLetter() || c == ' ';
    case Filtro::Alfanumerico: return c.isLetterOrNumber() || c == ' ';
    }
    return true;
}

class CampoFilter : public QObject {
public:
    CampoFilter(QLineEdit* box, Campo campo) : QObject(box), m_box(box), m_campo(std::move(campo)) {}

    bool eventFilter(QObject* obj, QEvent* ev) override {
        switch (ev->type()) {
        case QEvent::FocusIn:
            if (!m_box->isReadOnly()) pinta(m_box, m_campo.colorFoco.isValid() ? m_campo.colorFoco : focusColor());
            QMetaObject::invokeMethod(m_box, [b = QPointer<QLineEdit>(m_box)] { if (b && b->hasFocus()) b->selectAll(); },
                                      Qt::QueuedConnection);
            break;
        case QEvent::FocusOut:
        case QEvent::ReadOnlyChange:
        case QEvent::EnabledChange:
            if (ev->type() != QEvent::FocusOut && m_box->hasFocus() && !m_box->isReadOnly()) break;
            if (m_box->isReadOnly() || !m_box->isEnabled()) pinta(m_box, colorBgr(kBloqueado));
            else if (ev->type() == QEvent::FocusOut && m_campo.colorSalida.isValid()) pinta(m_box, m_campo.colorSalida);
            else pinta(m_box, QApplication::palette().color(QPalette::Base));
            break;
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(ev);
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                if (m_campo.mayusculasAlEnter) m_box->setText(m_box->text().toUpper());
                if (m_campo.alEnter && m_campo.alEnter()) return true;
                if (!m_campo.alEnter) siguienteCampo(m_box);
                return true;
            }
            // Keys of input methods and synthetic events may carry no text:
            // they type nothing and are the box's own.
            const QString t = ke->text();
            const bool control = t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127;
            if (control) break;
            // Every character of the key's text is filtered, not only its first.
            bool pasa = true;
            for (const QChar c : t)
                pasa = pasa && (m_campo.aceptaTecla ? m_campo.aceptaTecla(c) : accepted(m_campo.filtro, QString(c)));
            if (!pasa) {
                QApplication::beep();
                return true;
            }
            break;
        }
        default: break;
        }
        return QObject::eventFilter(obj, ev);
    }

private:
    QLineEdit* m_box;
    Campo m_campo;
};

// Swallows every way of pasting into a box: the paste keys with a beep,
// the middle button (which pastes the selection on its release).
class SinPegado : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override {
        switch (ev->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            if (static_cast<QKeyEvent*>(ev)->matches(QKeySequence::Paste)) {
                if (ev->type() == QEvent::KeyPress) QApplication::beep();
                ev->accept();
                return true;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(ev)->button() == Qt::MiddleButton) return true;
            break;
        default: break;
        }
        return QObject::eventFilter(obj, ev);
    }
};

}  // namespace

void bloqueaPegado(QLineEdit* box) {
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAcceptDrops(false);
    box->installEventFilter(new SinPegado(box));
}

void instalaCampo(QLineEdit* box, const Campo& campo) {
    if (campo.filtro != Filtro::Ninguno || campo.aceptaTecla) bloqueaPegado(box);
    box->installEventFilter(new CampoFilter(box, campo));
    pintaEstado(box);
}

void centra(QWidget* w) {
    QScreen* s = w->screen() ? w->screen() : QApplication::primaryScreen();
    if (!s) return;
    const QRect area = s->geometry();
    w->move(area.x() + (area.width() - w->frameGeometry().width()) / 2,
            area.y() + (area.height() - w->frameGeometry().height()) / 2);
}

void preparaPantalla(QDialog* screen, const QString& caption, int widthTwips, int heightTwips) {
    screen->setWindowTitle(caption);
    screen->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    screen->setFixedSize(twips(widthTwips), twips(heightTwips));
    pinta(screen, colorBgr(kFondoPantalla));
    centra(screen);
}

}  // namespace ui
