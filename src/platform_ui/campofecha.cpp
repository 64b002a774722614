// campofecha.cpp — the date field that takes a date as the clerk types it.
#include "platform/campofecha.h"

#include "platform/formats.h"
#include "platform/seams.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimer>
#include <QWheelEvent>

namespace ui {

namespace {

constexpr QChar kSeparador = u'/';

bool esSeparador(QChar c) { return c == u'/' || c == u'-' || c == u'.'; }
bool esDigito(QChar c) { return c >= u'0' && c <= u'9'; }

// The widest a part may be: day and month two digits, the year four.
int anchoParte(int parte) { return parte < 2 ? 2 : 4; }

// A focus that goes to a pop-up or another window and comes back is no leave.
bool esPasajero(Qt::FocusReason r) { return r == Qt::PopupFocusReason || r == Qt::ActiveWindowFocusReason; }

struct Parte {
    int indice;   // 0 day, 1 month, 2 year
    int inicio;   // first position of the part in the text
    int fin;      // position after its last character
};

Parte parteEn(const QString& t, int cursor) {
    Parte p{0, 0, int(t.size())};
    for (int i = 0; i < cursor && i < t.size(); ++i)
        if (t[i] == kSeparador) {
            ++p.indice;
            p.inicio = i + 1;
        }
    p.fin = int(t.indexOf(kSeparador, p.inicio));
    if (p.fin < 0) p.fin = int(t.size());
    return p;
}

}  // namespace

CampoFecha::CampoFecha(QWidget* parent, const QString& nombre) : QDateEdit(parent), m_nombre(nombre) {
    setCalendarPopup(true);
    setDisplayFormat(QString::fromLatin1(formats::kShortDate));
    // The date changes only when a typed date is whole.
    setKeyboardTracking(false);
    lineEdit()->installEventFilter(this);
    // A date set by the screen or chosen in the calendar replaces what was typed.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        m_tecleado = false;
        m_separadorPuesto = false;
    });
}

QString CampoFecha::nombre() const {
    return m_nombre.isEmpty() ? QStringLiteral("Fecha") : m_nombre;
}

QString CampoFecha::rechazo(const QString& texto, QDate* fecha) const {
    const QString actual = QStringLiteral(" Se mantiene la fecha ") + formats::shortDate(date()) + QStringLiteral(".");
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})$"));
    const QRegularExpressionMatch m = forma.match(texto.trimmed());
    const QString campo = QStringLiteral("\"") + nombre() + QStringLiteral("\"");
    if (!m.hasMatch())
        return QStringLiteral("\"%1\", escrito en %2, no es una fecha completa (día/mes/año).")
                   .arg(texto.trimmed(), campo) +
               actual;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return QStringLiteral("La fecha %1, escrita en %2, no existe.").arg(texto.trimmed(), campo) + actual;
    if (d < minimumDate() || d > maximumDate())
        return QStringLiteral("La fecha %1, escrita en %2, está fuera de las fechas que admite (del %3 al %4).")
                   .arg(formats::shortDate(d), campo, formats::shortDate(minimumDate()),
                        formats::shortDate(maximumDate())) +
               actual;
    if (fecha) *fecha = d;
    return QString();
}

bool CampoFecha::confirma() { return toma(Aviso::Ahora); }

// Takes the typed text as the field's date, or refuses it and shows the date
// again. A refusal met while the focus is on its way elsewhere is told once
// the move is over: a box opened in the middle of it would take the focus
// from under the move.
bool CampoFecha::toma(Aviso aviso) {
    if (!m_tecleado) return true;
    m_tecleado = false;
    m_separadorPuesto = false;
    const QString texto = lineEdit()->text();
    if (texto.trimmed().isEmpty()) {    // all erased: nothing was typed
        restaura();
        return true;
    }
    QDate fecha;
    const QString motivo = rechazo(texto, &fecha);
    if (motivo.isEmpty()) {
        if (fecha == date()) restaura();
        else setDate(fecha);
        return true;
    }
    restaura();
    if (aviso == Aviso::Ahora) {
        seams::sistema(this, motivo, QMessageBox::Warning);
    } else {
        QPointer<CampoFecha> campo(this);
        QTimer::singleShot(0, this, [campo, motivo] {
            if (campo) seams::sistema(campo, motivo, QMessageBox::Warning);
        });
    }
    return false;
}

void CampoFecha::restaura() {
    const QString texto = textFromDateTime(dateTime());
    ponTexto(texto, int(texto.size()));
    if (hasFocus()) lineEdit()->selectAll();
}

// The text goes into the box behind the spin box's back: the spin box reads
// it only when it is taken.
void CampoFecha::ponTexto(const QString& texto, int cursor) {
    const QSignalBlocker bloqueo(lineEdit());
    m_poniendo = true;
    lineEdit()->setText(texto);
    lineEdit()->setCursorPosition(cursor);
    m_poniendo = false;
}

// The spin box's own check of its text would complete or correct a date
// being typed ("1/5" to "1/05", "31/02/2010" to "28/02/2010"): it is left
// out until the typed date is taken.
QValidator::State CampoFecha::validate(QString& texto, int& pos) const {
    if (m_poniendo || m_tecleado) return QValidator::Intermediate;
    return QDateEdit::validate(texto, pos);
}

void CampoFecha::fixup(QString& texto) const {
    if (m_poniendo || m_tecleado) return;
    QDateEdit::fixup(texto);
}

void CampoFecha::escribeDigito(QChar c) {
    QString t = lineEdit()->text();
    int cursor = lineEdit()->cursorPosition();
    if (!m_tecleado) {                  // typing over the date shown starts a new one
        t.clear();
        cursor = 0;
    } else if (lineEdit()->hasSelectedText()) {
        const int desde = lineEdit()->selectionStart();
        t.remove(desde, lineEdit()->selectedText().size());
        cursor = desde;
    }
    Parte p = parteEn(t, cursor);
    if (p.fin - p.inicio >= anchoParte(p.indice)) {
        // A full part whose cursor is at its end, with no part after it yet,
        // moves on to the next one.
        if (cursor == p.fin && p.indice < 2 && p.fin == t.size()) {
            t.insert(cursor++, kSeparador);
            p = parteEn(t, cursor);
        } else {
            QApplication::beep();
            return;
        }
    }
    t.insert(cursor++, c);
    ++p.fin;
    m_separadorPuesto = false;
    if (p.fin - p.inicio == anchoParte(p.indice) && cursor == p.fin && p.indice < 2) {
        if (p.fin == t.size()) t.insert(cursor, kSeparador);
        ++cursor;                       // over the separator, added or already there
        m_separadorPuesto = true;
    }
    m_tecleado = true;
    ponTexto(t, cursor);
}

void CampoFecha::escribeSeparador() {
    if (m_separadorPuesto) {            // the part already moved on by itself
        m_separadorPuesto = false;
        return;
    }
    QString t = lineEdit()->text();
    if (!m_tecleado || lineEdit()->hasSelectedText()) {
        QApplication::beep();
        return;
    }
    int cursor = lineEdit()->cursorPosition();
    const Parte p = parteEn(t, cursor);
    if (p.indice >= 2 || cursor == p.inicio) {   // no fourth part, no empty part
        QApplication::beep();
        return;
    }
    if (cursor < t.size() && t[cursor] == kSeparador) ++cursor;
    else if (t.count(kSeparador) < 2) t.insert(cursor++, kSeparador);
    else {
        QApplication::beep();
        return;
    }
    ponTexto(t, cursor);
}

void CampoFecha::borra(bool haciaAtras) {
    QString t = lineEdit()->text();
    int cursor = lineEdit()->cursorPosition();
    if (lineEdit()->hasSelectedText()) {
        cursor = lineEdit()->selectionStart();
        t.remove(cursor, lineEdit()->selectedText().size());
    } else if (haciaAtras && cursor > 0) {
        t.remove(--cursor, 1);
    } else if (!haciaAtras && cursor < t.size()) {
        t.remove(cursor, 1);
    }
    m_tecleado = true;
    m_separadorPuesto = false;
    ponTexto(t, cursor);
}

// While a date is typed the spin box must not hear of the cursor: a move to
// another part makes it read the text as it stands, and put its date back.
void CampoFecha::mueveCursor(int tecla, bool marca) {
    const QSignalBlocker bloqueo(m_tecleado ? lineEdit() : nullptr);
    switch (tecla) {
    case Qt::Key_Left: lineEdit()->cursorBackward(marca); break;
    case Qt::Key_Right: lineEdit()->cursorForward(marca); break;
    case Qt::Key_Home: lineEdit()->home(marca); break;
    default: lineEdit()->end(marca); break;
    }
}

bool CampoFecha::eventFilter(QObject* o, QEvent* e) {
    // The mouse in the text moves the cursor and selects as in a text box;
    // on a date being typed it does so without the spin box hearing of it.
    if (o == lineEdit() && m_tecleado) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            const QSignalBlocker bloqueo(lineEdit());
            static_cast<QObject*>(lineEdit())->event(e);
            return true;
        }
        default:
            break;
        }
    }
    return QDateEdit::eventFilter(o, e);
}

void CampoFecha::keyPressEvent(QKeyEvent* e) {
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(e);
        return;
    }
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const QString texto = e->text();
    if (mods == Qt::NoModifier && texto.size() == 1 && (esDigito(texto[0]) || esSeparador(texto[0]))) {
        if (esDigito(texto[0])) escribeDigito(texto[0]);
        else escribeSeparador();
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        const QString pegado = QApplication::clipboard()->text().trimmed();
        for (QChar c : pegado) {
            if (esDigito(c)) escribeDigito(c);
            else if (esSeparador(c)) escribeSeparador();
        }
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Cut)) {
        lineEdit()->copy();
        if (lineEdit()->hasSelectedText()) borra(true);
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        lineEdit()->selectAll();
        e->accept();
        return;
    }
    const bool marca = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Backspace:
        borra(true);
        e->accept();
        return;
    case Qt::Key_Delete:
        borra(false);
        e->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        mueveCursor(e->key(), marca);
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A refused date stays in the field for the clerk to mend; a taken
        // one is told once, and Enter goes on to the window (the next field).
        if (!toma(Aviso::Ahora)) {
            e->accept();
            return;
        }
        lineEdit()->selectAll();
        emit editingFinished();
        e->ignore();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!toma(Aviso::Ahora)) {
            e->accept();
            return;
        }
        break;
    default:
        if (!texto.isEmpty() && texto[0].isPrint() && mods == Qt::NoModifier) {
            QApplication::beep();       // a letter has no place in a date
            e->accept();
            return;
        }
        break;
    }
    QDateEdit::keyPressEvent(e);
}

bool CampoFecha::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::FocusAboutToChange:
        // Before anyone hears of the leave (a screen's filter on the focus
        // out, the focus in of the next field), the date is the typed one.
        if (!esPasajero(static_cast<QFocusEvent*>(e)->reason())) toma(Aviso::Despues);
        break;
    case QEvent::ShortcutOverride: {
        // A key combination of the window (Alt+G of "&Grabar") works on the
        // typed date, and not at all when that date is refused.
        auto* k = static_cast<QKeyEvent*>(e);
        const bool soloModificador = k->key() == Qt::Key_Control || k->key() == Qt::Key_Alt ||
                                     k->key() == Qt::Key_Shift || k->key() == Qt::Key_Meta ||
                                     k->key() == Qt::Key_AltGr;
        const bool combinacion = !soloModificador && ((k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) ||
                                                      (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F35));
        if (m_tecleado && combinacion && !k->matches(QKeySequence::Paste) && !k->matches(QKeySequence::Cut) &&
            !k->matches(QKeySequence::SelectAll) && !toma(Aviso::Ahora)) {
            e->accept();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDateEdit::event(e);
}

void CampoFecha::focusInEvent(QFocusEvent* e) {
    if (esPasajero(e->reason()) && m_tecleado) {
        // Back from another window: the typing goes on where it was.
        const QString texto = lineEdit()->text();
        const int cursor = lineEdit()->cursorPosition();
        QDateEdit::focusInEvent(e);
        ponTexto(texto, cursor);
        return;
    }
    QDateEdit::focusInEvent(e);
    // The whole date is selected: what is typed replaces it.
    lineEdit()->selectAll();
}

void CampoFecha::focusOutEvent(QFocusEvent* e) {
    if (esPasajero(e->reason())) {
        const QString texto = lineEdit()->text();
        const int cursor = lineEdit()->cursorPosition();
        QDateEdit::focusOutEvent(e);
        if (m_tecleado) ponTexto(texto, cursor);
        return;
    }
    toma(Aviso::Despues);   // a leave without the warning (the focus cleared)
    QDateEdit::focusOutEvent(e);
}

void CampoFecha::mousePressEvent(QMouseEvent* e) {
    // The calendar and the arrows start from the typed date.
    if (!toma(Aviso::Ahora)) {
        e->accept();
        return;
    }
    QDateEdit::mousePressEvent(e);
}

void CampoFecha::wheelEvent(QWheelEvent* e) {
    if (!toma(Aviso::Ahora)) {
        e->accept();
        return;
    }
    QDateEdit::wheelEvent(e);
}

// Tab leaves the field; the parts are reached by typing, not by Tab.
bool CampoFecha::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

}  // namespace ui
