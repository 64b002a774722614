/*
 * Holds what the backup and restore screens share: a read-only line showing a path, a hidden
 * progress panel, and a remembered backup location read in cargaComun and written back by Unload.
 * EligeYCopia first compacts the sibling system's database through CompactaHermana, then asks for
 * a .bak destination. It hands that destination to the caller's copy function and remembers it
 * only when the copy did not throw. m_cargada pairs each load with at most one write of the
 * location, whichever of done, closeEvent or an explicit Unload comes first.
 */
#include "maintenance/pantallacopia.h"

#include "core/controles.h"
#include "maintenance/copias.h"
#include "platform/reloj.h"
#include "platform/seams.h"
#include "platform/widgets.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

PantallaCopia::PantallaCopia(QWidget* parent, const QString& nombre, const QString& titulo,
                             const QString& etiqueta)
    : QDialog(parent) {
    setObjectName(nombre);
    ui::preparaPantalla(this, titulo, 8400, 2700);   // wide enough for the database path

    Label1 = Control<QLabel>(this, "Label1", etiqueta, QRect(12, 18, 100, 20));

    Text2 = Control<QLineEdit>(this, "Text2", {}, QRect(116, 16, 432, 22));
    Text2->setReadOnly(true);
    ui::instalaCampo(Text2, {});

    m_panel = creaPanel(this, QRect(12, 50, 536, 56), QString::fromUtf8("en proceso ...."));
    Mensaje = m_panel.Mensaje;
    Label14 = m_panel.Label14;
}

void PantallaCopia::cargaComun(const QString& texto) {
    ui::centra(this);
    Text2->setText(texto);
    Mensaje->hide();
    m_ubicacion.lee(DameDirectorioAplicacion());
    // The flag is set last, so Unload writes the location only after it has been read.
    m_cargada = true;
}

void PantallaCopia::Unload() {
    // Unload can be reached from done, closeEvent and an explicit call; the flag lets only the
    // first of them write.
    if (!m_cargada) return;
    m_cargada = false;
    m_ubicacion.escribe(DameDirectorioAplicacion());
}

void PantallaCopia::done(int r) {
    Unload();
    QDialog::done(r);
}

void PantallaCopia::closeEvent(QCloseEvent* e) {
    Unload();
    QDialog::closeEvent(e);
}

void PantallaCopia::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return;    // Esc does nothing here
    QDialog::keyPressEvent(e);
}

void PantallaCopia::CmdSalir_Click() { close(); }

void PantallaCopia::CompactaBaseDatos() {
    ui::Reloj reloj;
    Mensaje->show();
    try {
        // Each progress text from CompactaHermana goes through muestraTexto, which repaints the
        // panel between steps.
        mantenimiento::CompactaHermana(DameDirectorioAplicacion(),
                                       [this](const QString& t) { muestraTexto(m_panel, t); });
    } catch (const std::exception& e) {
        // The sibling's file stays as it was; the copy goes on.
        reloj.suelta();
        seams::message(this, QString::fromUtf8(e.what()), QMessageBox::Ok, QMessageBox::NoIcon);
        return;
    }
    reloj.suelta();
    muestraTexto(m_panel, QString::fromUtf8("Base de datos compactada"));
}

bool PantallaCopia::EligeYCopia(const std::function<void(const QString& ruta)>& copia) {
    // A compaction failure is shown inside CompactaBaseDatos and does not stop the copy.
    CompactaBaseDatos();
    // An empty remembered folder falls back to the settings folder, and the dialog proposes the
    // remembered name inside it.
    const QString carpeta = m_ubicacion.carpeta.isEmpty() ? DameDirectorioAplicacion() : m_ubicacion.carpeta;
    QString ruta = seams::saveFileName(this, QString(), QDir(carpeta).filePath(m_ubicacion.propuesto),
                                       "Ficheros de proyecto (*.bak)");
    if (ruta.isEmpty()) {    // cancelled: nothing is copied or remembered
        Mensaje->hide();
        return false;
    }
    // Only a name with no suffix gets .bak appended; for example, copia becomes copia.bak, while
    // copia.old is used as typed.
    if (QFileInfo(ruta).suffix().isEmpty()) {
        ruta += ".bak";
        // The dialog asked before replacing the name without ".bak"; the file
        // really written may be another backup, which is not lost unasked.
        if (QFileInfo::exists(ruta) &&
            seams::message(this, QString::fromUtf8("Ya existe el archivo ") + QFileInfo(ruta).fileName() +
                                     QString::fromUtf8(". ¿Desea reemplazarlo?"),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) != QMessageBox::Yes) {
            Mensaje->hide();
            return false;
        }
    }
    try {
        muestraTexto(m_panel, "Copiando copia de seguridad");
        copia(ruta);
    } catch (const std::exception& e) {
        Mensaje->hide();
        seams::message(this, QString::fromUtf8(e.what()), QMessageBox::Ok, QMessageBox::NoIcon);
        return false;
    }
    // The location is remembered only after the copy returned without throwing.
    m_ubicacion.recuerda(ruta);
    Mensaje->hide();
    return true;
}
