// campofecha.cpp — the date field that takes a date as the clerk types it.
#include "platform/campofecha.h"

#include "platform/formats.h"
#include "platform/seams.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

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
    setDateRange(primeraFecha(), ultimaFecha());
    // The date changes only when a typed date is whole.
    setKeyboardTracking(false);
    lineEdit()->installEventFilter(this);
    // The calendar's own editor (a key typed into the calendar opens it)
    // would make a date of whatever it reads: the keys go to the field.
    QCalendarWidget* calendario = calendarWidget();
    calendario->setDateEditEnabled(false);
    m_calendario = calendario->window();
    m_calendario->installEventFilter(this);
    // A date set by the screen or chosen in the calendar replaces what was typed.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        ponTecleado(false);
        m_separadorPuesto = false;
    });
}

CampoFecha::~CampoFecha() {
    if (m_vigilando) QCoreApplication::instance()->removeEventFilter(this);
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
    ponTecleado(false);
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
    // The icon of every other check of what the clerk entered.
    if (aviso == Aviso::Ahora) {
        seams::sistema(this, motivo, QMessageBox::Information);
    } else {
        QPointer<CampoFecha> campo(this);
        QTimer::singleShot(0, this, [campo, motivo] {
            if (campo) seams::sistema(campo, motivo, QMessageBox::Information);
        });
    }
    return false;
}

void CampoFecha::ponTecleado(bool tecleado) {
    m_tecleado = tecleado;
    vigila();
}

// What was typed is dropped: the date shown again is the field's.
void CampoFecha::descarta() {
    ponTecleado(false);
    m_separadorPuesto = false;
    restaura();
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
    ponTecleado(true);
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
    ponTecleado(true);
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

// The field watches its text box and its calendar always, and the whole
// program (every object's events, before the object hears of them) while
// vigila() says so.
bool CampoFecha::eventFilter(QObject* o, QEvent* e) {
    if (o == lineEdit()) {
        // The mouse in the text moves the cursor and selects as in a text
        // box; on a date being typed it does so without the spin box
        // hearing of it.
        if (m_tecleado) {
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
    if (o == m_calendario && (e->type() == QEvent::Show || e->type() == QEvent::Hide)) {
        m_calendarioVisible = e->type() == QEvent::Show;
        if (m_calendarioVisible) muestraFecha();
        vigila();
        return false;
    }
    if (enCalendario(o)) return filtraCalendario(e);
    return filtraVentana(o, e);
}

// The calendar opens on the field's date, its day marked and its month
// shown, whatever it showed before.
void CampoFecha::muestraFecha() {
    QCalendarWidget* calendario = calendarWidget();
    const QSignalBlocker bloqueo(calendario);
    calendario->setSelectedDate(date());
    calendario->setCurrentPage(date().year(), date().month());
}

void CampoFecha::vigila() {
    const bool falta = m_tecleado || m_calendarioVisible || m_tragaPulsacion || m_tragaSoltar;
    if (falta == m_vigilando) return;
    m_vigilando = falta;
    if (falta) QCoreApplication::instance()->installEventFilter(this);
    else QCoreApplication::instance()->removeEventFilter(this);
}

bool CampoFecha::enCalendario(QObject* o) const {
    if (!m_calendarioVisible) return false;
    if (o->isWidgetType()) return static_cast<QWidget*>(o)->window() == m_calendario;
    return o->isWindowType() && o == m_calendario->windowHandle();
}

bool CampoFecha::filtraCalendario(QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress:
        return teclaEnCalendario(static_cast<QKeyEvent*>(e));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A day picked with the mouse replaces what was typed; a press
        // outside the calendar only closes it, and the typing goes on.
        if (m_tecleado &&
            m_calendario->geometry().contains(static_cast<QMouseEvent*>(e)->globalPosition().toPoint()))
            descarta();
        return false;
    default:
        return false;
    }
}

// A key while the calendar is open: one that moves in the calendar moves
// there (and drops what was typed); one that writes a date writes it in the
// field, never in the calendar (whose list would jump to a day that
// starts with the digit).
bool CampoFecha::teclaEnCalendario(QKeyEvent* k) {
    const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const QString texto = k->text();
    const bool escrito = mods == Qt::NoModifier && texto.size() == 1 && (esDigito(texto[0]) || esSeparador(texto[0]));
    const bool borrado = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete;
    if (escrito || k->matches(QKeySequence::Paste) || (borrado && m_tecleado)) {
        keyPressEvent(k);
        return true;
    }
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_tecleado) return false;      // the day shown is picked
        toma(Aviso::Despues);                // a refusal is told once the calendar is closed
        m_calendario->close();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (m_tecleado) descarta();
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        if (borrado || (!texto.isEmpty() && texto[0].isPrint() && mods == Qt::NoModifier)) {
            if (!borrado) QApplication::beep();
            k->accept();
            return true;
        }
        return false;
    }
}

// A press anywhere in the field's window but the field, or the window's
// close, works on the typed date; a refused one stops it there.
bool CampoFecha::filtraVentana(QObject* o, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        break;
    case QEvent::MouseButtonRelease:
        if (!m_tragaSoltar || o != m_tragaSoltar) return false;
        m_tragaSoltar = nullptr;
        vigila();
        return true;
    case QEvent::Close:
        if (o != window() || !m_tecleado || toma(Aviso::Despues)) return false;
        e->ignore();    // the window stays open
        return true;
    default:
        return false;
    }
    const bool deLaVentana = o->isWindowType() ? o == window()->windowHandle()
                             : o->isWidgetType() && static_cast<QWidget*>(o)->window() == window();
    // Another window: the typing waits for the clerk to come back.
    if (!deLaVentana) return false;
    m_tragaSoltar = nullptr;
    bool detiene = false;
    if (esDelCampo(o, static_cast<QMouseEvent*>(e)->globalPosition().toPoint())) {
        detiene = false;
    } else if (m_tragaPulsacion) {
        // The press whose focus move met the refusal: the focus comes back.
        m_tragaPulsacion = false;
        detiene = true;
        setFocus(Qt::OtherFocusReason);
    } else {
        detiene = m_tecleado && !toma(Aviso::Despues);
    }
    if (detiene) m_tragaSoltar = o;
    vigila();
    return detiene;
}

// Whether a press, met at the window (before the window hands it to a
// widget) or at the widget, is on the field.
bool CampoFecha::esDelCampo(QObject* o, const QPoint& global) const {
    if (o->isWindowType()) return isVisible() && rect().contains(mapFromGlobal(global));
    auto* w = static_cast<QWidget*>(o);
    return w == this || isAncestorOf(w);
}

bool CampoFecha::enFlecha(const QPoint& p) const {
    QStyleOptionComboBox opcion;
    opcion.initFrom(this);
    opcion.editable = true;
    opcion.frame = hasFrame();
    opcion.subControls = QStyle::SC_All;
    return style()->hitTestComplexControl(QStyle::CC_ComboBox, &opcion, p, this) == QStyle::SC_ComboBoxArrow;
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
    case QEvent::FocusAboutToChange: {
        // Before anyone hears of the leave (a screen's filter on the focus
        // out, the focus in of the next field), the date is the typed one.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(e)->reason();
        if (esPasajero(motivo) || toma(Aviso::Despues) || motivo != Qt::MouseFocusReason) break;
        // A press handed straight to a widget moves the focus before any
        // filter sees it: the press that follows now is the one to stop.
        m_tragaPulsacion = true;
        vigila();
        QTimer::singleShot(0, this, [this] {
            m_tragaPulsacion = false;
            vigila();
        });
        break;
    }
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
    // Only the arrow acts: the spin box takes the frame around the text for
    // its step buttons, and a press there would move the year.
    if (!enFlecha(e->position().toPoint())) {
        e->accept();
        return;
    }
    // The calendar starts from the typed date.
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
