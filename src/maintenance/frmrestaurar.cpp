#include "maintenance/frmrestaurar.h"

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

frmRestaurar::frmRestaurar(QWidget* parent) : QDialog(parent) {
    setObjectName("frmRestaurar");
    ui::preparaPantalla(this, "RESTAURAR BASE DE DATOS", 7200, 2700);

    Label1 = new QLabel("Restaurar en :", this);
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

    CmdRecuperar = new QPushButton("&Restaurar B.D.", this);
    CmdRecuperar->setObjectName("CmdRecuperar");
    CmdRecuperar->setGeometry(120, 124, 110, 32);
    CmdSalir = new QPushButton("&Salir", this);
    CmdSalir->setObjectName("CmdSalir");
    CmdSalir->setGeometry(250, 124, 110, 32);
    CmdCopiaseguridad = new QPushButton("Crear Copia", this);
    CmdCopiaseguridad->setObjectName("CmdCopiaseguridad");
    CmdCopiaseguridad->setGeometry(350, 124, 100, 32);
    CmdCopiaseguridad->setVisible(false);
    for (QPushButton* b : {CmdRecuperar, CmdSalir, CmdCopiaseguridad}) b->setAutoDefault(false);

    connect(CmdRecuperar, &QPushButton::clicked, this, &frmRestaurar::CmdRecuperar_Click);
    connect(CmdSalir, &QPushButton::clicked, this, &frmRestaurar::CmdSalir_Click);
    connect(CmdCopiaseguridad, &QPushButton::clicked, this, &frmRestaurar::CmdCopiaseguridad_Click);
}

QString frmRestaurar::DameDirectorioAplicacion() const {
    QString p = appfolder::path();
    if (!p.endsWith('/')) p += '/';
    return p;
}

void frmRestaurar::load() {
    ui::centra(this);
    Text2->setText(QDir::toNativeSeparators(appfolder::path()));
    Mensaje->hide();
    m_ubicacion.lee(DameDirectorioAplicacion());
    m_cargada = true;
}

void frmRestaurar::Unload() {
    if (!m_cargada) return;
    m_cargada = false;
    m_ubicacion.escribe(DameDirectorioAplicacion());
}

void frmRestaurar::done(int r) {
    Unload();
    QDialog::done(r);
}

void frmRestaurar::closeEvent(QCloseEvent* e) {
    Unload();
    QDialog::closeEvent(e);
}

void frmRestaurar::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return;    // Esc does nothing here
    QDialog::keyPressEvent(e);
}

void frmRestaurar::CmdSalir_Click() { close(); }

void frmRestaurar::CmdRecuperar_Click() {
    const QString inicial = m_ubicacion.nombre.isEmpty() ? m_ubicacion.carpeta
                                                         : QDir(m_ubicacion.carpeta).filePath(m_ubicacion.nombre);
    const QString ruta = seams::openFileName(this, QString(), inicial, "Backup (*.bak);;all files (*)");
    if (ruta.isEmpty()) {
        seams::sistema(this, QString::fromUtf8("Restauración de la base de datos cancelada por el usuario"),
                       QMessageBox::Information);
        return;
    }
    if (seams::message(this, QString::fromUtf8("La base de datos será reemplazada, ¿Estas seguro?..."),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                       "Sistema") != QMessageBox::Yes)
        return;

    mantenimiento::CursorEspera reloj;
    try {
        mantenimiento::Restaura(ruta);
    } catch (const std::exception&) {
        // The database in place is the one there was, and it is open again.
        reloj.suelta();
        seams::sistema(this, "Error recuperando la base de datos...!!!", QMessageBox::Critical);
        return;
    }
    seams::sistema(this,
                   QString::fromUtf8("Restauración de la base de datos completada, el Sistema se va cerrar, "
                                     "vuelva a ingresar...!!!"),
                   QMessageBox::Information);
    reloj.suelta();
    Unload();
    hide();
    mantenimiento::TerminaPrograma();
}

void frmRestaurar::CompactaBaseDatos() {
    mantenimiento::CursorEspera reloj;
    Mensaje->show();
    try {
        mantenimiento::CompactaHermana(DameDirectorioAplicacion(),
                                       [this](const QString& t) { muestraTexto(m_panel, t); });
    } catch (const std::exception& e) {
        reloj.suelta();
        seams::message(this, QString::fromUtf8(e.what()), QMessageBox::Ok, QMessageBox::NoIcon);
        return;
    }
    reloj.suelta();
    muestraTexto(m_panel, QString::fromUtf8("Base de datos compactada"));
}

void frmRestaurar::CmdCopiaseguridad_Click() {
    CompactaBaseDatos();
    const QString carpeta = m_ubicacion.carpeta.isEmpty() ? DameDirectorioAplicacion() : m_ubicacion.carpeta;
    QString ruta = seams::saveFileName(this, QString(), QDir(carpeta).filePath(m_ubicacion.propuesto),
                                       "Ficheros de proyecto (*.bak)");
    if (ruta.isEmpty()) {
        Mensaje->hide();
        return;
    }
    if (QFileInfo(ruta).suffix().isEmpty()) ruta += ".bak";
    try {
        muestraTexto(m_panel, "Copiando copia de seguridad");
        Database hermana;
        const QByteArray clave = InstallationSettings::current().siblingPassword;
        hermana.open(appfolder::file(kArchivoHermana), clave);
        mantenimiento::CopiaBaseDatos(hermana, ruta, clave);
    } catch (const std::exception& e) {
        Mensaje->hide();
        seams::message(this, QString::fromUtf8(e.what()), QMessageBox::Ok, QMessageBox::NoIcon);
        return;
    }
    m_ubicacion.recuerda(ruta);
    Mensaje->hide();
    seams::message(this, "Finished backup", QMessageBox::Ok, QMessageBox::Information, "BACKUP");
}
