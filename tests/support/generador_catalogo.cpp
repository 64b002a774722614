/*
 * Builds a catalog archive for the tests from the file list in catalogo. Each listed file that is
 * not omitted gets a dBase table whose fields come from Campos and whose values follow the
 * catalog's field order, and it is optionally recoded to code page 850. The tables, plus any extra
 * paths, are then packed into the zip. Campos and EscribeArchivo read the same catalog, so the
 * field list and the values line up.
 */
#include "support/generador_catalogo.h"

#include "exchange/catalogo.h"
#include "platform/zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

namespace generador {

namespace {

// The Spanish letters from Windows-1252 to code page 850.
QByteArray aDos(const QByteArray& registros) {
    static const QHash<quint8, quint8> tabla = {
        {0xE1, 0xA0}, {0xE9, 0x82}, {0xED, 0xA1}, {0xF3, 0xA2}, {0xFA, 0xA3}, {0xF1, 0xA4}, {0xD1, 0xA5},
        {0xC1, 0xB5}, {0xC9, 0x90}, {0xCD, 0xD6}, {0xD3, 0xE0}, {0xDA, 0xE9}, {0xFC, 0x81}, {0xDC, 0x9A},
    };
    QByteArray r = registros;
    for (char& c : r) {
        const quint8 b = quint8(c);
        if (b >= 0x80) {
            // A byte the table lacks makes the whole archive fail rather than leave a Windows-1252
            // byte inside an 850 file.
            if (!tabla.contains(b)) throw std::runtime_error("letra sin equivalente en 850");
            c = char(tabla.value(b));
        }
    }
    return r;
}

void pasaADos(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadWrite)) throw std::runtime_error("no se puede abrir el dbf");
    QByteArray datos = f.readAll();
    // Bytes 8 and 9 of a dBase header hold its length, low byte first. Only the records after the
    // header are recoded.
    const int cabecera = quint8(datos[8]) | (quint8(datos[9]) << 8);
    datos = datos.left(cabecera) + aDos(datos.mid(cabecera));
    // Byte 29 of the header is the language driver; 0x02 marks code page 850.
    datos[29] = char(0x02);
    f.seek(0);
    // The recoding keeps every length, so writing over the file from the start replaces it whole.
    f.write(datos);
}

}  // namespace

QList<DbfField> Campos(const QString& archivo, const Opciones& o) {
    for (const catalogo::Archivo& a : catalogo::Archivos()) {
        if (a.archivo != archivo) continue;
        QList<DbfField> campos;
        for (const catalogo::Campo& c : a.campos) {
            DbfField f{o.mayusculas ? c.campo.toUpper() : c.campo, 'C', 60, 0};
            if (!o.todoTexto) {
                if (c.toma == catalogo::Toma::Entero16) f = {f.name, 'N', 6, 0};
                else if (c.toma == catalogo::Toma::Entero32) f = {f.name, 'N', 11, 0};
                else if (c.toma == catalogo::Toma::Numero) f = {f.name, 'N', 12, 0};
            }
            campos << f;
        }
        return campos;
    }
    // A name that no catalog file carries throws instead of giving an empty field list.
    throw std::invalid_argument("archivo de catalogo desconocido");
}

void EscribeArchivo(const QString& zip, const QMap<QString, Filas>& archivos, const QByteArray& clave,
                    const Opciones& o) {
    // The scratch folder sits beside the zip and is removed when tmp goes out of scope, after the
    // archive is written.
    QTemporaryDir tmp(QFileInfo(zip).absolutePath() + "/.generador-XXXXXX");
    if (!tmp.isValid()) throw std::runtime_error("sin carpeta temporal");
    QStringList rutas;
    for (const catalogo::Archivo& a : catalogo::Archivos()) {
        if (o.omitir.contains(a.archivo, Qt::CaseInsensitive)) continue;
        const QString ruta = tmp.filePath(a.archivo);
        {
            DbfTableWriter w(ruta, Campos(a.archivo, o));
            for (const QVariantMap& fila : archivos.value(a.archivo)) {
                QVariantList valores;
                // A field the row does not name gives an invalid QVariant, which is written as a
                // blank.
                for (const catalogo::Campo& c : a.campos) valores << fila.value(c.campo);
                w.append(valores);
            }
            w.close();
        }
        if (o.dos) pasaADos(ruta);
        rutas << ruta;
    }
    rutas << o.extra;
    // The zip tool adds to an archive that already exists, so any old archive is removed first.
    QFile::remove(zip);
    if (o.cifrado == Cifrado::Aes) {
        ZipArchive::create(zip, rutas, clave);
        return;
    }
    QProcess p;
    // -j stores the files without their folders, and -P gives the password for the tool's
    // traditional encryption.
    p.start("zip", QStringList{"-j", "-q", "-P", QString::fromLatin1(clave), zip} + rutas);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("zip -P fallo: " + p.readAllStandardError().toStdString());
}

}  // namespace generador
