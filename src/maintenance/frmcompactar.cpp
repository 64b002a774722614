/*
 * Drives the screen that compacts the sibling system's database file. The constructor builds a
 * hidden progress panel and one action button, and load centres the screen and hides the panel.
 * The action calls CompactaArchivo on the sibling's file with the installation's sibling key,
 * shows the outcome and ends the program whether the compaction succeeded or not. CompactaConClave
 * runs the same compaction while ConexionCerrada keeps the program's connection closed. It reports
 * a failure with the exception's own text and does not end the program.
 */
#include "maintenance/frmcompactar.h"

#include "core/controles.h"
#include "maintenance/copias.h"
#include "maintenance/reparacion.h"
#include "platform/appfolder.h"
#include "platform/reloj.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "platform/widgets.h"

#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

frmCompactar::frmCompactar(QWidget* parent) : QDialog(parent) {
    setObjectName("frmCompactar");
    ui::preparaPantalla(this, "EJECUTAR", 3585, 1125);
    // No control box: the screen's only way out is its action.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // The panel is built hidden, and its two widgets are copied into the public members Mensaje
    // and Label14 so the rest of the screen reaches them directly.
    m_panel = creaPanel(this, QRect(4, 3, 231, 39), QString::fromUtf8("Procesando .... espere un momento"));
    Mensaje = m_panel.Mensaje;
    Label14 = m_panel.Label14;

    Command1 = Boton(this, "Command1", "&Ejecutar", QRect(70, 45, 100, 26));
    CmdSalir = Boton(this, "CmdSalir", "&Salir", QRect(70, 45, 100, 26));   // in the same place, never shown
    CmdSalir->setVisible(false);

    connect(Command1, &QPushButton::clicked, this, &frmCompactar::Command1_Click);
    connect(CmdSalir, &QPushButton::clicked, this, &frmCompactar::CmdSalir_Click);
}

void frmCompactar::load() {
    ui::centra(this);
    Mensaje->hide();
}

void frmCompactar::keyPressEvent(QKeyEvent* e) {
    // Escape is swallowed before QDialog sees it, because QDialog's own handling of Esc would
    // reject and close the screen; with no control box, the action button stays the only way out.
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

void frmCompactar::CmdSalir_Click() { close(); }

void frmCompactar::Command1_Click() {
    Mensaje->show();
    QCoreApplication::processEvents();    // the panel shows while the work runs
    // reloj is held from here until suelta below, across both the compaction and the message box.
    ui::Reloj reloj;
    bool fallo = false;
    try {
        // Only the file, the key and the compaction target are passed, so no copy of the file as
        // it stood is kept; a failure leaves the sibling's file untouched.
        mantenimiento::CompactaArchivo(appfolder::file(kArchivoHermana),
                                       InstallationSettings::current().siblingPassword,
                                       appfolder::file(kArchivoHermanaCompactada));
    } catch (const std::exception&) {
        fallo = true;    // the sibling's file is as it was
    }
    if (fallo)
        seams::sistema(this, "Error recuperando la base de datos...!!!", QMessageBox::Critical);
    else
        seams::sistema(this,
                       QString::fromUtf8("Se Ejecutó correctamente, el Sistema se va cerrar, vuelva a ingresar...!!!"),
                       QMessageBox::Information);
    // Both outcomes reach this point: the panel and the screen are hidden and the program ends, so
    // a failed compaction also ends the program once its message is dismissed.
    Mensaje->hide();
    reloj.suelta();
    hide();
    mantenimiento::TerminaTrasMantenimiento();
}

void frmCompactar::CompactaConClave() {
    Mensaje->show();
    QCoreApplication::processEvents();
    QString falla;
    {
        // The connection stays closed for exactly this block; the destructor reopens it at the
        // closing brace, before any message below is shown.
        ConexionCerrada cerrada(this);
        try {
            mantenimiento::CompactaArchivo(appfolder::file(kArchivoHermana),
                                           InstallationSettings::current().siblingPassword,
                                           appfolder::file(kArchivoHermanaCompactada));
        } catch (const std::exception& e) {
            // Only the text is kept here; it is shown once the block has ended and the connection
            // is open again.
            falla = QString::fromUtf8(e.what());
        }
    }
    Mensaje->hide();
    if (!falla.isEmpty()) {
        seams::sistema(this, falla, QMessageBox::Critical);
        return;
    }
    seams::message(this, QString::fromUtf8("Se compactó la base de datos correctamente"), QMessageBox::Ok,
                   QMessageBox::Information, NombreEjecutable() + " :Compactar base de datos");
}
