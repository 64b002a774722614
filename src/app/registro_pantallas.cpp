#include "app/registro_pantallas.h"

#include "catalogs/FrmUsuario.h"
#include "catalogs/frmPersonal.h"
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
    pantallas::registra("FrmUsuario", [](QWidget* p) { return new FrmUsuario(p); });
    pantallas::registra("frmSupervisor", [](QWidget* p) { return new frmSupervisor(p); });
    pantallas::registra("frmVacunador", [](QWidget* p) { return new frmVacunador(p); });
}
