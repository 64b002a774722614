#include "app/registro_pantallas.h"

#include "catalogs/FrmUsuario.h"
#include "catalogs/frmPersonal.h"
#include "core/pantallas.h"
#include "registration/frmcampanaKELTO.h"

// Each subsystem adds its screens here as they come.
void RegistraPantallas() {
    pantallas::registra(QString::fromUtf8("frmcampañaKELTO"), [](QWidget* p) { return new frmcampañaKELTO(p); });
    pantallas::registra("FrmUsuario", [](QWidget* p) { return new FrmUsuario(p); });
    pantallas::registra("frmSupervisor", [](QWidget* p) { return new frmSupervisor(p); });
    pantallas::registra("frmVacunador", [](QWidget* p) { return new frmVacunador(p); });
}
