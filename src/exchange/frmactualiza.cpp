#include "exchange/frmactualiza.h"

#include "core/globales.h"
#include "exchange/actualiza.h"
#include "exchange/archivozip.h"
#include "exchange/desempaque.h"
#include "exchange/catalogo.h"
#include "exchange/modulo2.h"
#include "exchange/selectorarchivo.h"
#include "platform/action.h"
#include "platform/appfolder.h"
#include "platform/reloj.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "platform/widgets.h"
#include "platform/zip.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr int kAncho = 8400;       // twips
constexpr int kAlto = 6300;

const char* kSinCambios = "No se actualizó ninguna tabla; los catálogos quedaron como estaban.";

void repinta(QWidget* w) {
    w->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

frmactualiza::frmactualiza(QWidget* parent) : QDialog(parent) {
    setObjectName("frmactualiza");
    ui::preparaPantalla(this, "ACTUALIZACION DE TABLAS", kAncho, kAlto);

    auto* Label1 = new QLabel(QString::fromUtf8("Ubicación :"), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(12, 8, 200, 20);
    selector = new SelectorArchivo(this);
    selector->colocaListas(QRect(12, 30, 250, 230), QRect(272, 60, 264, 200));
    lblproceso = ui::etiquetaAjustada(this);     // a long path or state stays inside its box
    lblproceso->setObjectName("lblproceso");
    lblproceso->setAlignment(Qt::AlignCenter);
    lblproceso->setGeometry(272, 30, 264, 26);
    auto* Label3 = new QLabel(QString::fromUtf8("Ubicación del archivo :"), this);
    Label3->setObjectName("Label3");
    Label3->setGeometry(12, 268, 150, 22);
    txtarchivo = ui::cajaRuta(this);     // a long folder shows its start and its end
    txtarchivo->setObjectName("txtarchivo");
    txtarchivo->setGeometry(164, 268, 372, 22);
    txtarchivo->setFrame(false);
    txtzip = new QLineEdit(this);
    txtzip->setObjectName("txtzip");
    txtzip->setReadOnly(true);
    txtzip->hide();
    label6 = new QPushButton(QString::fromUtf8("Procesando Actualización...espere"), this);
    label6->setObjectName("label6");
    label6->setGeometry(60, 110, 428, 60);
    const QColor fondo = ui::colorBgr(0x00C0E0FF);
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

    connect(selector, &SelectorArchivo::carpetaCambiada, this,
            [this](const QString& c) { txtarchivo->setText(QDir::toNativeSeparators(c)); });
    connect(selector, &SelectorArchivo::archivoPulsado, this, &frmactualiza::File1_Click);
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
    ui::runAction(this, [this] {
        const QString recepcion = QDir(appfolder::path()).filePath("Recepcion");
        CreaCarpeta(recepcion);
        selector->iniciaCarpeta();
        patharch = CarpetaTrabajo();
        CreaCarpeta(patharch);
    });
}

void frmactualiza::File1_Click(const QString& nombre) {
    lblproceso->clear();
    QString raiz;
    const bool valido = archivozip::NombreValido(nombre, &raiz);
    lblproceso->setText(valido ? QString::fromUtf8("Formato Válido") : QString::fromUtf8("NO es Formato Válido"));
    chameleonButton1->setEnabled(valido);
    if (!valido) selector->File1->setFocus();
    txtzip->setText(raiz);
}

void frmactualiza::chameleonButton2_Click() { close(); }

bool frmactualiza::Desempaquetar() {
    lblproceso->setText(QString::fromUtf8("Desempaquetando su Información..."));
    repinta(lblproceso);
    patharch = CarpetaTrabajo();
    const QString archivo = selector->archivo();
    const QString mostrado = QDir::toNativeSeparators(QDir(txtarchivo->text()).filePath(txtzip->text().trimmed()));
    const QByteArray clave = InstallationSettings::current().catalogPassword;
    const Desempaque r = DesempaquetaConAvisos(this, lblproceso, [&] {
        CreaCarpeta(patharch);
        archivozip::Desempaqueta(archivo, patharch, catalogo::Paquete(), clave);
        lblproceso->setText("Se Desempaqueto el archivo: " + mostrado + catalogo::Paquete().finEstado);
    });
    if (r == Desempaque::Cierra) {
        m_cerrada = true;
        close();
    }
    return r == Desempaque::Hecho;
}

void frmactualiza::ImportaPaquete() {
    if (txtzip->text().trimmed().isEmpty() || selector->archivo().isEmpty()) {
        lblproceso->setText("Falta Seleccionar el Archivo a Descomprimir");
        importado = 0;
        selector->File1->setFocus();
        return;
    }
    if (!Desempaquetar()) return;
    if (!archivozip::VerificaArchivos(patharch, catalogo::Paquete())) {
        const QString texto = TextoArchivosFaltantes(patharch, catalogo::Paquete().verificacion);
        MuestraResultado(lblproceso, texto);
        seams::message(this, texto, QMessageBox::Ok, QMessageBox::Critical, "Aviso de Error");
        return;
    }
    // Tables an earlier archive left go first; a file given up at its retry
    // question refuses the archive, naming it.
    EliminaTablasTemporales();
    for (const TablaDbf& t : catalogo::Paquete().importacion)
        if (!ImportaTablaDbf(t, lblproceso, patharch)) {
            const QString texto = QString::fromUtf8(kSinCambios) +
                                  QStringLiteral("\n\nEl archivo %1 no se pudo importar.").arg(t.archivo);
            MuestraResultado(lblproceso, QStringLiteral("El archivo %1 no se pudo importar.").arg(t.archivo));
            lblproceso->setToolTip(texto);
            seams::sistema(this, texto, QMessageBox::Critical);
            return;
        }
    importado = 1;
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
    ui::Reloj reloj;
    try {
        actualiza::Adicionar(gConexion, seams::today(), avance);
        return true;
    } catch (const std::exception& e) {
        reloj.suelta();
        ProgressBar1->setValue(0);
        const QString motivo = QString::fromUtf8(e.what());
        MuestraResultado(lblproceso, motivo);
        seams::sistema(this, QString::fromUtf8(kSinCambios) + "\n\n" + motivo, QMessageBox::Critical);
        return false;
    }
}

void frmactualiza::BorraArchivosTemporales() { archivozip::BorraArchivosTemporales(patharch, catalogo::Paquete()); }

void frmactualiza::EliminaTablasTemporales() {
    ui::runAction(this, [] { archivozip::EliminaTablasTemporales(gConexion, catalogo::Paquete()); });
}

void frmactualiza::chameleonButton1_Click() {
    importado = 0;
    chameleonButton1->setEnabled(false);
    label6->show();
    label6->setFocus();
    repinta(label6);
    ImportaPaquete();
    if (m_cerrada) return;
    if (importado == 1) {
        ProgressBar1->show();
        if (adicionar()) {
            BorraArchivosTemporales();
            EliminaTablasTemporales();
            MuestraResultado(lblproceso, QString::fromUtf8("Actualización terminada"));
            seams::message(this, "Las Tablas fueron actualizadas correctamente...", QMessageBox::Ok,
                           QMessageBox::Information, "Sistema");
        }
    }
    ProgressBar1->hide();
    label6->hide();
    chameleonButton1->setEnabled(true);
}
