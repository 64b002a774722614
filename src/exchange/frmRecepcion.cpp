#include "exchange/frmRecepcion.h"

#include "core/globales.h"
#include "exchange/archivozip.h"
#include "exchange/desempaque.h"
#include "exchange/modulo2.h"
#include "exchange/recepcion.h"
#include "exchange/selectorarchivo.h"
#include "platform/appfolder.h"
#include "platform/reloj.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "platform/widgets.h"
#include "platform/zip.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr int kAncho = 6405;     // twips
constexpr int kAlto = 4110;

const char* kCarpetaRecepcion = "Recepcion";
const char* kSinCambios = "La información no fue ingresada: la base de datos quedó como estaba.";

}  // namespace

frmRecepcion::frmRecepcion(QWidget* parent) : QDialog(parent) {
    setObjectName("frmRecepcion");
    ui::preparaPantalla(this, "RECEPCION DE INFORMACION", kAncho, kAlto);
    const QString etiquetas = "QLabel { color: palette(highlight); }";

    auto* Frame2 = new QGroupBox(this);
    Frame2->setObjectName("Frame2");
    Frame2->setGeometry(4, 0, 419, 218);
    Frame2->setStyleSheet(etiquetas);
    Label2 = new QLabel(QString::fromUtf8("Ubicación de la carpeta donde esta el archivo que se va Descomprimir"), Frame2);
    Label2->setObjectName("Label2");
    Label2->setWordWrap(true);
    Label2->setGeometry(8, 4, 200, 46);
    Label3 = new QLabel("Archivo Zipeado que se va Descomprimir", Frame2);
    Label3->setObjectName("Label3");
    Label3->setWordWrap(true);
    Label3->setGeometry(214, 4, 197, 46);
    for (QLabel* l : {Label2, Label3}) ui::ajustaEtiqueta(l);     // every line inside the box
    selector = new SelectorArchivo(Frame2);
    selector->colocaListas(QRect(8, 52, 200, 140), QRect(214, 52, 197, 140));
    Drive1 = selector->Drive1;
    Dir1 = selector->Dir1;
    File1 = selector->File1;
    lblproceso = ui::etiquetaAjustada(Frame2);     // a long path or state stays inside its box
    lblproceso->setObjectName("lblproceso");
    lblproceso->setGeometry(8, 196, 403, 18);
    QFont chica = lblproceso->font();
    chica.setBold(true);
    chica.setPointSizeF(chica.pointSizeF() * 6.75 / 8.25);
    lblproceso->setFont(chica);
    txtarchivo = new QLineEdit(Frame2);
    txtarchivo->setObjectName("txtarchivo");
    txtarchivo->hide();
    txtzip = new QLineEdit(Frame2);
    txtzip->setObjectName("txtzip");
    txtzip->hide();

    auto* Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    Frame1->setGeometry(4, 220, 419, 50);
    ProgressBar1 = new QProgressBar(Frame1);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setGeometry(8, 17, 180, 16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    chameleonButton1 = new QPushButton("&Salir", Frame1);
    chameleonButton1->setObjectName("chameleonButton1");
    chameleonButton1->setGeometry(196, 9, 104, 32);
    chameleonButton2 = new QPushButton("&Recepcionar", Frame1);
    chameleonButton2->setObjectName("chameleonButton2");
    chameleonButton2->setGeometry(307, 9, 104, 32);
    for (QPushButton* b : {chameleonButton1, chameleonButton2}) b->setAutoDefault(false);

    connect(selector, &SelectorArchivo::carpetaCambiada, this, [this](const QString& c) {
        txtarchivo->setText(QDir::toNativeSeparators(c));
    });
    connect(selector, &SelectorArchivo::archivoPulsado, this, &frmRecepcion::File1_Click);
    connect(chameleonButton1, &QPushButton::clicked, this, &frmRecepcion::chameleonButton1_Click);
    connect(chameleonButton2, &QPushButton::clicked, this, &frmRecepcion::chameleonButton2_Click);
}

void frmRecepcion::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

void frmRecepcion::load() {
    ui::centra(this);
    txtzip->clear();
    lblproceso->clear();
    ProgressBar1->hide();
    chameleonButton2->setEnabled(true);
    try {
        const QString recepcion = QDir(appfolder::path()).filePath(kCarpetaRecepcion);
        CreaCarpeta(recepcion);
        selector->iniciaCarpeta();
        patharch = CarpetaTrabajo();
        CreaCarpeta(patharch);
    } catch (const std::exception& e) {
        seams::sistema(this, QString::fromUtf8(e.what()), QMessageBox::Critical);
    }
}

void frmRecepcion::File1_Click(const QString& nombre) {
    lblproceso->clear();
    QString raiz;
    const bool valido = archivozip::NombreValido(nombre, &raiz);
    lblproceso->setText(valido ? QString::fromUtf8("Formato Válido") : QString::fromUtf8("NO es Formato Válido"));
    chameleonButton2->setEnabled(valido);
    if (!valido) File1->setFocus();
    txtzip->setText(raiz);
}

void frmRecepcion::chameleonButton1_Click() { close(); }

bool frmRecepcion::Desempaquetar() {
    lblproceso->setText(QString::fromUtf8("Desempaquetando su Información..."));
    lblproceso->repaint();
    patharch = CarpetaTrabajo();
    const QString archivo = selector->archivo();
    const QString mostrado = QDir::toNativeSeparators(QDir(txtarchivo->text()).filePath(txtzip->text().trimmed()));
    const QByteArray clave = InstallationSettings::current().packagePassword;
    const Desempaque r = DesempaquetaConAvisos(this, lblproceso, [&] {
        CreaCarpeta(patharch);
        m_desempaquetado = true;
        archivozip::Desempaqueta(archivo, patharch, recepcion::Paquete(), clave);
        lblproceso->setText("Se Desempaqueto el archivo: " + mostrado + recepcion::Paquete().finEstado);
    });
    if (r == Desempaque::Cierra) close();
    return r == Desempaque::Hecho;
}

void frmRecepcion::ImportaPaquete() {
    if (txtzip->text().trimmed().isEmpty() || selector->archivo().isEmpty()) {
        lblproceso->setText("Falta Seleccionar el Archivo a Descomprimir");
        importado = 0;
        File1->setFocus();
        return;
    }
    if (!Desempaquetar()) return;
    if (!archivozip::VerificaArchivos(patharch, recepcion::Paquete())) {
        const QString texto = TextoArchivosFaltantes(patharch, recepcion::Paquete().verificacion);
        MuestraResultado(lblproceso, texto);
        seams::message(this, texto, QMessageBox::Ok, QMessageBox::Critical, "Aviso de Error");
        return;
    }
    // A file that cannot be imported stops the receive before the merge.
    for (const TablaDbf& t : recepcion::Paquete().importacion)
        if (!ImportaTablaDbf(t, lblproceso, patharch)) {
            const QString texto = QStringLiteral("No se puede recibir el archivo: %1 no se pudo importar.\n").arg(t.archivo) +
                                  QString::fromUtf8(kSinCambios);
            MuestraResultado(lblproceso, texto);
            seams::sistema(this, texto, QMessageBox::Critical);
            return;
        }
    importado = 1;
}

void frmRecepcion::BorraArchivosTemporales() { archivozip::BorraArchivosTemporales(patharch, recepcion::Paquete()); }

void frmRecepcion::EliminaTablasTemporales() {
    try {
        archivozip::EliminaTablasTemporales(gConexion, recepcion::Paquete());
    } catch (const DbError& e) {
        seams::sistema(this, e.message(), QMessageBox::Critical);
    }
}

void frmRecepcion::chameleonButton2_Click() {
    importado = 0;
    m_desempaquetado = false;
    ImportaPaquete();
    if (importado == 1) {
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        ui::Reloj reloj;
        QString texto;
        QMessageBox::Icon icono = QMessageBox::Information;
        try {
            const recepcion::Resultado r = recepcion::adicionar(gConexion, recepcion::PuntoActual(), [this](int p) {
                ProgressBar1->setValue(p);
                ProgressBar1->repaint();
            });
            texto = r.mensaje;
            MuestraResultado(lblproceso, QString::fromUtf8("Recepción terminada"));
            lblproceso->setToolTip(texto);
        } catch (const recepcion::PaqueteRechazado& e) {
            texto = e.texto() + "\n" + QString::fromUtf8(kSinCambios);
            icono = QMessageBox::Critical;
        } catch (const std::exception& e) {
            texto = QString::fromUtf8(e.what()) + "\n" + QString::fromUtf8(kSinCambios);
            icono = QMessageBox::Critical;
        }
        reloj.suelta();
        ProgressBar1->hide();
        if (icono == QMessageBox::Critical) MuestraResultado(lblproceso, texto);
        // The scratch files and tables go whatever the outcome.
        BorraArchivosTemporales();
        EliminaTablasTemporales();
        seams::sistema(this, texto, icono);
        return;
    }
    // Whatever a stopped receive left in the working folder or the database goes too.
    if (m_desempaquetado) {
        BorraArchivosTemporales();
        EliminaTablasTemporales();
    }
}
