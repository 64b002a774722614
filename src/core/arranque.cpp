/*
 * Keeps the one main window and an "ended" flag as file-level state that every function here reads
 * or sets. MuestraPrincipal creates the window on its first call and only re-captions and re-shows
 * it afterwards. MuestraPasoCadena and TerminaPrograma end the run through that flag and the event
 * loop, and OlvidaPrincipal clears both so a test can start again. The login checks and the
 * data-folder lock sit beside them.
 */
#include "core/arranque.h"

#include "core/frmprincipal.h"
#include "core/globales.h"
#include "core/pantallas.h"
#include "platform/appfolder.h"
#include "platform/folderlock.h"
#include "platform/seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QScreen>

namespace {
// A QPointer reads null once the window is destroyed, so each function that uses it checks it
// first.
QPointer<frmPrincipal> gPrincipal;
bool gTerminado = false;
}  // namespace

void MuestraPrincipal(const QString& titulo) {
    if (!gPrincipal) {
        gPrincipal = new frmPrincipal();
        // The window survives being closed, so later calls reuse the same instance and its loaded
        // state; only OlvidaPrincipal deletes it.
        gPrincipal->setAttribute(Qt::WA_DeleteOnClose, false);
        gPrincipal->load();
        // Where no window manager maximises it, it takes the screen itself.
        if (QScreen* s = gPrincipal->screen()) gPrincipal->setGeometry(s->availableGeometry());
    }
    gPrincipal->setWindowTitle(titulo + " - " + gPuntoDigitacion.toString());
    gPrincipal->EscribePanel(4, gPuntoDigitacion.toString());
    gPrincipal->showMaximized();
}

frmPrincipal* Principal() { return gPrincipal; }

bool PrincipalVisible() { return gPrincipal && gPrincipal->isVisible(); }

void EscribePanel(int panel, const QString& texto) {
    if (gPrincipal) gPrincipal->EscribePanel(panel, texto);
}

void MuestraPasoCadena(const QString& pantalla) {
    if (pantallas::existe(pantalla)) pantallas::muestra(pantalla);
    // Runs after the step returns, so a missing screen and a step that left without raising the
    // main window both end the program.
    if (!PrincipalVisible()) TerminaPrograma();
}

void TerminaPrograma() {
    // Set before closing the window so that code woken by Cierra already sees ProgramaTerminado()
    // as true.
    gTerminado = true;
    if (gPrincipal) gPrincipal->Cierra();
    QCoreApplication::exit(0);
}

bool ProgramaTerminado() { return gTerminado; }

void OlvidaPrincipal() {
    delete gPrincipal.data();
    gPrincipal = nullptr;
    gTerminado = false;
}

bool EsAdministrador() {
    // ASCII only: Unicode upper-casing turns other letters into "I" or "S"
    // ("admın" with a dotless i would pass).
    const QString u = gUsuario.toString();
    // Anything other than five characters fails at once, e.g. "ADMIN1" or an empty code.
    if (u.size() != 5) return false;
    for (const QChar c : u)
        if (c.unicode() > 127) return false;
    // Every character here is ASCII, so the comparison only has a-z and A-Z to fold.
    return u.compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0;
}

bool LoginValido(const QString& login) {
    if (login.isEmpty()) return false;
    for (const QChar c : login) {
        const char16_t u = c.unicode();
        // Blanks, punctuation and letters outside ASCII fail, e.g. "juan.p" or "peña".
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))) return false;
    }
    return true;
}

bool TomaCarpetaDatos(FolderLock& bloqueo) {
    // A lock this object already holds passes without a second attempt, so the call can be
    // repeated safely within the run.
    if (bloqueo.isLocked() || bloqueo.tryLock(appfolder::path())) return true;
    if (bloqueo.heldElsewhere())
        seams::message(nullptr, QString::fromUtf8("El sistema ya se está ejecutando con esta base de datos."),
                       QMessageBox::Ok, QMessageBox::Warning);
    else
        seams::sistema(nullptr,
                       QString::fromUtf8("No se puede asegurar la carpeta de datos %1: %2")
                           .arg(QDir::toNativeSeparators(appfolder::path()), bloqueo.reason()),
                       QMessageBox::Critical);
    return false;
}
