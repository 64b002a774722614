#include "maintenance/backup.h"

#include "core/globales.h"
#include "maintenance/copias.h"
#include "platform/appfolder.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "platform/widgets.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Backup::Backup(QWidget* parent) : QDialog(parent) {
    setObjectName("Backup");
    ui::preparaPantalla(this, "BACKUP DE BASE DEDATOS", 7200, 2700);

    Label1 = new QLabel("Base de Datos:", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(12, 18, 90, 20);

    Text2 = new QLineEdit(this);
    Text2->setObjectName("Text2");
    Text2->setGeometry(104, 16, 360, 22);
    Text2->setReadOnly(true);
    ui::instalaCampo(Text2, {});

    m_panel = creaPanel(this, QRect(12, 50, 452, 56), QString::fromUtf8("en proceso ...."));
    Mensaje = m_panel.Mensaje;
    Label14 = m_panel.Label14;

    CmdCopiaseguridad = new QPushButton("Crear Copia", this);
    CmdCopiaseguridad->setObjectName("CmdCopiaseguridad");
    CmdCopiaseguridad->setGeometry(120, 124, 110, 32);
    CmdSalir = new QPushButton("&Salir", this);
    CmdSalir->setObjectName("CmdSalir");
    CmdSalir->setGeometry(250, 124, 110, 32);
    for (QPushButton* b : {CmdCopiaseguridad, CmdSalir}) b->setAutoDefault(false);

    connect(CmdCopiaseguridad, &QPushButton::clicked, this, &Backup::CmdCopiaseguridad_Click);
    connect(CmdSalir, &QPushButton::clicked, this, &Backup::CmdSalir_Click);
}

QString Backup::DameDirectorioAplicacion() const {
    return QDir(appfolder::path()).filePath("Backup") + "/";
}

void Backup::load() {
    ui::centra(this);
    Text2->setText(QDir::toNativeSeparators(appfolder::file(kArchivoBaseDatos)));
    Mensaje->hide();
    try {
        appfolder::ensureSubfolder("Backup");
    } catch (const std::exception&) {
        // without the folder the screen still works; its memory is not kept
    }
    m_ubicacion.lee(DameDirectorioAplicacion());
    m_cargada = true;
}

void Backup::Unload() {
    if (!m_cargada) return;
    m_cargada = false;
    m_ubicacion.escribe(DameDirectorioAplicacion());
}

void Backup::done(int r) {
    Unload();
    QDialog::done(r);
}

void Backup::closeEvent(QCloseEvent* e) {
    Unload();
    QDialog::closeEvent(e);
}

void Backup::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return;    // Esc does nothing here
    QDialog::keyPressEvent(e);
}

void Backup::CmdSalir_Click() { close(); }

void Backup::CompactaBaseDatos() {
    mantenimiento::CursorEspera reloj;
    Mensaje->show();
    try {
        mantenimiento::CompactaHermana(DameDirectorioAplicacion(),
                                       [this](const QString& t) { muestraTexto(m_panel, t); });
    } catch (const std::exception& e) {
        // The sibling's file stays as it was; the backup of our own database goes on.
        reloj.suelta();
        seams::message(this, QString::fromUtf8(e.what()), QMessageBox::Ok, QMessageBox::NoIcon);
        return;
    }
    reloj.suelta();
    muestraTexto(m_panel, QString::fromUtf8("Base de datos compactada"));
}

void Backup::CmdCopiaseguridad_Click() {
    CompactaBaseDatos();
    const QString carpeta = m_ubicacion.carpeta.isEmpty() ? DameDirectorioAplicacion() : m_ubicacion.carpeta;
    QString ruta = seams::saveFileName(this, QString(), QDir(carpeta).filePath(m_ubicacion.propuesto),
                                       "Ficheros de proyecto (*.bak)");
    if (ruta.isEmpty()) {    // cancelled: nothing is copied or remembered
        Mensaje->hide();
        return;
    }
    if (QFileInfo(ruta).suffix().isEmpty()) ruta += ".bak";
    try {
        muestraTexto(m_panel, "Copiando copia de seguridad");
        mantenimiento::CopiaBaseDatos(gConexion, ruta, InstallationSettings::current().databasePassword);
    } catch (const std::exception& e) {
        Mensaje->hide();
        seams::message(this, QString::fromUtf8(e.what()), QMessageBox::Ok, QMessageBox::NoIcon);
        return;
    }
    m_ubicacion.recuerda(ruta);
    Mensaje->hide();
    seams::sistema(this, "El Backup de la Base de Datos ha culminado satisfactoriamente...!!!",
                   QMessageBox::Information);
}
