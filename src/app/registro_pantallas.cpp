#include "app/registro_pantallas.h"

#include "core/pantallas.h"
#include "maintenance/backup.h"
#include "maintenance/frmcompactar.h"
#include "maintenance/frmrestaurar.h"

// Each subsystem adds its screens here as they come.
void RegistraPantallas() {
    pantallas::registra("Backup", [](QWidget* p) { return new Backup(p); });
    pantallas::registra("frmRestaurar", [](QWidget* p) { return new frmRestaurar(p); });
    pantallas::registra("frmCompactar", [](QWidget* p) { return new frmCompactar(p); });
}
