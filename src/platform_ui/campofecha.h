// campofecha.h — the date field of every screen: a QDateEdit with the
// calendar drop-down that takes a date typed as the clerk types it.
//
// Typing over the date shown starts a new date, wherever the cursor stands and
// whatever part of the text is selected: "12/05/2010", "12052010", "1/5/2010",
// with "-" or "." in place of "/". A separator moves to the next part; a day or
// month of two digits moves on by itself, and a separator typed right after
// that is taken as already given. Backspace and Delete work as in a text box,
// and once they have been used the digits typed go in at the cursor. Tab
// leaves the field (it does not walk the parts).
//
// What was typed becomes the field's date only when it is whole: when the
// focus leaves the field, on Enter, before the calendar opens or a step of the
// arrows, before a key combination of the window (a button's Alt+letter)
// runs, and before a mouse press anywhere else in the field's window (a
// button, a menu, a toolbar key) or the window's close reaches its target.
// Until then date() keeps the last valid date and no dateChanged is emitted.
// A text that is no date, a date that does not exist ("31/02/2010") or one
// outside the field's range is refused with a "Sistema" message naming the
// field, and the field shows its last valid date again; a press or a close
// met by a refusal is stopped (it never reaches its target) and the focus
// stays in the field.
//
// The field's range is the campaign's dates (primeraFecha() to
// ultimaFecha()) unless a screen narrows it.
//
// While the calendar is open, the keys that move in it (arrows, Page Up and
// Down, Home, End) move in it; digits, separators, Backspace and Delete go to
// the field's typed text, shown in the field behind the calendar, and Enter
// then takes that text as it does in the field (a refused one leaves the last
// valid date), closing the calendar. Enter with nothing typed, or a day
// clicked, picks the calendar's day; Esc closes it and drops what was typed
// there. The calendar has no editor of its own: a date is only typed or
// picked.
#pragma once
#include <QDate>
#include <QDateEdit>
#include <QPointer>
#include <QString>

class QFocusEvent;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;
class QWheelEvent;

namespace ui {

class CampoFecha : public QDateEdit {
    Q_OBJECT
public:
    explicit CampoFecha(QWidget* parent = nullptr, const QString& nombre = QString());
    ~CampoFecha() override;

    // The dates a campaign's screens hold (vaccination days, send and report
    // ranges): the field's range unless a screen narrows it.
    static QDate primeraFecha() { return QDate(2000, 1, 1); }
    static QDate ultimaFecha() { return QDate(2099, 12, 31); }

    // The field's name in its messages ("Fecha de Vacunación"); empty: "Fecha".
    void setNombre(const QString& nombre) { m_nombre = nombre; }
    QString nombre() const;

    // The box that shows the text (where the mouse clicks and selects).
    QLineEdit* caja() const { return lineEdit(); }

    // True while the text shows a date being typed, not yet taken.
    bool enEdicion() const { return m_tecleado; }

    // Takes the typed date now, as leaving the field does; false when it was
    // refused (the message has been shown and the last valid date is back).
    bool confirma();

    // The message for a typed text that is refused, or empty when `texto`
    // is a date the field takes (given in `fecha`).
    QString rechazo(const QString& texto, QDate* fecha) const;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    QValidator::State validate(QString& texto, int& pos) const override;
    void fixup(QString& texto) const override;

private:
    enum class Aviso { Ahora, Despues };
    bool toma(Aviso aviso);
    void ponTecleado(bool tecleado);
    void descarta();
    void escribeDigito(QChar c);
    void escribeSeparador();
    void borra(bool haciaAtras);
    void mueveCursor(int tecla, bool marca);
    void ponTexto(const QString& texto, int cursor);
    void restaura();

    // The filter on the whole program, kept while the field has something to
    // watch: a typed date, its calendar open, a press to swallow.
    void vigila();
    void muestraFecha();
    bool enCalendario(QObject* o) const;
    bool filtraCalendario(QEvent* e);
    bool teclaEnCalendario(QKeyEvent* k);
    bool filtraVentana(QObject* o, QEvent* e);
    bool esDelCampo(QObject* o, const QPoint& global) const;
    bool enFlecha(const QPoint& p) const;

    QString m_nombre;
    QWidget* m_calendario = nullptr;  // the calendar's pop-up window
    bool m_tecleado = false;          // the text is the clerk's, not the date's
    bool m_separadorPuesto = false;   // the last digit moved on to the next part
    bool m_poniendo = false;          // the field itself is writing its text
    bool m_calendarioVisible = false;
    bool m_vigilando = false;         // the program-wide filter is installed
    // A refusal met while a click moved the focus away: the press that
    // follows is stopped.
    bool m_tragaPulsacion = false;
    QPointer<QObject> m_tragaSoltar;  // where the release of a stopped press goes
};

}  // namespace ui
