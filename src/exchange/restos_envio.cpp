#include "exchange/restos_envio.h"

#include "exchange/paquete.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace envio {

int VaciaStaging(const QString& staging) {
    const QDir carpeta(staging);
    const QStringList archivos = paquete::Archivos();
    int borrados = 0;
    // Files and links only (a broken link is a "system" entry), never a folder.
    for (const QString& n : carpeta.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const bool delPaquete =
            n.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) ||
            std::any_of(archivos.begin(), archivos.end(), [&](const QString& a) { return a.compare(n, Qt::CaseInsensitive) == 0; });
        if (delPaquete && QFile::remove(carpeta.filePath(n))) ++borrados;
    }
    return borrados;
}

}  // namespace envio
