/*
 * Builds and drives the receive screen: the shared SelectorArchivo lists pick a package,
 * File1_Click judges its name into the hidden txtzip, and the folder the selector reports is
 * copied into the hidden txtarchivo. A receive hands those fields, the working folder and the
 * installation's package password to recepcion::Recibe in one synchronous call, while
 * AvisosRecepcion shows the run's status and merge progress on this screen. MuestraRecibido then
 * turns the outcome into the status line and a message box. load() prepares the Recepcion and
 * working folders and starts the selector.
 */
#include "exchange/frmRecepcion.h"

#include "core/globales.h"
#include "exchange/archivozip.h"
#include "exchange/modulo2.h"
#include "exchange/recepcion.h"
#include "exchange/selectorarchivo.h"
#include "platform/appfolder.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "platform/widgets.h"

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
// Appended to the import and merge failures to tell the user the database was left untouched; it
// holds accented text, hence the fromUtf8 at each use.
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
    // Scales the status font by 6.75/8.25, so an 8.25-point font becomes 6.75 points, bold, for
    // long paths in the 18-pixel-high line.
    chica.setPointSizeF(chica.pointSizeF() * 6.75 / 8.25);
    lblproceso->setFont(chica);
    // These two hidden fields carry the picked folder and the package's name root from the picker
    // to PedidoDePantalla; they are only read, never shown.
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
    // With autoDefault off, neither button turns into the default button when it gets focus.
    for (QPushButton* b : {chameleonButton1, chameleonButton2}) b->setAutoDefault(false);

    // Keeps txtarchivo in step with the selector's folder, in native separators; PedidoDePantalla
    // later joins it with txtzip to name the package in messages.
    connect(selector, &SelectorArchivo::carpetaCambiada, this, [this](const QString& c) {
        txtarchivo->setText(QDir::toNativeSeparators(c));
    });
    connect(selector, &SelectorArchivo::archivoPulsado, this, &frmRecepcion::File1_Click);
    connect(chameleonButton1, &QPushButton::clicked, this, &frmRecepcion::chameleonButton1_Click);
    connect(chameleonButton2, &QPushButton::clicked, this, &frmRecepcion::chameleonButton2_Click);
}

void frmRecepcion::keyPressEvent(QKeyEvent* e) {
    // Escape is swallowed so QDialog's default handling does not close the screen; every other key
    // goes on to QDialog.
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

void frmRecepcion::load() {
    ui::centra(this);
    txtzip->clear();
    lblproceso->clear();
    ProgressBar1->hide();
    // The receive button starts enabled on each load; a click with nothing picked is caught by the
    // check in chameleonButton2_Click.
    chameleonButton2->setEnabled(true);
    try {
        const QString recepcion = QDir(appfolder::path()).filePath(kCarpetaRecepcion);
        // The Recepcion folder under the application folder is created before the selector starts,
        // then the working folder; an exception thrown here is shown as a critical message instead
        // of leaving load().
        CreaCarpeta(recepcion);
        selector->iniciaCarpeta();
        patharch = CarpetaTrabajo();
        CreaCarpeta(patharch);
    } catch (const std::exception& e) {
        seams::sistema(this, QString::fromUtf8(e.what()), QMessageBox::Critical);
    }
}

void frmRecepcion::File1_Click(const QString& nombre) {
    // Only a name that passes the archive-name check enables the receive; an invalid one puts
    // focus back on the file list so another can be picked.
    const bool valido = MuestraNombreArchivo(nombre, lblproceso, txtzip);
    chameleonButton2->setEnabled(valido);
    if (!valido) File1->setFocus();
}

void frmRecepcion::chameleonButton1_Click() { close(); }

namespace {

// The receive as the screen answers it: the merge's progress in the bar.
class AvisosRecepcion : public AvisosPantalla {
public:
    // Reuses AvisosPantalla's status line, retry question and hourglass, and adds the merge's
    // progress bar.
    AvisosRecepcion(frmRecepcion* f) : AvisosPantalla(f, f->lblproceso), m_barra(f->ProgressBar1) {}
    void fusion() override {
        m_barra->setValue(0);
        // The bar is reset and shown only when the merge starts, so the earlier stages show text
        // alone.
        m_barra->show();
    }
    void progreso(int p) override {
        m_barra->setValue(p);
        // Recibe runs inside the click handler with the event loop blocked, so repaint is what
        // draws the new value at once.
        m_barra->repaint();
    }

private:
    QProgressBar* m_barra;
};

}  // namespace

void frmRecepcion::chameleonButton2_Click() {
    // Both are needed: the name root names the package in messages, the selector's path is the
    // file handed to the run.
    if (txtzip->text().trimmed().isEmpty() || selector->archivo().isEmpty()) {
        lblproceso->setText("Falta Seleccionar el Archivo a Descomprimir");
        File1->setFocus();
        return;
    }
    // The working folder is read again on each receive rather than taken from load().
    patharch = CarpetaTrabajo();
    const archivozip::Pedido pedido =
        PedidoDePantalla(selector->archivo(), patharch, InstallationSettings::current().packagePassword, txtarchivo, txtzip);
    AvisosRecepcion avisos(this);
    const recepcion::Recibido r = recepcion::Recibe(gConexion, pedido, recepcion::PuntoActual(), avisos);
    // The hourglass is released before any outcome message, and the bar hidden, whatever the
    // outcome.
    avisos.suelta();
    ProgressBar1->hide();
    MuestraRecibido(r);
}

void frmRecepcion::MuestraRecibido(const recepcion::Recibido& r) {
    using archivozip::Fin;
    QString texto;
    // NoImportado and FusionFallida only build their text and fall to the shared tail; every other
    // case returns on its own. For an unimported file X, the status line shows the first line
    // naming X and the critical box adds kSinCambios below it.
    switch (r.toma.fin) {
    case Fin::Hecho:
        MuestraResultado(lblproceso, QString::fromUtf8("Recepción terminada"));
        lblproceso->setToolTip(r.resultado.mensaje);
        seams::sistema(this, r.resultado.mensaje, QMessageBox::Information);
        return;
    case Fin::ClaveInvalida:
    case Fin::Rechazado:
    case Fin::Incompleto:
    case Fin::CarpetaInvalida:
        MuestraFallaDeToma(this, lblproceso, r.toma);
        return;
    // A retry given up during extraction closes the screen with no message.
    case Fin::Abandonado:
        close();
        return;
    case Fin::NoImportado:
        texto = QStringLiteral("No se puede recibir el archivo: %1 no se pudo importar.\n").arg(r.toma.archivo) +
                QString::fromUtf8(kSinCambios);
        break;
    case Fin::FusionFallida:
        texto = r.toma.texto + "\n" + QString::fromUtf8(kSinCambios);
        break;
    }
    MuestraResultado(lblproceso, texto);
    seams::sistema(this, texto, QMessageBox::Critical);
}
