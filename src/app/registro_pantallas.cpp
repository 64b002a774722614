#include "app/registro_pantallas.h"

#include "core/pantallas.h"

// Each subsystem adds its screens here as they come.
void RegistraPantallas() {
}
