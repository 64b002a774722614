// restauracion.h — what a chosen file must be before it takes the database's
// place, and the restore itself. The file is looked at through one open
// descriptor (a regular file, of a size that fits, whose first page opens
// with the installation's key) before any of it is copied; the private copy
// is then checked whole (sound, the program's own objects and nothing else,
// the administrator's account) before the swap.
#pragma once
#include <QMap>
#include <QString>

namespace mantenimiento {

// The program's own objects, as its schema creates them: "type name" -> the
// table it belongs to and its statement, without comments and with blanks
// folded.
const QMap<QString, QString>& EsquemaDelSistema();

// What differs between a file's objects and the program's: a sentence that
// names the foreign, missing and altered ones; empty when they match.
QString DiferenciasDeEsquema(const QMap<QString, QString>& archivo);

// A statement as stored by the engine, without comments and with every run
// of blanks made one space, so that only what it says is compared.
QString SentenciaNormalizada(const QString& sql);

// Replaces the database with the chosen file, once the file has passed every
// check: the database is kept aside as kArchivoAnterior and the checked copy
// renamed in its place; the connection then stays closed (the program
// ends). On any failure the database stays byte for byte as it was, the
// connection is open again, and Falla is thrown with the reason to show.
void Restaura(const QString& elegido);

}  // namespace mantenimiento
