/*
 * The backup screen is a PantallaCopia with two buttons. load prepares its settings folder and
 * hands the common loader the database path. The copy button runs EligeYCopia with
 * mantenimiento::CopiaBaseDatos as the copy step, using the global connection and the
 * installation's database password.
 */
#include "maintenance/backup.h"

#include "core/controles.h"
#include "core/globales.h"
#include "maintenance/archivos.h"
#include "maintenance/copias.h"
#include "platform/appfolder.h"
#include "platform/seams.h"
#include "platform/settings.h"

#include <QDir>
#include <QPushButton>

Backup::Backup(QWidget* parent)
    : PantallaCopia(parent, "Backup", "BACKUP DE BASE DEDATOS", "Base de Datos:") {
    CmdCopiaseguridad = Boton(this, "CmdCopiaseguridad", "Crear Copia", QRect(160, 124, 110, 32));
    CmdSalir = Boton(this, "CmdSalir", "&Salir", QRect(290, 124, 110, 32));

    connect(CmdCopiaseguridad, &QPushButton::clicked, this, &Backup::CmdCopiaseguridad_Click);
    connect(CmdSalir, &QPushButton::clicked, this, &Backup::CmdSalir_Click);
}

QString Backup::DameDirectorioAplicacion() const {
    // The trailing "/" lets callers append a file name directly.
    return QDir(appfolder::path()).filePath("Backup") + "/";
}

void Backup::load() {
    // Without the folder the screen still works; its memory is not kept.
    Archivos::CreaCarpetaPrivada(appfolder::file("Backup"));
    // The path is shown in native separators.
    cargaComun(QDir::toNativeSeparators(appfolder::file(kArchivoBaseDatos)));
}

void Backup::CmdCopiaseguridad_Click() {
    // The lambda receives the path chosen in the dialog. The message appears only when EligeYCopia
    // reports the copy done.
    const bool hecha = EligeYCopia([](const QString& ruta) {
        mantenimiento::CopiaBaseDatos(gConexion, ruta, InstallationSettings::current().databasePassword);
    });
    if (hecha)
        seams::sistema(this, "El Backup de la Base de Datos ha culminado satisfactoriamente...!!!",
                       QMessageBox::Information);
}
