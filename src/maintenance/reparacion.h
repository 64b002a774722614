// reparacion.h — the repair and renaming compaction of the sibling system's
// database, which the login screen keeps for the administrator's use.
#pragma once
#include <QString>

class QWidget;

// The program's executable name, the title of these routines' messages.
QString NombreEjecutable();

// Closes the connection for the life of a routine and opens it again at its
// end; a connection that does not open again is reported.
class ConexionCerrada {
public:
    explicit ConexionCerrada(QWidget* parent);
    ~ConexionCerrada();
    ConexionCerrada(const ConexionCerrada&) = delete;
    ConexionCerrada& operator=(const ConexionCerrada&) = delete;
private:
    QWidget* m_parent;
};

// Asks, then repairs the sibling's database; reports every failure.
void RepairDatabaseX(QWidget* parent = nullptr);
void EjecutaReparacion(QWidget* parent = nullptr);
// Asks, keeps a copy of the sibling's database, and repairs it.
void ReparaBaseDatos(QWidget* parent = nullptr);
// Compacts the sibling's database into "~dBase2.db" and puts it in place,
// keeping the file as it was as "~dBase1.db" until the next run.
void CompactaConRenombre(QWidget* parent = nullptr);

// Where ReparaBaseDatos keeps the sibling's database before repairing it.
inline constexpr const char* kArchivoHermanaAntesDeReparar = "quenvar.antes_de_reparar.db";
