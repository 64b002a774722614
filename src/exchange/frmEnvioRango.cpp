/*
 * Builds the send screen by hand at fixed positions. load() sets the date range, lists it, and
 * creates the Envio and staging folders. Each change of the dates or the state re-reads the list
 * through MuestraEnvio, which also proposes the package name. "Procesar Envío" gathers the
 * controls into a Pedido and runs envio::Envia with AvisosEnvio as the screen's side.
 * MuestraEnviado then turns the Fin into messages and updates the list. m_destino and
 * m_destinoElegido, set by load and Dir1_Click, decide where the package goes and whether that
 * folder is checked as the program's own.
 */
#include "exchange/frmEnvioRango.h"

#include "core/globales.h"
#include "exchange/modulo2.h"
#include "exchange/paquete.h"
#include "platform/action.h"
#include "platform/appfolder.h"
#include "platform/campofecha.h"
#include "platform/rowsmodel.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "platform/widgets.h"

#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

// The dialog's width and height, passed to preparaPantalla. kAlto is also used to restore the
// fixed height in load and whenever the end date changes.
constexpr int kAncho = 10500;      // twips
constexpr int kAlto = 5835;

const char* kAviso = "Aviso";
// Shown for NoReemplazado on its own and for NoConcluido followed by r.texto.
const char* kNoConcluido = "El proceso no se ha podido concluir";

}  // namespace

// Every control is parented to Frame1, Frame2 or the dialog, so Qt deletes them with it. Geometry
// is in pixels inside each frame.
frmEnvioRango::frmEnvioRango(QWidget* parent) : QDialog(parent) {
    setObjectName("frmEnvioRango");
    ui::preparaPantalla(this, "ENVIO DE INFORMACION", kAncho, kAlto);

    auto* Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    Frame1->setGeometry(8, 2, 684, 322);
    auto etiqueta = [](QWidget* padre, const char* nombre, const QString& texto, const QRect& r) {
        auto* l = new QLabel(texto, padre);
        l->setObjectName(nombre);
        l->setGeometry(r);
        return l;
    };
    etiqueta(Frame1, "Label1", "FECHA DE VACUNACION DEL:", QRect(12, 18, 180, 24));
    // DTPicker2 is the start of the range ("del") and DTPicker1 the end ("al"); rango() reads them
    // in that order.
    DTPicker2 = new ui::CampoFecha(Frame1, QString::fromUtf8("Fecha de Vacunación del"));
    DTPicker2->setObjectName("DTPicker2");
    DTPicker2->setGeometry(192, 18, 112, 24);
    etiqueta(Frame1, "Label2", "AL", QRect(318, 18, 20, 24));
    DTPicker1 = new ui::CampoFecha(Frame1, QString::fromUtf8("Fecha de Vacunación al"));
    DTPicker1->setObjectName("DTPicker1");
    DTPicker1->setGeometry(342, 18, 112, 24);
    etiqueta(Frame1, "Label3", "Estado: ", QRect(12, 48, 56, 22));
    OptEstado_0 = new QRadioButton("Pendientes", Frame1);
    OptEstado_0->setObjectName("OptEstado_0");
    OptEstado_0->setGeometry(72, 48, 100, 22);
    OptEstado_1 = new QRadioButton("Todos ", Frame1);
    OptEstado_1->setObjectName("OptEstado_1");
    OptEstado_1->setGeometry(180, 48, 100, 22);

    // Label5 is kept because MuestraEnvio and MuestraEnviado switch its text between the list's
    // heading and the "no data" or "pending" notices.
    Label5 = etiqueta(Frame1, "Label5", " Formularios a enviarse ", QRect(12, 74, 660, 20));
    Label5->setStyleSheet("#Label5 { font-weight: bold; }");
    modelo = new RowsModel(this);
    DataGrid1 = new QTableView(Frame1);
    DataGrid1->setObjectName("DataGrid1");
    DataGrid1->setGeometry(12, 94, 660, 134);
    DataGrid1->setModel(modelo);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->verticalHeader()->setDefaultSectionSize(20);
    DataGrid1->verticalHeader()->hide();

    etiqueta(Frame1, "Label7", QString::fromUtf8("Ubicación de la carpeta donde desea que se grabe el Archivo zipeado"),
             QRect(12, 234, 660, 20))
        ->setStyleSheet("#Label7 { font-weight: bold; }");
    etiqueta(Frame1, "Label8", QString::fromUtf8("Ubicación donde se grabará el archivo :"), QRect(12, 258, 256, 24));
    txtarchivo = ui::cajaRuta(Frame1);      // a long folder shows its start and its end
    txtarchivo->setObjectName("txtarchivo");
    txtarchivo->setGeometry(270, 258, 286, 24);
    txtarchivo->setFrame(false);
    Dir1 = new QPushButton("Elegir carpeta...", Frame1);
    Dir1->setObjectName("Dir1");
    Dir1->setGeometry(562, 257, 110, 26);
    etiqueta(Frame1, "Label9", QString::fromUtf8("Nombre con que se grabará el archivo :"), QRect(12, 288, 256, 24));
    txtzip = new QLineEdit(Frame1);
    txtzip->setObjectName("txtzip");
    txtzip->setGeometry(270, 288, 170, 24);
    // Read-only, so the package name can only come from MuestraEnvio. An empty name is what stops
    // chameleonButton2_Click.
    txtzip->setReadOnly(true);
    ui::pintaEstado(txtzip);
    etiqueta(Frame1, "Label10", ".zip", QRect(444, 288, 40, 24));

    auto* Frame2 = new QGroupBox(this);
    Frame2->setObjectName("Frame2");
    Frame2->setGeometry(8, 328, 684, 56);
    Label6 = etiqueta(Frame2, "Label6", QString::fromUtf8("Procesando Información... espere"), QRect(12, 8, 260, 20));
    Label6->setStyleSheet("#Label6 { color: #C00000; font-weight: bold; }");
    Label6->hide();
    ProgressBar1 = new QProgressBar(Frame2);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setGeometry(12, 30, 260, 16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    chameleonButton2 = new QPushButton(QString::fromUtf8("&Procesar Envío"), Frame2);
    chameleonButton2->setObjectName("chameleonButton2");
    chameleonButton2->setGeometry(432, 12, 120, 34);
    chameleonButton1 = new QPushButton("&Salir", Frame2);
    chameleonButton1->setObjectName("chameleonButton1");
    chameleonButton1->setGeometry(560, 12, 112, 34);
    // With autoDefault off, Enter in the dialog does not press whichever of these buttons has
    // focus.
    for (QPushButton* b : {Dir1, chameleonButton2, chameleonButton1}) b->setAutoDefault(false);

    connect(DTPicker1, &QDateEdit::dateChanged, this, [this] {
        setFixedHeight(ui::twips(kAlto));
        MuestraEnvio();
    });
    // The list follows the start date too, so that it always shows what a send would carry.
    connect(DTPicker2, &QDateEdit::dateChanged, this, &frmEnvioRango::MuestraEnvio);
    connect(OptEstado_0, &QRadioButton::clicked, this, &frmEnvioRango::MuestraEnvio);
    connect(OptEstado_1, &QRadioButton::clicked, this, &frmEnvioRango::MuestraEnvio);
    connect(Dir1, &QPushButton::clicked, this, &frmEnvioRango::Dir1_Click);
    connect(chameleonButton2, &QPushButton::clicked, this, &frmEnvioRango::chameleonButton2_Click);
    connect(chameleonButton1, &QPushButton::clicked, this, &frmEnvioRango::chameleonButton1_Click);
}

// QDialog closes on Escape. Swallowing it here leaves "Salir" and the window's own close as the
// ways out.
void frmEnvioRango::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

void frmEnvioRango::load() {
    ui::centra(this);
    setFixedHeight(ui::twips(kAlto));
    {
        // The blockers stop each setDate from triggering a listing of its own. MuestraEnvio runs
        // once below, after both dates and the state are set.
        const QSignalBlocker a(DTPicker1), b(DTPicker2);
        DTPicker2->setDate(QDate(2008, 2, 7));
        DTPicker1->setDate(seams::today());
    }
    OptEstado_0->setChecked(true);
    Label6->hide();
    ProgressBar1->hide();
    MuestraEnvio();
    // Until the user picks a folder, the destination is the program's Envio, and
    // chameleonButton2_Click sends destinoPropio = true so it is checked like the staging folder.
    m_destinoElegido = false;
    ui::runAction(this, [this] {
        m_destino = QDir(appfolder::path()).filePath(paquete::kCarpetaEnvio);
        CreaCarpeta(m_destino);
        txtarchivo->setText(QDir::toNativeSeparators(m_destino));
        txtarchivo->setCursorPosition(0);
        txtarchivo->setToolTip(txtarchivo->text());
        m_staging = QDir(appfolder::path()).filePath(paquete::kCarpetaStaging);
        CreaCarpeta(m_staging);
    });
}

// desde comes from DTPicker2 and hasta from DTPicker1; soloPendientes is true when "Pendientes" is
// checked.
envio::Rango frmEnvioRango::rango() const {
    return {DTPicker2->date(), DTPicker1->date(), OptEstado_0->isChecked()};
}

void frmEnvioRango::MuestraEnvio() {
    const QString codigo = paquete::CodigoRemitente(gTipo.toString(), gCodDisa.toLongLong(), gCodRed.toString(),
                                                    gCodMRed.toString(), gCodEst);
    // An empty code leaves the previous sender in place, so the package name keeps using the last
    // known one.
    if (!codigo.isEmpty()) m_remitente = codigo;
    ResultSet filas;
    // filas is captured by reference so that the list read inside the action reaches the model.
    ui::runAction(this, [&] { filas = envio::ListaFormularios(gConexion, rango()); });
    modelo->setRows(filas);
    modelo->setHeaders({QString::fromUtf8("Nº Form."), QString::fromUtf8("Nº Registros"), "Establecimiento", "Fecha Vac."});
    // Column 4 is CCod_Est, the last of ListaFormularios' columns, kept in the rows but not shown.
    DataGrid1->setColumnHidden(4, true);
    DataGrid1->setColumnWidth(0, 80);
    DataGrid1->setColumnWidth(1, 90);
    DataGrid1->setColumnWidth(2, 380);
    DataGrid1->setColumnWidth(3, 88);
    // An empty range disables the send button and clears txtzip. Both keep chameleonButton2_Click
    // from starting a send with nothing to carry.
    const bool hay = !filas.isEmpty();
    DataGrid1->setEnabled(hay);
    chameleonButton2->setEnabled(hay);
    if (!hay) {
        Label5->setText("No existe información para realizar el envio");
        txtzip->clear();
        return;
    }
    Label5->setText(" Formularios a enviarse ");
    // The name is built from the end date, so moving DTPicker1 renames the package.
    txtzip->setText(paquete::NombrePaquete(gTipo.toString(), m_remitente, DTPicker1->date()));
}

void frmEnvioRango::Dir1_Click() {
    const QString elegida = seams::existingDirectory(
        this, QString::fromUtf8("Ubicación de la carpeta donde desea que se grabe el Archivo zipeado"), m_destino);
    // A cancelled dialog returns an empty string and keeps the current destination.
    if (elegida.isEmpty()) return;
    m_destino = elegida;
    // From here on the folder is the user's choice, and Pedido's destinoPropio becomes false, so
    // Envia does not check it as its own folder.
    m_destinoElegido = true;
    txtarchivo->setText(QDir::toNativeSeparators(elegida));
    txtarchivo->setCursorPosition(0);
    txtarchivo->setToolTip(txtarchivo->text());
}

void frmEnvioRango::chameleonButton1_Click() { close(); }

namespace {

// The send as the screen answers it: the progress in the bar, the questions
// in message boxes with the hourglass released meanwhile.
class AvisosEnvio : public envio::Avisos {
public:
    AvisosEnvio(QWidget* pantalla, QProgressBar* barra) : m_pantalla(pantalla, nullptr), m_barra(barra) {}
    void progreso(int porcentaje) override {
        m_barra->setValue(porcentaje);
        // Envia runs on this thread without returning to the event loop, so the bar is painted at
        // once instead of waiting for an update.
        m_barra->repaint();
    }
    bool reintenta(const QString& error) override { return m_pantalla.reintenta(error); }
    bool reemplaza() override {
        return m_pantalla.pregunta(
            QString::fromUtf8("¿ Existe ya un archivo (Zip) con este nombre,Seguro(a) que desea remplazarlo? "),
            QMessageBox::Question);
    }
    // Releases the hourglass before the outcome is shown.
    void suelta() { m_pantalla.suelta(); }

private:
    AvisosPantalla m_pantalla;
    QProgressBar* m_barra;
};

}  // namespace

void frmEnvioRango::chameleonButton2_Click() {
    const QString nombre = txtzip->text();
    // The name is empty only when the listing found nothing to send.
    if (nombre.isEmpty()) return;
    const envio::Pedido pedido{rango(), nombre, m_staging, m_destino, InstallationSettings::current().packagePassword,
                               !m_destinoElegido};
    Label6->show();
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // Painted now, because the call below holds the thread until the send ends.
    Label6->repaint();
    AvisosEnvio avisos(this, ProgressBar1);
    const envio::Enviado r = envio::Envia(gConexion, pedido, avisos);
    // The hourglass is released before any outcome message, so the user is not left with a busy
    // cursor over a message box.
    avisos.suelta();
    Label6->hide();
    ProgressBar1->hide();
    MuestraEnviado(r, pedido.rango);
}

// Every outcome but Hecho leaves the list and the buttons as they were. Abandonado closes the
// screen, and Fallido and CarpetaInvalida show r.texto as a critical error.
void frmEnvioRango::MuestraEnviado(const envio::Enviado& r, const envio::Rango& enviado) {
    using envio::Fin;
    switch (r.fin) {
    case Fin::SinRegistros:
        seams::message(this, "NO EXISTE NUEVOS REGISTROS QUE ENVIAR...!!!!", QMessageBox::Ok, QMessageBox::Information,
                       "SISTEMA");
        return;
    case Fin::Abandonado:
        close();
        return;
    case Fin::NoReemplazado:
        seams::message(this, kNoConcluido, QMessageBox::Ok, QMessageBox::Warning, kAviso);
        return;
    case Fin::NoConcluido:
        seams::message(this, QString(kNoConcluido) + "\n" + r.texto, QMessageBox::Ok, QMessageBox::Warning, kAviso);
        return;
    case Fin::Fallido:
    case Fin::CarpetaInvalida:
        seams::sistema(this, r.texto, QMessageBox::Critical);
        return;
    case Fin::DestinoInvalido:
        seams::message(this, r.texto, QMessageBox::Ok, QMessageBox::Warning, kAviso);
        return;
    case Fin::Hecho:
        break;
    }
    seams::message(this, "EL ENVIO DE LA INFORMACION HA CONCLUIDO...!!!", QMessageBox::Ok, QMessageBox::Warning, kAviso);
    const int retenidos = r.retenidos.size();
    if (retenidos > 0)
        seams::message(this,
                       retenidos == 1
                           ? QString::fromUtf8("1 formulario se modificó mientras se realizaba el envío: quedó "
                                               "pendiente y se enviará en el próximo envío. Se muestra en la lista.")
                           : QString::fromUtf8("%1 formularios se modificaron mientras se realizaba el envío: quedaron "
                                               "pendientes y se enviarán en el próximo envío. Se muestran en la lista.")
                                 .arg(retenidos),
                       QMessageBox::Ok, QMessageBox::Information, kAviso);
    // The list is not read again: under "Pendientes" every row it showed has
    // just been marked but those held back, which it shows now; under
    // "Todos " it shows the same rows.
    if (enviado.soloPendientes) {
        // The held-back rows take the model's current column names so that they fit the list as it
        // was set up.
        ResultSet quedan = r.retenidos;
        quedan.columns = modelo->allRows().columns;
        modelo->setRows(quedan);
        if (retenidos > 0) Label5->setText(QString::fromUtf8(" Formularios pendientes para el próximo envío "));
    }
    // Both stay disabled after a send. A change of dates or state runs MuestraEnvio, which enables
    // them again when the range holds rows.
    DataGrid1->setEnabled(false);
    chameleonButton2->setEnabled(false);
}
