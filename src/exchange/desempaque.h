// desempaque.h — the extraction of an archive as the receive and the catalog
// update tell it to the user: the hourglass while it runs; a wrong password or
// a refused archive ends it with its message; any other failure asks whether
// to try again.
#pragma once
#include <functional>

class QLabel;
class QWidget;

enum class Desempaque {
    Hecho,     // extracted
    Fallido,   // told to the user; the screen stays
    Cierra,    // the user gave up the retry: the screen closes
};

// Runs extrae until it returns or the user stops; estado is cleared on a failure.
Desempaque DesempaquetaConAvisos(QWidget* pantalla, QLabel* estado, const std::function<void()>& extrae);
