/*
 * Provides the program's shared widget behaviour. A proxy style always draws a visible focus
 * frame, and an application-wide filter lets Enter press a focused button. Helpers colour, filter
 * and advance line edits, fix and centre screens, shrink label text to fit, and elide long paths.
 * instalaEstiloYTeclas must run after the QApplication exists. The per-widget helpers install
 * event filters parented to the widget they watch, so each filter is destroyed with its box or
 * window. Line edits move between three colour states: blocked, focused and normal.
 */
#include "platform/widgets.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>

#include <algorithm>

namespace ui {

// Bytes are read from low to high as red, green, blue, and the top byte is ignored. For example,
// 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QColor colorBgr(quint32 bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QColor focusColor() { return QColor(127, 255, 212); }

namespace {

// The desktop's style shows where the focus is only after a move by the
// keyboard (Tab); a screen that moves the focus itself, as Enter does from
// field to field and onto a button, would leave it unseen. This style
// always shows it, and frames the focused control.
class EstiloPrograma : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
        QProxyStyle::drawPrimitive(pe, opt, p, w);
        // Only a focused, enabled line edit gets the frame. Its offset is one pixel, against a
        // push button's two.
        if (pe == PE_FrameLineEdit && conFoco(opt)) marco(opt, p, 1);
    }

    void drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
        const auto* boton = qstyleoption_cast<const QStyleOptionButton*>(opt);
        // qstyleoption_cast gives null for options that are not button options, so other controls
        // go straight to the base drawing.
        if (boton && conFoco(opt) && (ce == CE_PushButton || ce == CE_CheckBox || ce == CE_RadioButton)) {
            QStyleOptionButton o(*boton);
            // The flag makes the base style draw its own focus mark even when focus arrived by
            // mouse or by code.
            o.state |= State_KeyboardFocusChange;
            QProxyStyle::drawControl(ce, &o, p, w);
            // Check boxes and radio buttons get only the style's focus mark, without the extra
            // rectangle.
            if (ce == CE_PushButton) marco(&o, p, 2);
            return;
        }
        QProxyStyle::drawControl(ce, opt, p, w);
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w) const override {
        if (conFoco(opt)) {
            if (const auto* lista = qstyleoption_cast<const QStyleOptionComboBox*>(opt); lista && cc == CC_ComboBox) {
                // The option is copied because opt is const; the copy carries the added flag into
                // the base drawing.
                QStyleOptionComboBox o(*lista);
                o.state |= State_KeyboardFocusChange;
                QProxyStyle::drawComplexControl(cc, &o, p, w);
                marco(&o, p, 1);
                return;
            }
            if (const auto* fecha = qstyleoption_cast<const QStyleOptionSpinBox*>(opt); fecha && cc == CC_SpinBox) {
                // Spin boxes are drawn from the unchanged option and then framed.
                QProxyStyle::drawComplexControl(cc, opt, p, w);
                marco(fecha, p, 1);
                return;
            }
        }
        QProxyStyle::drawComplexControl(cc, opt, p, w);
    }

private:
    static bool conFoco(const QStyleOption* opt) {
        // Both flags are required, so a disabled control that still holds focus gets no frame.
        return opt && opt->state.testFlag(State_HasFocus) && opt->state.testFlag(State_Enabled);
    }
    // Two pixels of the highlight colour, `dentro` pixels inside the
    // control's edge: inside its outline, on its own face, so that the
    // frame shows on any background (the login's is blue).
    static void marco(const QStyleOption* opt, QPainter* p, int dentro) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        QPen pluma(opt->palette.color(QPalette::Active, QPalette::Highlight), 2);
        pluma.setJoinStyle(Qt::MiterJoin);
        p->setPen(pluma);
        p->setBrush(Qt::NoBrush);
        // The 2-pixel pen is centred on the path, so d = dentro + 1 puts the stroke's outer edge
        // dentro pixels inside. For dentro 1, the path sits 2 pixels in and the stroke covers
        // pixels 1 to 3.
        const qreal d = dentro + 1;
        p->drawRect(QRectF(opt->rect).adjusted(d, d, -d, -d));
        p->restore();
    }
};

// Enter on a focused command button presses it, as the space bar does. A
// button that is the screen's default or takes Enter itself keeps Qt's
// handling; a held Enter presses once.
class EnterEnBotones : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override {
        // The filter is installed on qApp and sees every object's events, so it returns early for
        // anything that is not an Enter key press.
        if (ev->type() != QEvent::KeyPress) return false;
        auto* ke = static_cast<QKeyEvent*>(ev);
        if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter) return false;
        // The keypad's Enter carries KeypadModifier, which is masked off. Shift+Enter or
        // Ctrl+Enter are left alone.
        if ((ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* boton = qobject_cast<QPushButton*>(obj);
        // A disabled button, or any object that is not a push button, lets the key continue to its
        // normal handling.
        if (!boton || boton->autoDefault() || boton->isDefault() || !boton->isEnabled()) return false;
        // An auto-repeat press is still consumed, so a held Enter neither clicks again nor falls
        // through to the dialog.
        if (!ke->isAutoRepeat()) boton->click();
        return true;
    }
};

}  // namespace

QStyle* estiloDelPrograma() { return new EstiloPrograma; }

void instalaEstiloYTeclas() {
    // The flag makes repeated calls do nothing. A call made before the QApplication exists returns
    // without setting the flag, so a later call still installs.
    static bool hecho = false;
    if (hecho || !qApp) return;
    hecho = true;
    // QApplication::setStyle takes ownership of the style it is given.
    QApplication::setStyle(estiloDelPrograma());
    qApp->installEventFilter(new EnterEnBotones(qApp));
}

int virtualKey(const QKeyEvent* e) {
    const int k = e->key();
    const bool keypad = e->modifiers().testFlag(Qt::KeypadModifier);
    // Digits map by offset: Key_5 gives 48 + 5 = 53, or 96 + 5 = 101 with the keypad modifier.
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return (keypad ? 96 : 48) + (k - Qt::Key_0);
    // Letters map from 65 whatever the Shift state, since Qt reports letter keys by one code:
    // Key_C gives 67.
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
    // Any key not listed, including other function keys, gives 0.
    default: return 0;
    }
}

void pinta(QWidget* w, const QColor& background) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Window, background);
    w->setPalette(p);
    // Without autoFillBackground, the new Window colour would not be painted behind the widget.
    w->setAutoFillBackground(true);
}

void pintaEstado(QLineEdit* box) {
    // Read-only or disabled takes precedence over focus, so a focused read-only box keeps the
    // blocked colour.
    if (box->isReadOnly() || !box->isEnabled()) pinta(box, colorBgr(kBloqueado));
    else if (box->hasFocus()) pinta(box, focusColor());
    else pinta(box, QApplication::palette().color(QPalette::Base));
}

void siguienteCampo(QWidget* from) {
    // Walks the focus chain once around. Stopping on reaching `from` again ends the loop when
    // nothing qualifies, and focus then stays where it was.
    QWidget* w = from->nextInFocusChain();
    while (w && w != from) {
        // The window test keeps focus inside the screen that `from` belongs to.
        if (w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && w->window() == from->window()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
        w = w->nextInFocusChain();
    }
}

namespace {

bool accepted(Filtro f, const QString& text) {
    // Only the first character is judged, because CampoFilter passes one character at a time.
    // Empty text is accepted.
    if (text.isEmpty()) return true;
    const QChar c = text.at(0);
    switch (f) {
    case Filtro::Ninguno: return true;
    // The limit of 128 restricts Digitos to ASCII 0 to 9, rejecting digits of other scripts that
    // isDigit accepts.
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
            // A read-only box keeps its colour on focus. When a Campo's colorFoco is valid, it
            // replaces the default focus colour.
            if (!m_box->isReadOnly()) pinta(m_box, m_campo.colorFoco.isValid() ? m_campo.colorFoco : focusColor());
            // Queued so that it runs after the event that gave focus has been handled, since a
            // click would otherwise move the cursor and drop the selection. The QPointer skips the
            // call if the box is gone.
            QMetaObject::invokeMethod(m_box, [b = QPointer<QLineEdit>(m_box)] { if (b && b->hasFocus()) b->selectAll(); },
                                      Qt::QueuedConnection);
            break;
        case QEvent::FocusOut:
        case QEvent::ReadOnlyChange:
        case QEvent::EnabledChange:
            // A read-only or enabled change while an editable box still has focus keeps the focus
            // colour. Only FocusOut always repaints.
            if (ev->type() != QEvent::FocusOut && m_box->hasFocus() && !m_box->isReadOnly()) break;
            // colorSalida applies only on leaving focus, not when a box is re-enabled.
            if (m_box->isReadOnly() || !m_box->isEnabled()) pinta(m_box, colorBgr(kBloqueado));
            else if (ev->type() == QEvent::FocusOut && m_campo.colorSalida.isValid()) pinta(m_box, m_campo.colorSalida);
            else pinta(m_box, QApplication::palette().color(QPalette::Base));
            break;
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(ev);
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                // The text is uppercased before alEnter runs, so the callback sees the converted
                // text.
                if (m_campo.mayusculasAlEnter) m_box->setText(m_box->text().toUpper());
                // alEnter returning true means it handled Enter. Returning false still consumes
                // the key, and focus does not move.
                if (m_campo.alEnter && m_campo.alEnter()) return true;
                // With no callback, Enter moves to the next field as Tab would.
                if (!m_campo.alEnter) siguienteCampo(m_box);
                return true;
            }
            // Keys of input methods and synthetic events may carry no text:
            // they type nothing and are the box's own.
            const QString t = ke->text();
            // Characters below 32, and 127, go to the box unfiltered, so the editing keys keep
            // working.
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
            // Text already in capitals, such as digits, falls through to normal typing. A
            // read-only box is left to refuse the key itself.
            if (m_campo.mayusculas && t != t.toUpper() && !m_box->isReadOnly()) {
                m_box->insert(t.toUpper());     // as typing does: over the selection, within the length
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
            // ShortcutOverride is accepted too, so Paste cannot fire as a shortcut. Only the
            // KeyPress beeps, so one attempt beeps once.
            if (static_cast<QKeyEvent*>(ev)->matches(QKeySequence::Paste)) {
                if (ev->type() == QEvent::KeyPress) QApplication::beep();
                ev->accept();
                return true;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // Press, release and double-click of the middle button are all consumed, so none
            // reaches the box.
            if (static_cast<QMouseEvent*>(ev)->button() == Qt::MiddleButton) return true;
            break;
        default: break;
        }
        return QObject::eventFilter(obj, ev);
    }
};

}  // namespace

void bloqueaPegado(QLineEdit* box) {
    // Input methods, the context menu and drops are other ways text could arrive without a key
    // press.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAcceptDrops(false);
    box->installEventFilter(new SinPegado(box));
}

void instalaCampo(QLineEdit* box, const Campo& campo) {
    // Pasting is blocked only when a filter applies, since a pasted string would skip the per-key
    // check.
    if (campo.filtro != Filtro::Ninguno || campo.aceptaTecla) bloqueaPegado(box);
    // An input method's text would pass by the capitals.
    if (campo.mayusculas) box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->installEventFilter(new CampoFilter(box, campo));
    // Colours the box at once, instead of waiting for the first focus change.
    pintaEstado(box);
}

void centra(QWidget* w) {
    // A widget not yet shown may have no screen, so the primary screen is used. With no screen at
    // all, the widget stays where it is.
    QScreen* s = w->screen() ? w->screen() : QApplication::primaryScreen();
    if (!s) return;
    // Uses the whole screen and the frame size, so the title bar counts. An 800x600 screen and a
    // 400x300 frame give position (200, 150).
    const QRect area = s->geometry();
    w->move(area.x() + (area.width() - w->frameGeometry().width()) / 2,
            area.y() + (area.height() - w->frameGeometry().height()) / 2);
}

namespace {
// Some window managers draw a minimise button whatever the window asks
// (Openbox keeps every button); a screen minimised there would vanish with
// the main window blocked behind it. It comes back at once, unless it went
// down with the window it stands over.
class SinMinimizar : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() == QEvent::WindowStateChange) {
            auto* w = static_cast<QWidget*>(obj);
            // The window underneath is the parent's top-level window. A screen without a parent
            // always comes back.
            const QWidget* debajo = w->parentWidget() ? w->parentWidget()->window() : nullptr;
            // The restore is queued so that the state change finishes first. The QPointer and the
            // second check skip it if the window is gone or was already restored.
            if (w->isMinimized() && !(debajo && debajo->isMinimized()))
                QMetaObject::invokeMethod(
                    w, [p = QPointer<QWidget>(w)] { if (p && p->isMinimized()) p->setWindowState(p->windowState() & ~Qt::WindowMinimized); },
                    Qt::QueuedConnection);
        }
        return QObject::eventFilter(obj, ev);
    }
};
}  // namespace

void bordeFijo(QWidget* window) {
    Qt::WindowFlags flags = window->windowFlags();
    flags |= Qt::CustomizeWindowHint;
    // CustomizeWindowHint makes the cleared button hints take effect instead of the system's
    // default buttons.
    flags &= ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowFullscreenButtonHint);
    // setWindowFlags hides a visible window, so it is called only when the flags really change.
    if (flags != window->windowFlags()) window->setWindowFlags(flags);
    // Freezes the current size, so the window must already have its final size when this is
    // called.
    window->setFixedSize(window->size());
    // Looks among direct children for an existing filter, so a second call installs no second one.
    if (!window->findChild<SinMinimizar*>(QString(), Qt::FindDirectChildrenOnly))
        window->installEventFilter(new SinMinimizar(window));
}

void preparaPantalla(QDialog* screen, const QString& caption, int widthTwips, int heightTwips) {
    screen->setWindowTitle(caption);
    screen->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Resized before bordeFijo, which freezes whatever size the window has then.
    screen->resize(twips(widthTwips), twips(heightTwips));
    bordeFijo(screen);
    pinta(screen, colorBgr(kFondoPantalla));
    centra(screen);
}

namespace {
class EtiquetaAjustada : public QLabel {
public:
    explicit EtiquetaAjustada(QWidget* parent) : QLabel(parent) { setWordWrap(true); }

    // The font that fits the text in the box, and whether the text must be cut.
    QFont fuenteQueCabe(bool* cortar) const {
        QFont f = font();
        const QRect caja = contentsRect();
        // Measuring and drawing use the same flags, so the fit measured here is the fit painted.
        const int banderas = Qt::TextWordWrap | int(alignment());
        for (;;) {
            const QRect r = QFontMetrics(f).boundingRect(caja, banderas, text());
            if (r.height() <= caja.height() && r.width() <= caja.width()) {
                *cortar = false;
                return f;
            }
            // Shrinks in 0.25-point steps down to a floor of 7 points; from 9 points that takes at
            // most 8 steps. Text that still does not fit is then cut.
            if (f.pointSizeF() <= 7.0) break;
            f.setPointSizeF(std::max(7.0, f.pointSizeF() - 0.25));
        }
        *cortar = true;
        return f;
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        bool cortar = false;
        const QFont f = fuenteQueCabe(&cortar);
        // When the label's own font fits, QLabel paints as usual.
        if (f == font() && !cortar) {
            QLabel::paintEvent(e);
            return;
        }
        QPainter p(this);
        p.setFont(f);
        p.setPen(palette().color(foregroundRole()));
        const QRect caja = contentsRect();
        if (!cortar) p.drawText(caja, Qt::TextWordWrap | int(alignment()), text());
        else p.drawText(caja, int(alignment()), QFontMetrics(f).elidedText(text(), Qt::ElideMiddle, caja.width()));
    }
    bool event(QEvent* e) override {
        // An explicit tooltip takes precedence. Otherwise, a cut label shows its full text as the
        // tip.
        if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
            bool cortar = false;
            fuenteQueCabe(&cortar);
            if (cortar) {
                QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
                return true;
            }
        }
        return QLabel::event(e);
    }
};
}  // namespace

bool etiquetaCortada(const QLabel* label) {
    if (auto* ajustada = dynamic_cast<const EtiquetaAjustada*>(label)) {
        bool cortar = false;
        ajustada->fuenteQueCabe(&cortar);
        return cortar;
    }
    // An ordinary label counts as cut when its wrapped text needs more height than the label has.
    return label->wordWrap() && label->heightForWidth(label->width()) > label->height();
}

void ajustaEtiqueta(QLabel* label) {
    label->setWordWrap(true);
    QFont f = label->font();
    // Each setFont changes heightForWidth for the next test. The loop ends on a fit or at 7
    // points.
    while (etiquetaCortada(label) && f.pointSizeF() > 7.0) {
        f.setPointSizeF(std::max(7.0, f.pointSizeF() - 0.25));
        label->setFont(f);
    }
}

namespace {
class CajaRuta : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    QRect zonaTexto() const {
        QStyleOptionFrame opt;
        initStyleOption(&opt);
        const QMargins m = textMargins();
        // Text area: the style's contents rect, minus the text margins and 2 pixels per side.
        return style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(m).adjusted(2, 0, -2, 0);
    }
    QString mostrada() const {
        return fontMetrics().elidedText(text(), Qt::ElideMiddle, zonaTexto().width());
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        // While focused, or when the whole path fits, the box paints normally, so editing and
        // selection look as in any line edit.
        if (hasFocus() || mostrada() == text()) {
            QLineEdit::paintEvent(e);
            return;
        }
        QPainter p(this);
        QStyleOptionFrame opt;
        initStyleOption(&opt);
        // The style draws only the panel; the elided text is drawn by hand on top.
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
        p.setPen(palette().color(QPalette::Text));
        p.drawText(zonaTexto(), Qt::AlignVCenter | Qt::AlignLeft, mostrada());
    }
};
}  // namespace

QLabel* etiquetaAjustada(QWidget* parent) { return new EtiquetaAjustada(parent); }

QLineEdit* cajaRuta(QWidget* parent) {
    auto* box = new CajaRuta(parent);
    // The elision is only what is painted; text() still returns the full path.
    box->setReadOnly(true);
    return box;
}

QString rutaMostrada(const QLineEdit* box) {
    // Any other line edit reports its whole text.
    if (auto* ruta = dynamic_cast<const CajaRuta*>(box)) return ruta->mostrada();
    return box->text();
}

}  // namespace ui
