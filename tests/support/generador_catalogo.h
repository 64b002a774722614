// generador_catalogo.h — writes a catalog archive as the outside producer
// does: six dBase files (or fewer, to test a missing one) packed with a
// password, either by our zip writer (AES) or by the zip tool with its
// traditional encryption. Rows are given as field → value; a field a row
// does not name is blank.
#pragma once
#include "platform/dbf.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

namespace generador {

using Filas = QList<QVariantMap>;

enum class Cifrado { Aes, Tradicional };

struct Opciones {
    Cifrado cifrado = Cifrado::Aes;
    bool dos = false;               // text in code page 850 (language driver 0x02) instead of Windows-1252
    bool todoTexto = false;         // every field a text field (to carry values a number field cannot)
    bool mayusculas = false;        // field names written in upper case
    QStringList omitir;             // files left out of the archive ("vreldist.dbf")
    QStringList extra;              // paths of further files packed beside the six
};

// The six files' rows by file name ("vrelesta.dbf"); a file not given is
// written without rows. Writes the archive at zip (replacing it); the dBase
// files are written in a scratch folder beside it and removed afterwards.
void EscribeArchivo(const QString& zip, const QMap<QString, Filas>& archivos, const QByteArray& clave,
                    const Opciones& opciones = {});

// The fields of a file as the generator writes them.
QList<DbfField> Campos(const QString& archivo, const Opciones& opciones = {});

}  // namespace generador
