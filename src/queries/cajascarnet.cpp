/*
 * Installs keyboard and focus habits on the card screens' boxes through an event filter.
 * InstalaCaja blocks paste on the Digitos and Letras boxes and attaches a FiltroCaja to the box.
 * The filter colours the box on getting and losing the focus, runs the screen's callbacks on Enter
 * and on focus loss, and judges each typed key by its text. A Mayusculas box is never coloured,
 * refuses no key and leaves Enter to the box.
 */
#include "queries/cajascarnet.h"

#include "core/campos.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace carnets {

namespace {

bool esDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

class FiltroCaja : public QObject {
public:
    // The box is the filter's QObject parent, so the filter is deleted with its box.
    FiltroCaja(QLineEdit* box, Caja caja, std::function<void()> alEnter, std::function<void()> alSalir)
        : QObject(box), m_box(box), m_caja(caja), m_alEnter(std::move(alEnter)), m_alSalir(std::move(alSalir)) {}

    bool eventFilter(QObject* obj, QEvent* ev) override {
        switch (ev->type()) {
        case QEvent::FocusIn:
            if (m_caja != Caja::Mayusculas) ResaltaCampo(m_box, false);
            break;
        case QEvent::FocusOut:
            if (m_caja != Caja::Mayusculas) ApagaCampo(m_box);
            if (m_alSalir) m_alSalir();
            break;
        case QEvent::KeyPress:
            // A handled key is consumed here, so the box never sees it.
            if (tecla(static_cast<QKeyEvent*>(ev))) return true;
            break;
        default: break;
        }
        return QObject::eventFilter(obj, ev);
    }

private:
    // True when the key was handled here and goes no further.
    bool tecla(QKeyEvent* ke) {
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // A Mayusculas box lets Enter pass on to the box.
            if (m_caja == Caja::Mayusculas) return false;
            if (m_caja == Caja::Letras) m_box->setText(m_box->text().toUpper());
            if (m_alEnter) m_alEnter();
            // Enter is consumed even when no alEnter was given, so the box does nothing with it.
            return true;
        }
        // Backspace, the arrows and other keys without a printable text are
        // the box's own.
        const QString t = ke->text();
        // Control characters (below 32) and DEL (127) carry a text but are not typed characters,
        // so they pass.
        if (t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127) return false;
        if (m_caja == Caja::Mayusculas) {
            const QString mayus = t.toUpper();
            // A text that upper-casing leaves unchanged, such as a digit or a capital, passes as
            // typed; any other text is inserted as its capitals in place of the key.
            if (mayus == t) return false;
            m_box->insert(mayus);
            return true;
        }
        // Every character of the key's text must pass; a single refused one beeps and drops the
        // whole key.
        for (const QChar c : t) {
            const bool pasa = m_caja == Caja::Digitos ? esDigito(c) : FiltraTeclaLetra(c);
            if (!pasa) {
                QApplication::beep();
                return true;
            }
        }
        return false;
    }

    QLineEdit* m_box;
    Caja m_caja;
    std::function<void()> m_alEnter;
    std::function<void()> m_alSalir;
};

}  // namespace

void InstalaCaja(QLineEdit* box, Caja caja, std::function<void()> alEnter, std::function<void()> alSalir) {
    // nothing reaches a filtered box but its typed keys
    if (caja != Caja::Mayusculas) ui::bloqueaPegado(box);
    box->installEventFilter(new FiltroCaja(box, caja, std::move(alEnter), std::move(alSalir)));
}

}  // namespace carnets
