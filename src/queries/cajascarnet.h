// cajascarnet.h — the boxes of the card screens: the search boxes take the
// focus colour without selecting their text and filter their keys; the edit
// row's name boxes turn every typed character to upper case.
#pragma once
#include <functional>

class QLineEdit;

namespace carnets {

enum class Caja {
    Digitos,        // the card's digits: 0 to 9 and Backspace
    Letras,         // names: the keys of FiltraTeclaLetra; Enter upper-cases the text
    Mayusculas      // every typed character in upper case; no key refused, no colouring
};

// Installs the box's habits. `alEnter` runs on Enter (after the upper-casing
// of a Letras box, also when the box is blank); `alSalir` when the box loses
// the focus. A refused key beeps and types nothing.
void InstalaCaja(QLineEdit* box, Caja caja, std::function<void()> alEnter = {}, std::function<void()> alSalir = {});

}  // namespace carnets
