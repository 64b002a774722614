// modulo2.h — what the exchange screens share: their working folders and the
// import of one dBase file as a table, with its progress label and its retry
// question.
#pragma once
#include "exchange/tabladbf.h"

#include <QString>

class QLabel;

// Creates the folder when it does not exist. Only its last level is made, so
// its parent must exist; a failure is thrown (std::runtime_error) to the
// caller's load.
void CreaCarpeta(const QString& carpeta);

// The working folder "Trabajo" of the data folder, whichever letter case it
// was created with (both screens that take in an archive share it).
QString CarpetaTrabajo();

// Imports the file of the listed table from the folder as a table of the
// same name (ImportaTabla), replacing an older one. After a first import the
// label reads "Se esta importando: " and the table's name; replacing a table
// that an earlier import left leaves the label as it was. Any failure asks
// the error's description with Yes and No: Yes tries again, No gives this
// table up and returns false.
bool ImportaTablaDbf(const TablaDbf& tabla, QLabel* etiqueta, const QString& carpeta);

// The message of an archive that lacks expected files: "El archivo zipeado no
// contiene los archivos esperados", then the names missing from the folder.
QString TextoArchivosFaltantes(const QString& carpeta, const QStringList& archivos);

// Writes the outcome of a receive or a catalog update into its status line:
// the first line of the text (ending in "…" when wider than the line), the
// whole of it as the line's tooltip.
void MuestraResultado(QLabel* estado, const QString& texto);
