/*
 * Runs the restore screen on top of PantallaCopia, using the data folder as its settings folder.
 * The restore action requires the administrator, asks for a .bak file starting from the remembered
 * location, confirms, and hands the path to mantenimiento::Restaura. On success it writes back the
 * remembered location, hides the screen and ends the program; on failure it shows the exception's
 * text and leaves the screen open. A hidden button copies the sibling system's database through
 * the shared compaction-and-save path.
 */
#include "maintenance/frmrestaurar.h"

#include "core/controles.h"
#include "core/globales.h"
#include "core/arranque.h"
#include "maintenance/copias.h"
#include "maintenance/restauracion.h"
#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/reloj.h"
#include "platform/seams.h"
#include "platform/settings.h"

#include <QDir>
#include <QPushButton>

frmRestaurar::frmRestaurar(QWidget* parent)
    : PantallaCopia(parent, "frmRestaurar", "RESTAURAR BASE DE DATOS", "Restaurar en :") {
    CmdRecuperar = Boton(this, "CmdRecuperar", "&Restaurar B.D.", QRect(160, 124, 110, 32));
    CmdSalir = Boton(this, "CmdSalir", "&Salir", QRect(290, 124, 110, 32));
    CmdCopiaseguridad = Boton(this, "CmdCopiaseguridad", "Crear Copia", QRect(420, 124, 110, 32));
    CmdCopiaseguridad->setVisible(false);

    connect(CmdRecuperar, &QPushButton::clicked, this, &frmRestaurar::CmdRecuperar_Click);
    connect(CmdSalir, &QPushButton::clicked, this, &frmRestaurar::CmdSalir_Click);
    connect(CmdCopiaseguridad, &QPushButton::clicked, this, &frmRestaurar::CmdCopiaseguridad_Click);
}

QString frmRestaurar::DameDirectorioAplicacion() const {
    QString p = appfolder::path();
    // The slash is added only when missing, so callers can append a file name directly; for
    // example, /data becomes /data/ and /data/ stays as it is.
    if (!p.endsWith('/')) p += '/';
    return p;
}

// Text2 shows the data folder with the platform's separators, while the remembered location is
// read from DameDirectorioAplicacion.
void frmRestaurar::load() { cargaComun(QDir::toNativeSeparators(appfolder::path())); }

void frmRestaurar::CmdRecuperar_Click() {
    // A restore replaces every account, the administrator's included.
    if (!EsAdministrador()) {
        seams::sistema(this, "Solo el Usuario Administrador, puede restaurar la base de datos...!!!");
        return;
    }
    // With no remembered file name the dialog opens at the folder alone; otherwise it proposes the
    // folder joined with that name.
    const QString inicial = m_ubicacion.nombre.isEmpty() ? m_ubicacion.carpeta
                                                         : QDir(m_ubicacion.carpeta).filePath(m_ubicacion.nombre);
    const QString ruta = seams::openFileName(this, QString(), inicial, "Backup (*.bak);;Todos los archivos (*)");
    // An empty path means the dialog was cancelled, and nothing is touched.
    if (ruta.isEmpty()) {
        seams::sistema(this, QString::fromUtf8("Restauración de la base de datos cancelada por el usuario"),
                       QMessageBox::Information);
        return;
    }
    if (seams::message(this, QString::fromUtf8("La base de datos será reemplazada, ¿Estas seguro?..."),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                       "Sistema") != QMessageBox::Yes)
        return;

    ui::Reloj reloj;
    try {
        mantenimiento::Restaura(ruta);
    } catch (const std::exception& e) {
        // The database in place is the one there was, and it is open again.
        reloj.suelta();
        seams::sistema(this, "Error recuperando la base de datos...!!!\n\n" + QString::fromUtf8(e.what()),
                       QMessageBox::Critical);
        return;
    }
    seams::sistema(this,
                   QString::fromUtf8("Restauración de la base de datos completada, el Sistema se va cerrar, "
                                     "vuelva a ingresar...!!!"),
                   QMessageBox::Information);
    reloj.suelta();
    // hide does not pass through done or closeEvent, so Unload is called here to write the
    // remembered location back; m_cargada makes any later call do nothing.
    Unload();
    hide();
    mantenimiento::TerminaTrasMantenimiento();
}

void frmRestaurar::CmdCopiaseguridad_Click() {
    // The lambda runs only after EligeYCopia has compacted the sibling's file and a destination
    // was chosen. It opens the sibling's database with the same key that checks the copy, and any
    // exception it throws is shown by EligeYCopia.
    const bool hecha = EligeYCopia([](const QString& ruta) {
        Database hermana;
        const QByteArray clave = InstallationSettings::current().siblingPassword;
        hermana.open(appfolder::file(kArchivoHermana), clave);
        mantenimiento::CopiaBaseDatos(hermana, ruta, clave);
    });
    if (hecha) seams::message(this, "Finished backup", QMessageBox::Ok, QMessageBox::Information, "BACKUP");
}
