#include "maintenance/archivos.h"

#include "platform/appfolder.h"
#include "platform/seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Archivos {
namespace {

constexpr int kLargoMaximo = 149;

QStringList lineasDe(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString texto = QString::fromUtf8(f.readAll());
    texto.replace("\r\n", "\n");
    texto.replace('\r', '\n');
    QStringList lineas = texto.split('\n');
    if (!lineas.isEmpty() && lineas.last().isEmpty()) lineas.removeLast();
    return lineas;
}

// "[Name]" -> "Name"; an empty text when the line opens no section.
QString seccionDe(const QString& linea) {
    const QString t = linea.trimmed();
    if (!t.startsWith('[')) return QString();
    const int fin = t.indexOf(']');
    return fin > 0 ? t.mid(1, fin - 1).trimmed() : QString();
}

bool esClave(const QString& linea, const QString& key, QString* valor = nullptr) {
    const QString t = linea.trimmed();
    if (t.startsWith(';')) return false;
    const int igual = t.indexOf('=');
    if (igual <= 0) return false;
    if (t.left(igual).trimmed().compare(key, Qt::CaseInsensitive) != 0) return false;
    if (valor) *valor = t.mid(igual + 1).trimmed();
    return true;
}

}  // namespace

QString LeeIni(const QString& FilePath, const QString& Section, const QString& Key) {
    bool dentro = false;
    for (const QString& linea : lineasDe(FilePath)) {
        if (linea.trimmed().startsWith('[')) {
            dentro = seccionDe(linea).compare(Section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString valor;
        if (dentro && esClave(linea, Key, &valor)) {
            // A value written between quotes is read without them.
            if (valor.size() >= 2 && ((valor.startsWith('"') && valor.endsWith('"')) ||
                                      (valor.startsWith('\'') && valor.endsWith('\''))))
                valor = valor.mid(1, valor.size() - 2);
            return valor.left(kLargoMaximo);
        }
    }
    return QString("");
}

bool EscribeIni(const QString& Section, const QString& Key, const QString& Value, const QString& FilePath) {
    // A line break in a value would write a line of its own.
    if (Value.contains('\n') || Value.contains('\r') || Section.isEmpty() || Key.isEmpty()) return false;
    QStringList lineas = lineasDe(FilePath);
    const QString nueva = Key + "=" + Value;
    int inicio = -1, fin = int(lineas.size());   // the section's lines: (inicio, fin)
    for (int i = 0; i < lineas.size(); ++i) {
        if (!lineas[i].trimmed().startsWith('[')) continue;
        if (inicio >= 0) { fin = i; break; }
        if (seccionDe(lineas[i]).compare(Section, Qt::CaseInsensitive) == 0) inicio = i;
    }
    if (inicio < 0) {
        if (!lineas.isEmpty() && !lineas.last().trimmed().isEmpty()) lineas << QString();
        lineas << "[" + Section + "]" << nueva;
    } else {
        bool hecho = false;
        for (int i = inicio + 1; i < fin && !hecho; ++i)
            if (esClave(lineas[i], Key)) { lineas[i] = nueva; hecho = true; }
        if (!hecho) {
            int despues = fin;    // after the section's last line that is not blank
            while (despues - 1 > inicio && lineas[despues - 1].trimmed().isEmpty()) --despues;
            lineas.insert(despues, nueva);
        }
    }
    QSaveFile f(FilePath);
    if (!f.open(QIODevice::WriteOnly)) return false;
    ::fchmod(f.handle(), 0600);    // owner-only from its first byte, whatever the umask
    f.write((lineas.join("\r\n") + "\r\n").toUtf8());
    return f.commit();
}

bool ExisteArchivo(const QString& Path) {
    if (Path.isEmpty()) return false;
    return QFileInfo::exists(Path);
}

QString DameRutaAplicacion() {
    QString p = QDir::toNativeSeparators(appfolder::path());
    if (!p.endsWith(QDir::separator())) p += QDir::separator();
    return p;
}

bool CopiaArchivo(const QString& Source, const QString& Target, QString* error) {
    auto falla = [error](const QString& texto) {
        if (error) *error = texto;
        return false;
    };
    QFile origen(Source);
    if (!origen.open(QIODevice::ReadOnly))
        return falla("No se pudo leer el archivo " + Source + ": " + origen.errorString());
    QSaveFile destino(Target);
    if (!destino.open(QIODevice::WriteOnly))
        return falla("No se pudo escribir el archivo " + Target + ": " + destino.errorString());
    ::fchmod(destino.handle(), 0600);
    QByteArray bloque;
    for (;;) {
        bloque = origen.read(1 << 20);
        if (bloque.isEmpty()) break;
        if (destino.write(bloque) != bloque.size()) {
            destino.cancelWriting();
            return falla("No se pudo escribir el archivo " + Target + ": " + destino.errorString());
        }
    }
    if (origen.error() != QFileDevice::NoError) {
        destino.cancelWriting();
        return falla("No se pudo leer el archivo " + Source + ": " + origen.errorString());
    }
    if (!destino.commit()) return falla("No se pudo escribir el archivo " + Target + ": " + destino.errorString());
    appfolder::restrictToOwner(Target);
    return true;
}

bool CreaCarpetaPrivada(const QString& Path) {
    const QByteArray ruta = QFile::encodeName(Path);
    if (::mkdir(ruta.constData(), 0700) == 0) return true;
    if (errno != EEXIST) return false;
    // One made before, or by hand: only its owner keeps anything in it.
    struct stat st {};
    if (::lstat(ruta.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid()) ::chmod(ruta.constData(), st.st_mode & 0700);
    return true;
}

}  // namespace Archivos

void UbicacionRecordada::lee(const QString& settingsFolder) {
    propuesto = seams::now().toString("dd_MM_yyyy");
    carpeta = settingsFolder;
    nombre.clear();
    const QString ini = QDir(settingsFolder).filePath(kArchivoIni);
    if (!Archivos::ExisteArchivo(ini)) return;
    carpeta = Archivos::LeeIni(ini, kSeccionIni, kClaveDirCopia);
    nombre = Archivos::LeeIni(ini, kSeccionIni, kClaveNombreCopia);
    if (carpeta.trimmed().isEmpty()) carpeta = settingsFolder;
    if (nombre.trimmed().isEmpty()) nombre.clear();
}

void UbicacionRecordada::escribe(const QString& settingsFolder) const {
    // Without its folder there is nowhere to keep the memory; nothing is said.
    if (!QFileInfo(settingsFolder).isDir()) return;
    const QString ini = QDir(settingsFolder).filePath(kArchivoIni);
    if (!carpeta.isEmpty()) Archivos::EscribeIni(kSeccionIni, kClaveDirCopia, carpeta, ini);
    if (!nombre.isEmpty()) Archivos::EscribeIni(kSeccionIni, kClaveNombreCopia, nombre, ini);
}

void UbicacionRecordada::recuerda(const QString& path) {
    const QFileInfo fi(path);
    nombre = fi.fileName();
    carpeta = QDir::toNativeSeparators(fi.absolutePath());
}
