/*
 * Keeps two process-wide tables keyed by screen name: the factories that registra stores, and the
 * dialogs built from them. instancia reuses a live dialog, or builds one with the factory, names
 * it and caches it. muestra runs load on a Cargable screen and then shows it modally.
 * olvidaInstancias deletes the live dialogs; limpia also drops the factories.
 */
#include "core/pantallas.h"

#include "platform/seams.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

namespace pantallas {
namespace {
QHash<QString, Fabrica>& fabricas() {
    static QHash<QString, Fabrica> f;
    return f;
}
QHash<QString, QPointer<QDialog>>& instancias() {
    static QHash<QString, QPointer<QDialog>> i;
    return i;
}
}  // namespace

void registra(const QString& nombre, Fabrica fabrica) { fabricas().insert(nombre, std::move(fabrica)); }

bool existe(const QString& nombre) { return fabricas().contains(nombre); }

QDialog* instancia(const QString& nombre, QWidget* parent) {
    auto& inst = instancias();
    // A QPointer becomes null once its dialog is destroyed, so a deleted screen is rebuilt here
    // instead of being reused.
    QPointer<QDialog> d = inst.value(nombre);
    if (!d) {
        if (!existe(nombre)) return nullptr;
        d = fabricas().value(nombre)(parent);
        d->setObjectName(nombre);
        inst.insert(nombre, d);
    }
    return d;
}

int muestra(const QString& nombre, QWidget* parent) {
    QDialog* d = instancia(nombre, parent);
    if (!d) return -1;
    if (auto* c = dynamic_cast<Cargable*>(d)) c->load();
    return seams::showModal(d);
}

void olvidaInstancias() {
    for (auto& d : instancias())
        if (d) delete d.data();
    instancias().clear();
}

void limpia() {
    olvidaInstancias();
    fabricas().clear();
}

}  // namespace pantallas
