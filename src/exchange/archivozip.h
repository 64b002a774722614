// archivozip.h — taking in a password-protected archive of six dBase files:
// the judgement of the picked name, the extraction into the working folder,
// the check of the six files, their import as tables, and the clean-up of
// both. The receive screen (exchange packages) and the catalog update
// (catalog archives) share it; each describes its archive with one
// ArchivoIntercambio. No widget.
#pragma once
#include "exchange/tabladbf.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// What tells one kind of archive from the other.
struct ArchivoIntercambio {
    QList<TablaDbf> importacion;   // the tables, in the order they are imported (each from its own file)
    QStringList verificacion;      // the files, in the order they are checked
    QStringList borrado;           // the files, in the order they are deleted
    QStringList eliminacion;       // the tables, in the order they are dropped
    QString finEstado;             // the end of the status line after an extraction (".zip " or ".zip")
    QString corrida;               // the name of each run's own folder in the working folder ("recepcion")
};

namespace archivozip {

// Largest size an entry may declare; a package of a million rows stays well below it.
inline constexpr qint64 kTamanoMaximo = qint64(1) << 30;

// A picked file's name is an archive's when it has a dot that is not its
// first character and the text after the first dot is "ZIP" in any letter
// case. raiz, when given, receives the text before the first dot ("" when
// the name has no dot or starts with one).
bool NombreValido(const QString& nombre, QString* raiz = nullptr);

// Extracts the archive's files into the working folder with the password.
// Only the expected names are taken (by the last part of an entry's name,
// letter case ignored), written under their own spelling; the folder loses
// those names first, so nothing left by an earlier receive is ever taken for
// part of this archive. Returns the expected files the archive lacks.
// Throws ZipError: WrongPassword, Refused (a dangerous or doubled entry, one
// without a password, an absurd size), Failed (unreadable).
QStringList Desempaqueta(const QString& zip, const QString& trabajo, const ArchivoIntercambio& a,
                         const QByteArray& clave);

// True when all the expected files lie in the working folder.
bool VerificaArchivos(const QString& trabajo, const ArchivoIntercambio& a);

// Imports every file as its table, in the archive's order; avance receives
// each table's name once it has been imported. A file that cannot be read
// throws DbfError (or DbError) naming it.
void ImportaTablas(Database& db, const QString& trabajo, const ArchivoIntercambio& a,
                   const std::function<void(const QString&)>& avance = {});

// Deletes the expected files from the working folder, in any letter case;
// other files stay. A file that cannot be deleted is left for the next
// extraction, which clears it first.
void BorraArchivosTemporales(const QString& trabajo, const ArchivoIntercambio& a);

// Drops the imported tables that exist.
void EliminaTablasTemporales(Database& db, const ArchivoIntercambio& a);

}  // namespace archivozip
