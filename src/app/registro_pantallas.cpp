#include "app/registro_pantallas.h"

#include "core/pantallas.h"
#include "registration/frmcampanaKELTO_D1.h"

// Each subsystem adds its screens here as they come.
void RegistraPantallas() {
    pantallas::registra(QString::fromUtf8("frmcampañaKELTO_D1"), [](QWidget* p) { return new frmcampañaKELTO_D1(p); });
}
