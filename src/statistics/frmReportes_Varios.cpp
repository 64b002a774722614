/*
 * Exports one of the management reports to an Excel workbook, up to a cut-off date the user picks.
 * The constructor lays out the widgets in twips and wires the two buttons. load runs on each
 * opening: it clears the choice and the bar, reads the directorate's name and sets today's date.
 * Exportar checks the template and opens it, then queries the counts and fills the sheet while the
 * bar advances. It then asks for a file name and writes the workbook. A failure inside any
 * runAction step stops the export and hides the progress widgets.
 */
#include "statistics/frmReportes_Varios.h"

#include "core/globales.h"
#include "core/modulo.h"
#include "platform/action.h"
#include "platform/appfolder.h"
#include "platform/campofecha.h"
#include "platform/reloj.h"
#include "platform/safefile.h"
#include "platform/saveas.h"
#include "platform/seams.h"
#include "platform/widgets.h"
#include "platform/xlsx.h"
#include "statistics/reportes_gestion.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>

#include <optional>

namespace {

// Converts a rectangle given in twips into pixels, each of the four values through ui::twips
// separately.
QRect lugar(int left, int top, int width, int height) {
    return QRect(ui::twips(left), ui::twips(top), ui::twips(width), ui::twips(height));
}

// Proposes the Documents folder only when the platform reports one that exists as a directory;
// otherwise it falls back to the home folder.
QString carpetaPropuesta() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

}  // namespace

frmReportes_Varios::frmReportes_Varios(QWidget* parent) : QDialog(parent) {
    setObjectName("frmReportes_Varios");
    setWindowTitle(QString::fromUtf8("Reportes Gestión"));
    // This screen alone keeps a sizable border and its system menu; no
    // minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(ui::twips(8490), ui::twips(3255));
    ui::pinta(this, ui::colorBgr(ui::kFondoPantalla));

    Shape2 = new QFrame(this);
    Shape2->setObjectName("Shape2");
    Shape2->setGeometry(lugar(480, 240, 2535, 1095));
    Shape2->setStyleSheet("#Shape2 { border: 1px solid black; border-radius: 8px; background: transparent; }");

    // Each label gets an object name for lookup; negrita makes the label's current font bold
    // rather than replacing the font.
    auto etiqueta = [this](const char* nombre, const QString& texto, const QRect& r, bool negrita) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(nombre);
        l->setGeometry(r);
        if (negrita) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        return l;
    };
    Label2 = etiqueta("Label2", QString::fromUtf8("Fecha de Vacunación"), lugar(600, 360, 2385, 255), true);   // wide enough for the bold text
    Label3 = etiqueta("Label3", "Al", lugar(600, 720, 855, 255), false);

    DTPicker1 = new ui::CampoFecha(this, QString::fromUtf8("Fecha de Vacunación al"));
    DTPicker1->setObjectName("DTPicker1");
    DTPicker1->setGeometry(lugar(1080, 720, 1575, 375));

    LblMensaje = etiqueta("LblMensaje", "Avance de la generacion del archivo excel ", lugar(3120, 360, 5295, 255), false);
    LblMensaje->setAlignment(Qt::AlignCenter);
    QPalette p = LblMensaje->palette();
    p.setColor(QPalette::WindowText, ui::colorBgr(0x000000FF));
    LblMensaje->setPalette(p);

    ProBar = new QProgressBar(this);
    ProBar->setObjectName("ProBar");
    ProBar->setGeometry(lugar(3120, 600, 5295, 375));
    ProBar->setRange(0, 100);
    ProBar->setValue(0);

    Label1 = etiqueta("Label1", "Reportes", lugar(480, 1440, 2055, 255), true);

    ComboLista = new QComboBox(this);
    ComboLista->setObjectName("ComboLista");
    ComboLista->setGeometry(lugar(480, 1800, 7575, 375));
    ComboLista->setEditable(false);
    ComboLista->setFont(QFont("Arial", 11));
    // The items follow the order of gestion::Reportes(), so a combo index is also an index into
    // that list, which CmdEjecutar_Click relies on.
    for (const gestion::Reporte& r : gestion::Reportes()) ComboLista->addItem(r.titulo);
    ComboLista->setCurrentIndex(-1);

    lvButtons_H1 = new QPushButton("&Salir", this);
    lvButtons_H1->setObjectName("lvButtons_H1");
    lvButtons_H1->setGeometry(lugar(840, 2640, 1575, 375));
    lvButtons_H1->setToolTip("Salir del Sistema");
    CmdEjecutar = new QPushButton("&Exportar", this);
    CmdEjecutar->setObjectName("CmdEjecutar");
    CmdEjecutar->setGeometry(lugar(6720, 2520, 1335, 375));
    // Neither button becomes the dialog's default, so Enter pressed in the date or the combo does
    // not trigger one.
    for (QPushButton* b : {lvButtons_H1, CmdEjecutar}) b->setAutoDefault(false);

    connect(CmdEjecutar, &QPushButton::clicked, this, &frmReportes_Varios::CmdEjecutar_Click);
    connect(lvButtons_H1, &QPushButton::clicked, this, &frmReportes_Varios::lvButtons_H1_Click);
    // The message and bar stay hidden until an export starts.
    muestraAvance(false);
}

void frmReportes_Varios::load() {
    ui::centra(this);
    // Each opening starts afresh: no report chosen, the bar empty.
    ComboLista->setCurrentIndex(-1);
    ProBar->setValue(0);
    muestraAvance(false);
    // Cleared first, so a failed lookup leaves an empty name rather than the one from an earlier
    // opening.
    m_nomDisa.clear();
    ui::runAction(this, [this] {
        m_nomDisa = DevuelveValor("CCod_DISA", "CNom_DISA", "T_DISAS", gCodDisa.toString(), 2).toString();
    });
    DTPicker1->setDate(seams::today());
}

void frmReportes_Varios::keyPressEvent(QKeyEvent* e) {
    // Swallowing Esc keeps QDialog from rejecting the dialog; only Salir or the window's close
    // button close it.
    if (e->key() == Qt::Key_Escape) return;    // Esc does nothing here
    QDialog::keyPressEvent(e);
}

void frmReportes_Varios::lvButtons_H1_Click() { close(); }

void frmReportes_Varios::CmdEjecutar_Click() {
    const int indice = ComboLista->currentIndex();
    const auto& reportes = gestion::Reportes();
    // Rejects -1 (nothing chosen) and any index past the list.
    if (indice < 0 || indice >= reportes.size()) return;
    GeneraReporte(reportes[indice]);
}

void frmReportes_Varios::muestraAvance(bool visible) {
    LblMensaje->setVisible(visible);
    ProBar->setVisible(visible);
}

void frmReportes_Varios::GeneraReporte(const gestion::Reporte& reporte) {
    const QDate corte = DTPicker1->date();

    // The template first: without it no query runs.
    const QString ruta = appfolder::file(reporte.plantilla);
    // isFile is false both for a missing path and for a directory with that name.
    if (!QFileInfo(ruta).isFile()) {
        seams::sistema(this, QString::fromUtf8("No se encuentra la plantilla ") + reporte.plantilla +
                                 QString::fromUtf8(" en la carpeta de la aplicación, verifique...!!!"),
                       QMessageBox::Critical);
        return;
    }
    // Held outside the lambda so the workbook opened inside it can be saved later; if opening
    // throws it stays empty, but lleno is then false and the function returns before using it.
    std::optional<XlsxWorkbook> libro;
    const bool lleno = ui::runAction(this, [&] {
        ui::Reloj reloj;    // released before a failure is shown
        libro.emplace(XlsxWorkbook::open(ruta));
        muestraAvance(true);
        if (reporte.barraAlInicio) ProBar->setValue(1);
        // The queries below block the event loop, so the widgets are painted right away instead of
        // waiting for it.
        LblMensaje->repaint();
        ProBar->repaint();
        const gestion::Filas filas = reporte.datos(gConexion, gCodDisa.toLongLong(), corte);
        gestion::LlenaReporte(*libro, reporte, m_nomDisa, corte, filas, [this](double v) {
            // The percentage is truncated, and the bar repaints only when the whole number
            // changes. For example, with desplazamiento 12 and 50 rows, the first row (12) gives 0
            // and row 37 gives 50. With desplazamiento 11, the first row already gives 2.
            const int valor = int(v);
            if (valor != ProBar->value()) {
                ProBar->setValue(valor);
                ProBar->repaint();
            }
        });
    });
    if (!lleno) {
        muestraAvance(false);
        return;
    }

    // The proposed name is, for example, "gestantes_lugar" plus today's eight-digit date plus
    // ".xlsx", placed in carpetaPropuesta().
    const QString propuesto =
        QDir(carpetaPropuesta()).filePath(reporte.nombrePropuesto + seams::today().toString("yyyyMMdd") + ".xlsx");
    const QString elegido = seams::saveFileName(this, QString(), propuesto, "Libro de Excel (*.xlsx)");
    if (elegido.isEmpty()) {    // cancelled: nothing is written
        muestraAvance(false);
        return;
    }
    // "informe.xls" becomes "informe.xlsx" and "informe" becomes "informe.xlsx"; a name already
    // ending in .xlsx is kept.
    const QString archivo = gestion::NombreArchivoExcel(elegido);
    // The dialog asked about the name typed; the name really written may be another file.
    if (archivo != elegido && (QFileInfo::exists(archivo) || QFileInfo(archivo).isSymLink()) &&
        !ui::confirmsReplace(this, archivo)) {
        muestraAvance(false);
        return;
    }
    const bool guardado = ui::runAction(this, [&] {
        // The workbook is saved to the temporary path SafeFile hands over, with its Xlsx check,
        // not straight to archivo.
        SafeFile::write(archivo, [&](const QString& temporal) { libro->save(temporal); }, SafeFile::Check::Xlsx);
    });
    // The bar is hidden whether or not saving succeeded; the success message appears only when it
    // did.
    muestraAvance(false);
    if (guardado) seams::sistema(this, "el archivo excel se encuentra generado en " + QDir::toNativeSeparators(archivo));
}
