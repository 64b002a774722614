// reloj.h — the hourglass for a scope: the wait pointer while work runs, the
// pointer as it was when the scope ends or the hourglass is released (before
// a message box, say); taken again with toma(). SinReloj gives the ordinary
// pointer for a scope whatever hourglass an outer scope holds: a question
// asked in the middle of waiting work.
#pragma once
#include <QApplication>

namespace ui {

class Reloj {
public:
    Reloj() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Reloj() { suelta(); }
    Reloj(const Reloj&) = delete;
    Reloj& operator=(const Reloj&) = delete;
    void suelta() {
        if (m_activo) QApplication::restoreOverrideCursor();
        m_activo = false;
    }
    void toma() {
        if (!m_activo) QApplication::setOverrideCursor(Qt::WaitCursor);
        m_activo = true;
    }
private:
    bool m_activo = true;
};

class SinReloj {
public:
    SinReloj() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~SinReloj() { QApplication::restoreOverrideCursor(); }
    SinReloj(const SinReloj&) = delete;
    SinReloj& operator=(const SinReloj&) = delete;
};

}  // namespace ui
