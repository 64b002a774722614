/*
 * Keeps one list of view statements that find repeated Registro rows by card number, surname,
 * name, journey and dose, and creates them on the open connection where they are missing.
 * VistaDuplicados finds a definition by name with letter case ignored. CreaVistasDuplicados runs
 * each found statement only when gConexion lacks that view. TableExists and ObjectExists_20 look
 * in the sibling database, opened with the sibling password from the installation settings, and
 * create a fixed group of views on gConexion when the object is not found there. fExistTable asks
 * gConexion itself.
 */
#include "maintenance/vistas.h"

#include "core/globales.h"
#include "maintenance/copias.h"
#include "platform/appfolder.h"
#include "platform/seams.h"
#include "platform/settings.h"

#include <QMessageBox>
#include <optional>

const QList<DefinicionVista>& VistasDuplicados() {
    // Built on the first call and kept for the program's life, so the pointers VistaDuplicados
    // hands out stay valid. The "2" variants add NroDosis to the grouping, and DosisMax gives each
    // card's highest dose per journey.
    static const QList<DefinicionVista> vistas = {
        {"DupliCarnet",
         "CREATE VIEW DupliCarnet AS SELECT NROCARNET,NJornada FROM REGISTRO GROUP BY NROCARNET,NJornada "
         "HAVING COUNT(*)>1"},
        {"DupliApe",
         "CREATE VIEW DupliApe AS SELECT APELLIDOS,NOMBRE,NJornada FROM REGISTRO GROUP BY APELLIDOS,NOMBRE,NJornada "
         "HAVING COUNT(*)>1"},
        {"DupliCaApe",
         "CREATE VIEW DupliCaApe AS SELECT NROCARNET,APELLIDOS,NOMBRE,NJornada FROM REGISTRO GROUP BY "
         "NROCARNET,APELLIDOS,NOMBRE,NJornada HAVING COUNT(*)>1"},
        {"DupliCarnet2",
         "CREATE VIEW DupliCarnet2 AS SELECT NROCARNET,NJornada,NroDosis FROM REGISTRO GROUP BY "
         "NROCARNET,NJornada,NroDosis HAVING COUNT(*)>1"},
        {"DupliApe2",
         "CREATE VIEW DupliApe2 AS SELECT APELLIDOS,NOMBRE,NJornada,NroDosis FROM REGISTRO GROUP BY "
         "APELLIDOS,NOMBRE,NJornada,NroDosis HAVING COUNT(*)>1"},
        {"DupliCaApe2",
         "CREATE VIEW DupliCaApe2 AS SELECT NROCARNET,APELLIDOS,NOMBRE,NJornada,NroDosis FROM REGISTRO GROUP BY "
         "NROCARNET,APELLIDOS,NOMBRE,NJornada,NroDosis HAVING COUNT(*)>1"},
        {"DosisMax",
         "CREATE VIEW DosisMax AS SELECT NJornada, NroCarnet, Max(registro.NroDosiS) AS Dosis From registro "
         "GROUP BY NJornada, NroCarnet"},
    };
    return vistas;
}

// A linear search with letter case ignored: "dupliape" finds DupliApe, and an unknown name gives
// nullptr.
const DefinicionVista* VistaDuplicados(const QString& nombre) {
    for (const auto& v : VistasDuplicados())
        if (v.nombre.compare(nombre, Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

void CreaVistasDuplicados(const QStringList& nombres) {
    for (const QString& nombre : nombres) {
        const DefinicionVista* v = VistaDuplicados(nombre);
        // Names that are not in the list are passed over without any message.
        if (!v) continue;
        try {
            // A view already present is kept even if its text differs from the one here.
            if (!gConexion.viewExists(v->nombre)) gConexion.execScript(v->sql);
        } catch (const DbError&) {
            // a statement that cannot run is skipped, as the existing view is kept
        }
    }
}

bool fExistTable(const QString& strTableName) {
    // sqlite_master compares names byte for byte: letter case counts here.
    return gConexion.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {strTableName})
               .toLongLong() > 0;
}

namespace {

// The sibling system's database, or nothing when it does not open.
std::optional<bool> buscaEnHermana(const QString& tipo, const QString& nombre) {
    // Opening and querying share one try block, so a sibling that is missing, cannot be opened or
    // cannot be queried all give nullopt.
    try {
        Database hermana;
        hermana.open(appfolder::file(kArchivoHermana), InstallationSettings::current().siblingPassword);
        return hermana.scalar("SELECT count(*) FROM sqlite_master WHERE type = ? AND name = ? COLLATE NOCASE",
                              {tipo, nombre})
                   .toLongLong() > 0;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

bool TableExists(const QString& DatabaseName, const QString& TableName) {
    Q_UNUSED(DatabaseName);
    Q_UNUSED(TableName);
    const QString tabla = "DupliApe";
    bool existe = false;
    {
        // The open sits outside the try, so only a failed query is caught. The inner block closes
        // the sibling before any view is created on gConexion.
        Database hermana;   // a sibling's database that does not open goes to the caller
        hermana.open(appfolder::file(kArchivoHermana), InstallationSettings::current().siblingPassword);
        try {
            existe = hermana.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? "
                                    "COLLATE NOCASE",
                                    {tabla})
                         .toLongLong() > 0;
        } catch (const DbError&) {
            existe = false;
        }
    }
    // The card screens read the wide views; the narrow ones would lack their columns.
    if (!existe) CreaVistasDuplicados({"DupliCarnet", "DupliApe"});
    return existe;
}

bool ObjectExists_20(const QString& ObjectType, const QString& ObjectName, QWidget* parent) {
    std::optional<bool> hallado;
    // ObjectType is compared with letter case: "tables" falls through to the error message and
    // returns false without creating any view.
    if (ObjectType == "Tables") {
        hallado = buscaEnHermana("table", ObjectName);
    } else if (ObjectType == "Queries") {
        hallado = buscaEnHermana("view", ObjectName);
    } else if (ObjectType == "Forms" || ObjectType == "Modules" || ObjectType == "Reports" || ObjectType == "Macros") {
        hallado = false;    // a database of this engine keeps no such documents
    } else {
        seams::message(parent,
                       "Object Name \"" + ObjectType + "\" is an invalid argument to function ObjectExists_20!",
                       QMessageBox::Ok, QMessageBox::Critical, "ObjectExists_20");
        return false;
    }
    // Not found and not openable both lead on to creation. For example, ("Queries", "DupliApe2")
    // with no sibling file creates DupliCarnet2, DupliApe2 and DupliCaApe2, then returns false.
    if (hallado.value_or(false)) return true;
    // The group is chosen by an exact, case-sensitive match, while the sibling lookup ignored
    // case.
    if (ObjectName == "DupliApe") CreaVistasDuplicados({"DupliCarnet", "DupliApe", "DupliCaApe"});
    else if (ObjectName == "DupliApe2") CreaVistasDuplicados({"DupliCarnet2", "DupliApe2", "DupliCaApe2"});
    else if (ObjectName == "DosisMax") CreaVistasDuplicados({"DosisMax"});
    // Returns false even after creating views: the result speaks only of the sibling database.
    return false;
}
