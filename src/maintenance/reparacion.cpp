/*
 * Holds the administrator's repair and compaction routines for the sibling system's database, each
 * asking or reporting through message boxes. ConexionCerrada closes the global connection in its
 * constructor and reopens it through AbreConexion in its destructor. ReparaBaseDatos and
 * CompactaConRenombre therefore do their file work inside a block and show their result only after
 * the connection is back. RepairDatabaseX repairs without closing the connection and reports the
 * engine's result code when the failure is a Falla.
 */
#include "maintenance/reparacion.h"

#include "core/globales.h"
#include "core/modulo.h"
#include "maintenance/archivos.h"
#include "maintenance/copias.h"
#include "platform/appfolder.h"
#include "platform/seams.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QFile>

QString NombreEjecutable() { return QCoreApplication::applicationName(); }

ConexionCerrada::ConexionCerrada(QWidget* parent) : m_parent(parent) { gConexion.close(); }

// A destructor must not throw, so a failure to reopen is caught and shown here instead of
// propagating.
ConexionCerrada::~ConexionCerrada() {
    try {
        AbreConexion();
    } catch (const std::exception& e) {
        seams::sistema(m_parent, QString::fromUtf8(e.what()), QMessageBox::Critical);
    }
}

void RepairDatabaseX(QWidget* parent) {
    if (seams::message(parent, QString::fromUtf8("¿Desea reparar la base de datos Quenvar?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon) != QMessageBox::Yes)
        return;
    try {
        mantenimiento::ReparaArchivo(appfolder::file(kArchivoHermana), InstallationSettings::current().siblingPassword);
    } catch (const mantenimiento::Falla& f) {
        seams::message(parent,
                       QString::fromUtf8("¡Falló Repair!\nNúmero de error: ") + QString::number(f.codigo()) + "\n" +
                           f.descripcion(),
                       QMessageBox::Ok, QMessageBox::NoIcon);
        return;
    } catch (const std::exception& e) {
        seams::message(parent, QString::fromUtf8("¡Falló Repair!\nNúmero de error: 0\n") + QString::fromUtf8(e.what()),
                       QMessageBox::Ok, QMessageBox::NoIcon);
        return;
    }
    seams::message(parent, QString::fromUtf8("¡Fin del procedimiento reparar!"), QMessageBox::Ok, QMessageBox::NoIcon);
}

void EjecutaReparacion(QWidget* parent) { RepairDatabaseX(parent); }

void ReparaBaseDatos(QWidget* parent) {
    if (seams::message(parent,
                       QString::fromUtf8("Se va a intentar reparar la base de datos, Previamente se va a hacer una "
                                         "copia de la misma por si llega a ocurrir algùn error. Presione Si para "
                                         "continuar"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Information,
                       NombreEjecutable()) != QMessageBox::Yes)
        return;
    QString falla;
    {
        // The enclosing braces end ConexionCerrada's life before the messages below, so the
        // connection is open again when they show.
        ConexionCerrada cerrada(parent);
        try {
            const QString archivo = appfolder::file(kArchivoHermana);
            QString error;
            // The copy is made before the repair; if it cannot be made, the repair is not
            // attempted and the copy's error text is reported.
            if (!Archivos::CopiaArchivo(archivo, appfolder::file(kArchivoHermanaAntesDeReparar), &error))
                throw mantenimiento::Falla(0, error);
            mantenimiento::ReparaArchivo(archivo, InstallationSettings::current().siblingPassword);
        } catch (const std::exception& e) {
            falla = QString::fromUtf8(e.what());
        }
    }
    if (!falla.isEmpty()) {
        seams::sistema(parent, falla, QMessageBox::Critical);
        return;
    }
    seams::message(parent, QString::fromUtf8("La base de datos se reparo con éxito"), QMessageBox::Ok,
                   QMessageBox::Information, NombreEjecutable() + " :Compactar base de datos");
}

void CompactaConRenombre(QWidget* parent) {
    bool fallo = false;
    {
        ConexionCerrada cerrada(parent);
        try {
            const QString dBase2 = appfolder::file("~dBase2.db");
            const QString dBase1 = appfolder::file("~dBase1.db");
            // Leftovers from an earlier run are removed first, so the ~dBase1.db kept afterwards
            // is the file as it stood before this compaction, and ~dBase2.db starts fresh.
            QFile::remove(dBase2);
            QFile::remove(dBase1);
            // The file as it was stays as ~dBase1.db; lock and journal files are the engine's and stay.
            mantenimiento::CompactaArchivo(appfolder::file(kArchivoHermana),
                                           InstallationSettings::current().siblingPassword, dBase2, dBase1);
        } catch (const std::exception&) {
            // Only the fact of failure is recorded; the exception's text is not shown.
            fallo = true;
        }
    }
    if (fallo)
        seams::message(parent, "Hubo un error al compactar la base de datos.", QMessageBox::Ok,
                       QMessageBox::Critical, NombreEjecutable() + ":Mensaje de error");
    else
        seams::message(parent, QString::fromUtf8("Se compactò la base de datos correctamente"), QMessageBox::Ok,
                       QMessageBox::Information, NombreEjecutable() + " :Compactar base de datos");
}
