#include "app/inicio.h"

#include "core/arranque.h"
#include "exchange/paquete.h"
#include "exchange/restos_envio.h"
#include "platform/appfolder.h"
#include "platform/safefile.h"

bool TomaCarpetaDatosYLimpia(FolderLock& bloqueo) {
    if (!TomaCarpetaDatos(bloqueo)) return false;
    const QString staging = appfolder::file(QString::fromLatin1(paquete::kCarpetaStaging));
    SafeFile::removeLeftovers({staging});
    envio::VaciaStaging(staging);
    return true;
}
