// descripcion.h — the program's own description, the one text that every
// report prints under its title ("descrireporte") whichever screen runs it.
#pragma once
#include <QString>

inline constexpr const char* kDescripcionPrograma = "Sistema de Vacunación contra la Influenza \"KELTO\" - 2010";

inline QString DescripcionPrograma() { return QString::fromUtf8(kDescripcionPrograma); }
