/*
 * Runs the catalog update screen with the same picker and name check as the receive screen, but
 * the update button stays disabled until a valid archive name is picked. An update passes the
 * picked archive, the working folder and the installation's catalog password to
 * actualiza::Actualiza with today's date; AvisosActualiza writes status texts into lblproceso,
 * stage captions into the label6 notice and merge progress into the bar, painting each at once.
 * MuestraToma then shows the outcome, except that a retry given up at extraction closes the screen
 * first.
 */
#include "exchange/frmactualiza.h"

#include "core/globales.h"
#include "exchange/actualiza.h"
#include "exchange/catalogo.h"
#include "exchange/modulo2.h"
#include "exchange/selectorarchivo.h"
#include "platform/action.h"
#include "platform/appfolder.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "platform/widgets.h"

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

// Put before the failure's reason in the error box, telling the user no catalog table changed;
// accented, so read with fromUtf8.
const char* kSinCambios = "No se actualizó ninguna tabla; los catálogos quedaron como estaban.";

// Paints the widget now and lets pending non-input events run, so captions and progress appear
// during the long update while clicks and keys wait until it ends.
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
    // A push button used only as a notice: hidden until an update starts, it carries the stage
    // captions.
    label6 = new QPushButton(QString::fromUtf8("Procesando Actualización...espere"), this);
    label6->setObjectName("label6");
    label6->setGeometry(60, 110, 428, 60);
    // The background from ui::colorBgr goes into the style sheet as QColor::name(), a #rrggbb
    // string.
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
    lblproceso->clear();
    // The update stays disabled on each load until File1_Click accepts a name.
    chameleonButton1->setEnabled(false);
    label6->hide();
    ProgressBar1->hide();
    txtzip->clear();
    // The same folder set-up as the receive screen, run through ui::runAction.
    ui::runAction(this, [this] {
        const QString recepcion = QDir(appfolder::path()).filePath("Recepcion");
        CreaCarpeta(recepcion);
        selector->iniciaCarpeta();
        patharch = CarpetaTrabajo();
        CreaCarpeta(patharch);
    });
}

void frmactualiza::File1_Click(const QString& nombre) {
    const bool valido = MuestraNombreArchivo(nombre, lblproceso, txtzip);
    // Enables the update only for a valid archive name; an invalid one refocuses the file list.
    chameleonButton1->setEnabled(valido);
    if (!valido) selector->File1->setFocus();
}

void frmactualiza::chameleonButton2_Click() { close(); }

namespace {

// The catalog update as the screen answers it: the stages in the notice,
// the merge's progress in the bar.
class AvisosActualiza : public AvisosPantalla {
public:
    AvisosActualiza(frmactualiza* f) : AvisosPantalla(f, f->lblproceso), m_f(f) {}
    // Overrides the base estado so the text is also flushed with pending events through repinta.
    void estado(const QString& texto) override {
        m_estado->setText(texto);
        repinta(m_estado);
    }
    void fusion() override {
        // The bar appears only when the merge begins and starts from zero.
        m_f->ProgressBar1->show();
        m_f->ProgressBar1->setValue(0);
    }
    void etapa(const QString& e) override {
        m_f->label6->setText(e);
        repinta(m_f->label6);
    }
    void progreso(int p) override {
        m_f->ProgressBar1->setValue(p);
        repinta(m_f->ProgressBar1);
    }

private:
    frmactualiza* m_f;
};

}  // namespace

void frmactualiza::chameleonButton1_Click() {
    // Disabled first so a second click cannot start another update; the notice is painted before
    // the long call so it shows at once.
    chameleonButton1->setEnabled(false);
    label6->show();
    label6->setFocus();
    repinta(label6);
    // A missing pick shows the reason and falls to the common tail, which hides the notice and
    // enables the button again.
    if (txtzip->text().trimmed().isEmpty() || selector->archivo().isEmpty()) {
        lblproceso->setText("Falta Seleccionar el Archivo a Descomprimir");
        selector->File1->setFocus();
    } else {
        patharch = CarpetaTrabajo();
        const archivozip::Pedido pedido = PedidoDePantalla(
            selector->archivo(), patharch, InstallationSettings::current().catalogPassword, txtarchivo, txtzip);
        AvisosActualiza avisos(this);
        // Extraction, import and merge run in this one synchronous call; suelta releases the
        // hourglass before any outcome message.
        const archivozip::Toma t = actualiza::Actualiza(gConexion, pedido, seams::today(), avisos);
        avisos.suelta();
        // A retry given up at extraction closes the screen and returns at once, skipping the tail
        // below.
        if (t.fin == archivozip::Fin::Abandonado) {
            close();
            return;
        }
        MuestraToma(t);
    }
    // Reached after a shown outcome or a missing pick: the bar and notice go and the button is
    // usable again.
    ProgressBar1->hide();
    label6->hide();
    chameleonButton1->setEnabled(true);
}

void frmactualiza::MuestraToma(const archivozip::Toma& t) {
    using archivozip::Fin;
    switch (t.fin) {
    case Fin::Hecho:
        MuestraResultado(lblproceso, QString::fromUtf8("Actualización terminada"));
        seams::message(this, "Las Tablas fueron actualizadas correctamente...", QMessageBox::Ok,
                       QMessageBox::Information, "Sistema");
        return;
    case Fin::ClaveInvalida:
    case Fin::Rechazado:
    case Fin::Incompleto:
    case Fin::CarpetaInvalida:
        MuestraFallaDeToma(this, lblproceso, t);
        return;
    // Already handled by the caller, which closes the screen before calling here.
    case Fin::Abandonado:
        return;
    case Fin::NoImportado: {
        // The status line gets only the reason; the tooltip and the box get kSinCambios, a blank
        // line, then the reason, as "El archivo X no se pudo importar." for a file X.
        const QString motivo = QStringLiteral("El archivo %1 no se pudo importar.").arg(t.archivo);
        const QString texto = QString::fromUtf8(kSinCambios) + "\n\n" + motivo;
        MuestraResultado(lblproceso, motivo);
        lblproceso->setToolTip(texto);
        seams::sistema(this, texto, QMessageBox::Critical);
        return;
    }
    case Fin::FusionFallida:
        // The bar is zeroed, the status line shows the failure's first line and the box puts
        // kSinCambios before the whole text.
        ProgressBar1->setValue(0);
        MuestraResultado(lblproceso, t.texto);
        seams::sistema(this, QString::fromUtf8(kSinCambios) + "\n\n" + t.texto, QMessageBox::Critical);
        return;
    }
}
