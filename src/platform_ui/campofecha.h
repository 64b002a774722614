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
// arrows, and before a key combination of the window (a button's Alt+letter)
// runs. Until then date() keeps the last valid date and no dateChanged is
// emitted. A text that is no date, a date that does not exist ("31/02/2010")
// or one outside the field's range is refused with a "Sistema" message naming
// the field, and the field shows its last valid date again.
#pragma once
#include <QDateEdit>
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
    void escribeDigito(QChar c);
    void escribeSeparador();
    void borra(bool haciaAtras);
    void mueveCursor(int tecla, bool marca);
    void ponTexto(const QString& texto, int cursor);
    void restaura();

    QString m_nombre;
    bool m_tecleado = false;          // the text is the clerk's, not the date's
    bool m_separadorPuesto = false;   // the last digit moved on to the next part
    bool m_poniendo = false;          // the field itself is writing its text
};

}  // namespace ui
