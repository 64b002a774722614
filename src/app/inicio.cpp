/*
 * Takes the data folder and, only once it is held, clears what an interrupted run left behind.
 */
#include "app/inicio.h"

#include "core/arranque.h"
#include "exchange/restos_envio.h"
#include "platform/safefile.h"

bool TomaCarpetaDatosYLimpia(FolderLock& bloqueo) {
    if (!TomaCarpetaDatos(bloqueo)) return false;
    SafeFile::removeLeftovers();
    intercambio::BorraCorridasInterrumpidas();
    return true;
}
