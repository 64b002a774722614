// main.cpp — the program starts with the login screen over the installation's
// data folder, installing that folder on the first start.
#include "app/inicio.h"
#include "app/registro_pantallas.h"
#include "core/arranque.h"
#include "core/frmseguridad.h"
#include "platform/appfolder.h"
#include "platform/coredumps.h"
#include "platform/desktop.h"
#include "platform/folderlock.h"
#include "platform/runtimedir.h"
#include "platform/seams.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

int main(int argc, char* argv[]) {
    coredumps::disable();
    // Before Qt looks for it, so that it need not warn at start.
    runtimedir::ensure();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Kelto");
    QApplication::setApplicationName("VacunaKelto");
    desktop::setUp();
    // No display name: the window system would add it to every caption.
    seams::setApplicationTitle(QString::fromLatin1(kTituloAplicacion));
    // The chain of first-run screens closes one screen before it opens the
    // next; the program ends only where a screen says so.
    QApplication::setQuitOnLastWindowClosed(false);

    appfolder::set(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    QString assets = QDir(QCoreApplication::applicationDirPath()).filePath("assets");
#ifdef KELTO_BUILD_ASSETS
    if (!QDir(assets).exists()) assets = KELTO_BUILD_ASSETS;
#endif
    try {
        appfolder::installIfMissing(assets);
    } catch (const std::exception& e) {
        seams::sistema(nullptr, QString::fromUtf8(e.what()), QMessageBox::Critical);
        return 1;
    }
    // One running program per data folder, held until the process ends.
    // What a run that was killed left behind goes as soon as the lock is ours.
    FolderLock bloqueo;
    if (!TomaCarpetaDatosYLimpia(bloqueo)) return 1;

    RegistraPantallas();
    frmseguridad login;
    if (!login.load()) return 1;
    login.show();
    return app.exec();
}
