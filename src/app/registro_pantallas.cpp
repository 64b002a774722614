#include "app/registro_pantallas.h"

#include "core/pantallas.h"
#include "registration/frmcampanaKELTO.h"

// Each subsystem adds its screens here as they come.
void RegistraPantallas() {
    pantallas::registra(QString::fromUtf8("frmcampañaKELTO"), [](QWidget* p) { return new frmcampañaKELTO(p); });
}
