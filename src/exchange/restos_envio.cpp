/*
 * Sweeps the run folders left by interrupted sends, receives and catalog updates. It looks in the
 * staging folder under its exact name, and in the working folder under any letter case. The two
 * counts are summed.
 */
#include "exchange/restos_envio.h"

#include "exchange/catalogo.h"
#include "exchange/paquete.h"
#include "exchange/recepcion.h"
#include "exchange/toma.h"
#include "platform/appfolder.h"
#include "platform/workfolder.h"

namespace intercambio {

namespace {

int BorraCorridas(const QString& carpeta, WorkFolder::Lookup busqueda, const QStringList& corridas) {
    try {
        const auto trabajo = WorkFolder::openExisting(carpeta, busqueda);
        // An empty result from openExisting counts as zero runs removed.
        return trabajo ? RunFolder::sweep(*trabajo, corridas) : 0;
    } catch (const WorkFolderError&) {
        return 0;     // not the user's own folder: left as it is
    }
}

}  // namespace

int BorraCorridasInterrumpidas() {
    return BorraCorridas(appfolder::file(QString::fromLatin1(paquete::kCarpetaStaging)), WorkFolder::Exact,
                         {QString::fromLatin1(paquete::kCorridaEnvio)}) +
           BorraCorridas(CarpetaTrabajo(), WorkFolder::AnyCase,
                         {recepcion::Paquete().corrida, catalogo::Paquete().corrida});
}

}  // namespace intercambio
