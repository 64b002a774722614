// pantallas.h — the registry of screens by name. main() fills it with every
// screen that the program has; the main window opens each menu item's screen
// through it, and disables an item whose screen is not registered.
#pragma once
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace pantallas {
using Fabrica = std::function<QDialog*(QWidget* parent)>;
void registra(const QString& nombre, Fabrica fabrica);
bool existe(const QString& nombre);
// The screen's single instance, created on first use with the given parent
// (the screens are kept while the program runs, as the forms were).
QDialog* instancia(const QString& nombre, QWidget* parent = nullptr);
// Shows the screen modally through the modal seam, after running its load.
// Returns the dialog's result, or -1 when the screen is not registered.
int muestra(const QString& nombre, QWidget* parent = nullptr);
// Drops every instance (tests; the screens are deleted).
void olvidaInstancias();
void limpia();
}  // namespace pantallas

// A screen whose load runs at every opening implements this.
class Cargable {
public:
    virtual ~Cargable() = default;
    virtual void load() = 0;
};
