#include "app/registro_pantallas.h"

#include "core/frmacerca.h"
#include "core/frmbuscar.h"
#include "core/frmconfigura.h"
#include "core/pantallas.h"

// Each subsystem adds its screens here as they come.
void RegistraPantallas() {
    pantallas::registra("frmconfigura", [](QWidget* p) { return new frmconfigura(p); });
    pantallas::registra("frmbuscar", [](QWidget* p) { return new frmbuscar(p); });
    pantallas::registra("frmbuscarF", [](QWidget* p) { return new frmbuscarF(p); });
    pantallas::registra("frmAcerca", [](QWidget* p) { return new frmAcerca(p); });
}
