#include "app/registro_pantallas.h"

#include "catalogs/FrmUsuario.h"
#include "catalogs/frmPersonal.h"
#include "core/pantallas.h"

// Each subsystem adds its screens here as they come.
void RegistraPantallas() {
    pantallas::registra("FrmUsuario", [](QWidget* p) { return new FrmUsuario(p); });
    pantallas::registra("frmSupervisor", [](QWidget* p) { return new frmSupervisor(p); });
    pantallas::registra("frmVacunador", [](QWidget* p) { return new frmVacunador(p); });
}
