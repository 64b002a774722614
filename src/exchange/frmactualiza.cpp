#include "exchange/frmactualiza.h"

#include "core/globales.h"
#include "exchange/actualiza.h"
#include "exchange/catalogo.h"
#include "exchange/modulo2.h"
#include "exchange/selectorzip.h"
#include "platform/action.h"
#include "platform/appfolder.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "platform/widgets.h"
#include "platform/zip.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr int kAncho = 8400;       // twips
constexpr int kAlto = 6300;

void repinta(QWidget* w) {
    w->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// An archive's name: a dot that is not its first character, and "ZIP" after the first dot.
bool NombreValido(const QString& nombre, QString* raiz) {
    const int punto = nombre.indexOf('.');
    *raiz = punto > 0 ? nombre.left(punto) : QString();
    return punto > 0 && nombre.mid(punto + 1).toUpper() == "ZIP";
}

}  // namespace

frmactualiza::frmactualiza(QWidget* parent) : QDialog(parent) {
    setObjectName("frmactualiza");
    ui::preparaPantalla(this, "ACTUALIZACION DE TABLAS", kAncho, kAlto);

    auto* Label1 = new QLabel(QString::fromUtf8("Ubicación :"), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(12, 8, 200, 20);
    selector = new SelectorZip(this);
    selector->colocaListas(QRect(12, 30, 250, 26), QRect(12, 60, 250, 200), QRect(272, 60, 264, 200));
    lblproceso = new QLabel(this);
    lblproceso->setObjectName("lblproceso");
    lblproceso->setAlignment(Qt::AlignCenter);
    lblproceso->setGeometry(272, 30, 264, 26);
    auto* Label3 = new QLabel(QString::fromUtf8("Ubicación del archivo :"), this);
    Label3->setObjectName("Label3");
    Label3->setGeometry(12, 268, 150, 22);
    txtarchivo = new QLineEdit(this);
    txtarchivo->setObjectName("txtarchivo");
    txtarchivo->setGeometry(164, 268, 372, 22);
    txtarchivo->setFrame(false);
    txtarchivo->setReadOnly(true);
    txtzip = new QLineEdit(this);
    txtzip->setObjectName("txtzip");
    txtzip->setReadOnly(true);
    txtzip->hide();
    label6 = new QPushButton(QString::fromUtf8("Procesando Actualización...espere"), this);
    label6->setObjectName("label6");
    label6->setGeometry(60, 110, 428, 60);
    const QColor fondo = ui::vbColor(0x00C0E0FF);
    label6->setStyleSheet(QStringLiteral("#label6 { background-color: %1; font-weight: bold; border: 1px solid #808080; }")
                              .arg(fondo.name()));
    label6->setAutoDefault(false);
    label6->hide();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setGeometry(12, 300, 524, 18);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    chameleonButton2 = new QPushButton("&Salir", this);
    chameleonButton2->setObjectName("chameleonButton2");
    chameleonButton2->setGeometry(12, 328, 120, 34);
    chameleonButton1 = new QPushButton("&Actualizar", this);
    chameleonButton1->setObjectName("chameleonButton1");
    chameleonButton1->setGeometry(416, 328, 120, 34);
    for (QPushButton* b : {chameleonButton1, chameleonButton2}) b->setAutoDefault(false);

    selector->alCambiarCarpeta = [this](const QString& c) { txtarchivo->setText(QDir::toNativeSeparators(c)); };
    selector->alPulsarArchivo = [this](const QString& n) { File1_Click(n); };
    connect(chameleonButton1, &QPushButton::clicked, this, [this] { chameleonButton1_Click(); });
    connect(chameleonButton2, &QPushButton::clicked, this, [this] { chameleonButton2_Click(); });
}

void frmactualiza::load() {
    ui::centra(this);
    m_cerrada = false;
    lblproceso->clear();
    chameleonButton1->setEnabled(false);
    label6->hide();
    ProgressBar1->hide();
    txtzip->clear();
    m_zip.clear();
    ui::runAction(this, [this] {
        const QString recepcion = QDir(appfolder::path()).filePath("Recepcion");
        CreaCarpeta(recepcion);
        selector->setCarpeta(recepcion);
        m_trabajo = QDir(appfolder::path()).filePath("Trabajo");
        CreaCarpeta(m_trabajo);
    });
}

void frmactualiza::File1_Click(const QString& nombre) {
    lblproceso->clear();
    QString raiz;
    const bool valido = NombreValido(nombre, &raiz);
    if (valido) {
        lblproceso->setText(QString::fromUtf8("Formato Válido"));
        m_zip = selector->archivo();
    } else {
        lblproceso->setText(QString::fromUtf8("NO es Formato Válido"));
        m_zip.clear();
        selector->File1->setFocus();
    }
    chameleonButton1->setEnabled(valido);
    txtzip->setText(raiz);
}

void frmactualiza::chameleonButton2_Click() { close(); }

bool frmactualiza::ImportaPaquete() {
    if (txtzip->text().trimmed().isEmpty() || m_zip.isEmpty()) {
        lblproceso->setText("Falta Seleccionar el Archivo a Descomprimir");
        selector->File1->setFocus();
        return false;
    }
    for (;;) {
        lblproceso->setText(QString::fromUtf8("Desempaquetando su Información..."));
        repinta(lblproceso);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            CreaCarpeta(m_trabajo);
            const auto r = ZipArchive::extract(m_zip, m_trabajo, catalogo::NombresArchivos(),
                                               InstallationSettings::current().catalogPassword);
            QApplication::restoreOverrideCursor();
            lblproceso->setText("Se Desempaqueto el archivo: " + QDir::toNativeSeparators(m_zip));
            if (!r.missing.isEmpty()) {
                seams::message(this, "El archivo zipeado no contiene los archivos esperados", QMessageBox::Ok,
                               QMessageBox::Critical, "Aviso de Error");
                return false;
            }
            break;
        } catch (const ZipError& e) {
            QApplication::restoreOverrideCursor();
            if (e.kind() == ZipError::Kind::WrongPassword) {
                seams::message(this, "Password Invalido del archivo ha desempaquetar", QMessageBox::Ok,
                               QMessageBox::Critical, "Aviso");
                lblproceso->clear();
                return false;
            }
            if (seams::message(this, e.message(), QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon) !=
                QMessageBox::Yes) {
                m_cerrada = true;
                close();
                return false;
            }
        } catch (const std::exception& e) {
            QApplication::restoreOverrideCursor();
            if (seams::message(this, QString::fromUtf8(e.what()), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::NoIcon) != QMessageBox::Yes) {
                m_cerrada = true;
                close();
                return false;
            }
        }
    }
    // A table given up at its retry question is missing; the merge refuses then.
    for (const catalogo::Archivo& a : catalogo::Archivos()) ImportaTablaDbf(a.dbf(), lblproceso, m_trabajo);
    return true;
}

bool frmactualiza::adicionar() {
    ProgressBar1->setValue(0);
    actualiza::Avance avance{[this](const QString& etapa) {
                                 label6->setText(etapa);
                                 repinta(label6);
                             },
                             [this](int p) {
                                 ProgressBar1->setValue(p);
                                 repinta(ProgressBar1);
                             }};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        actualiza::Adicionar(gConexion, seams::today(), avance);
        QApplication::restoreOverrideCursor();
        return true;
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        ProgressBar1->setValue(0);
        seams::sistema(this,
                       QString::fromUtf8("No se actualizó ninguna tabla; los catálogos quedaron como estaban.\n\n") +
                           QString::fromUtf8(e.what()),
                       QMessageBox::Critical);
        return false;
    }
}

void frmactualiza::chameleonButton1_Click() {
    importado = 0;
    chameleonButton1->setEnabled(false);
    label6->show();
    label6->setFocus();
    repinta(label6);
    if (ImportaPaquete()) importado = 1;
    if (m_cerrada) return;
    if (importado == 1) {
        ProgressBar1->show();
        if (adicionar()) {
            ui::runAction(this, [this] {
                actualiza::BorraArchivosTemporales(m_trabajo);
                actualiza::EliminaTablasTemporales(gConexion);
            });
            seams::message(this, "Las Tablas fueron actualizadas correctamente...", QMessageBox::Ok,
                           QMessageBox::Information, "Sistema");
        }
    }
    ProgressBar1->hide();
    label6->hide();
    chameleonButton1->setEnabled(true);
}
