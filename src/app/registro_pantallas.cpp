/*
 * Fills the screen registry with one factory per screen name; each factory builds a new screen
 * under the parent it is given. main calls this once, before the login screen is built, so every
 * name is in place before any screen asks for one. The string keys are what other code looks
 * screens up by, as FrmUsuario does with "frmconfigura" through pantallas::existe and
 * pantallas::muestra, so a key renamed here no longer matches those lookups.
 */
#include "app/registro_pantallas.h"

#include "catalogs/FrmUsuario.h"
#include "catalogs/frmPersonal.h"
#include "core/frmacerca.h"
#include "core/frmbuscar.h"
#include "core/frmconfigura.h"
#include "core/pantallas.h"
#include "exchange/FrmExportar.h"
#include "exchange/frmEnvioRango.h"
#include "exchange/frmRecepcion.h"
#include "exchange/frmactualiza.h"
#include "maintenance/backup.h"
#include "maintenance/frmcompactar.h"
#include "maintenance/frmrestaurar.h"
#include "registration/frmcampanaKELTO.h"
#include "registration/frmcampanaKELTO_D1.h"
#include "statistics/frmReportes_Varios.h"
#include "reports/frmcumplimiento.h"
#include "reports/frmCobertura.h"
#include "reports/frmConsolida.h"
#include "reports/frmProdu.h"
#include "reports/frmProduDig.h"
#include "reports/frmReporte.h"
#include "queries/frmRepetidos.h"
#include "queries/frmConsultaCarnet.h"
#include "queries/frmseguimiento.h"

// Each subsystem adds its screens here as they come.
void RegistraPantallas() {
    // Only construction happens in each lambda; nothing is shown here, and a screen exists only
    // when its name is asked for.
    pantallas::registra("frmconfigura", [](QWidget* p) { return new frmconfigura(p); });
    pantallas::registra("frmbuscar", [](QWidget* p) { return new frmbuscar(p); });
    // frmbuscarF is its own class beside frmbuscar, so the two names lead to different screens.
    pantallas::registra("frmbuscarF", [](QWidget* p) { return new frmbuscarF(p); });
    pantallas::registra("frmAcerca", [](QWidget* p) { return new frmAcerca(p); });
    pantallas::registra("Backup", [](QWidget* p) { return new Backup(p); });
    pantallas::registra("frmRestaurar", [](QWidget* p) { return new frmRestaurar(p); });
    pantallas::registra("frmCompactar", [](QWidget* p) { return new frmCompactar(p); });
    // The key holds an ñ, so it is built with fromUtf8; a lookup must use the same spelling,
    // accent included, to find it.
    pantallas::registra(QString::fromUtf8("frmcampañaKELTO"), [](QWidget* p) { return new frmcampañaKELTO(p); });
    pantallas::registra("FrmUsuario", [](QWidget* p) { return new FrmUsuario(p); });
    pantallas::registra("frmSupervisor", [](QWidget* p) { return new frmSupervisor(p); });
    pantallas::registra("frmVacunador", [](QWidget* p) { return new frmVacunador(p); });
    pantallas::registra("FrmExportar", [](QWidget* p) { return new FrmExportar(p); });
    pantallas::registra("frmactualiza", [](QWidget* p) { return new frmactualiza(p); });
    pantallas::registra("frmEnvioRango", [](QWidget* p) { return new frmEnvioRango(p); });
    pantallas::registra("frmRecepcion", [](QWidget* p) { return new frmRecepcion(p); });
    pantallas::registra("frmReportes_Varios", [](QWidget* p) { return new frmReportes_Varios(p); });
    // Same ñ key spelling as the other campaign screen, with the _D1 suffix telling the two apart.
    pantallas::registra(QString::fromUtf8("frmcampañaKELTO_D1"), [](QWidget* p) { return new frmcampañaKELTO_D1(p); });
    pantallas::registra("frmcumplimiento", [](QWidget* p) { return new frmcumplimiento(p); });
    pantallas::registra("frmReporte", [](QWidget* p) { return new frmReporte(p); });
    pantallas::registra("frmCobertura", [](QWidget* p) { return new frmCobertura(p); });
    pantallas::registra("frmConsolida", [](QWidget* p) { return new frmConsolida(p); });
    pantallas::registra("frmProdu", [](QWidget* p) { return new frmProdu(p); });
    pantallas::registra("frmProduDig", [](QWidget* p) { return new frmProduDig(p); });
    pantallas::registra("frmRepetidos", [](QWidget* p) { return new frmRepetidos(p); });
    pantallas::registra("frmConsultaCarnet", [](QWidget* p) { return new frmConsultaCarnet(p); });
    pantallas::registra("frmseguimiento", [](QWidget* p) { return new frmseguimiento(p); });
}
