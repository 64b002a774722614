// pantallaabierta.h — a screen opened as the main window opens it (built,
// loaded, shown) over a temporary data folder, and closed with the report
// preview windows it left behind.
#pragma once
#include "platform/reportpreview.h"
#include "support/entorno.h"

#include <QApplication>
#include <functional>

template <class T>
struct PantallaAbierta {
    Entorno e;
    T* f = nullptr;
    // prepara runs once the folder holds the data point of the directorate,
    // before the screen is built.
    explicit PantallaAbierta(int disa = 11, const std::function<void()>& prepara = {}) {
        e.configuraPunto(1, disa);
        if (prepara) prepara();
        f = new T;
        f->load();
        f->show();
    }
    ~PantallaAbierta() { cierra(); }
    PantallaAbierta(const PantallaAbierta&) = delete;
    PantallaAbierta& operator=(const PantallaAbierta&) = delete;

    // Closes the previews and the screen; the second call does nothing.
    void cierra() {
        for (auto* p : QApplication::topLevelWidgets())
            if (qobject_cast<report::Preview*>(p)) delete p;
        delete f;
        f = nullptr;
    }
    // The report preview shown, or none.
    report::Preview* vista() const {
        for (auto* p : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<report::Preview*>(p); v && v->isVisible()) return v;
        return nullptr;
    }
};
