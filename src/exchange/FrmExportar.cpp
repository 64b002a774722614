/*
 * Builds the export dialog and runs the export of every exportar::Fuentes table into the Tablas
 * folder under the application folder. load creates that folder and shows its path at each
 * opening. Exportar shows a red "processing" caption, lets it paint, and calls enviar. enviar
 * checks the folder and then writes each table, asking before it replaces a file. It ends with one
 * success message only when every table was written; otherwise it shows a summary of written, kept
 * and failed tables.
 */
#include "exchange/FrmExportar.h"

#include "core/globales.h"
#include "exchange/exportar.h"
#include "exchange/modulo2.h"
#include "exchange/tabladbf.h"
#include "platform/action.h"
#include "platform/appfolder.h"
#include "platform/reloj.h"
#include "platform/seams.h"
#include "platform/widgets.h"
#include "platform/workfolder.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int kAncho = 6900;       // twips
constexpr int kAlto = 2520;
const char* kExito = "El Proceso ha concluido satisfactoriamente...!!!";
}  // namespace

FrmExportar::FrmExportar(QWidget* parent) : QDialog(parent) {
    setObjectName("FrmExportar");
    ui::preparaPantalla(this, "EXPORTAR TABLAS", kAncho, kAlto);
    // Only the title hint is kept, so the title bar has no close button and the user leaves
    // through Salir.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Label1 = new QLabel(QString::fromUtf8("Ruta donde se guardarán las Tablas:"), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(16, 14, 420, 22);
    txtarchivo = new QLineEdit(this);
    txtarchivo->setObjectName("txtarchivo");
    txtarchivo->setGeometry(16, 38, 428, 24);
    txtarchivo->setReadOnly(true);
    Command1 = new QPushButton("Un Momento Procesando", this);
    Command1->setObjectName("Command1");
    Command1->setFlat(true);
    Command1->setGeometry(16, 72, 428, 28);
    Command1->setStyleSheet("#Command1 { font-weight: bold; color: #C00000; }");
    Command1->hide();
    chameleonButton2 = new QPushButton("&Salir", this);
    chameleonButton2->setObjectName("chameleonButton2");
    chameleonButton2->setGeometry(16, 112, 112, 34);
    chameleonButton1 = new QPushButton("&Exportar", this);
    chameleonButton1->setObjectName("chameleonButton1");
    chameleonButton1->setGeometry(332, 112, 112, 34);
    // With autoDefault off, Enter in the dialog does not press Exportar or Salir.
    for (QPushButton* b : {chameleonButton1, chameleonButton2, Command1}) b->setAutoDefault(false);

    connect(chameleonButton1, &QPushButton::clicked, this, [this] { chameleonButton1_Click(); });
    connect(chameleonButton2, &QPushButton::clicked, this, [this] { chameleonButton2_Click(); });
}

void FrmExportar::load() {
    ui::centra(this);
    Command1->hide();
    ui::runAction(this, [this] {
        const QString carpeta = QDir(appfolder::path()).filePath(exportar::kCarpeta);
        // The folder is created at each opening, so the box always shows a path that exists.
        CreaCarpeta(carpeta);
        txtarchivo->setText(QDir::toNativeSeparators(carpeta));
        // The cursor is placed at the start, so the beginning of a long path stays visible.
        txtarchivo->setCursorPosition(0);
    });
}

void FrmExportar::chameleonButton1_Click() {
    Command1->show();
    Command1->setFocus();
    // The export runs on this thread, so the caption must be painted before enviar blocks the
    // event loop.
    QApplication::processEvents();
    enviar();
    // The caption is hidden on every return from enviar, including the early one for an invalid
    // folder.
    Command1->hide();
}

void FrmExportar::chameleonButton2_Click() { close(); }

void FrmExportar::enviar() {
    // The path is recomputed here; the read-only box only displays it.
    const QString carpeta = QDir(appfolder::path()).filePath(exportar::kCarpeta);
    txtarchivo->setText(QDir::toNativeSeparators(carpeta));
    // The program writes into Tablas by its name, without the user choosing
    // it: it must be a real folder of the user, never a link or another
    // user's folder, before anything is written there.
    try {
        // The object is built only for the check its constructor makes, and it is dropped at once.
        const WorkFolder tablas(carpeta);
    } catch (const WorkFolderError& e) {
        seams::sistema(this, e.message(), QMessageBox::Critical);
        return;
    }
    QStringList escritas, conservadas, fallidas;
    for (const exportar::Fuente& f : exportar::Fuentes()) {
        // A non-empty result means the table's file is already in the folder; answering No records
        // the table as kept and skips it.
        if (!intercambio::BuscaArchivo(carpeta, f.archivo()).isEmpty()) {
            const auto r = seams::message(this, "La Tabla " + f.nombre + " ya fue exportada, Desea Reemplazarlo...?",
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, "Sistema");
            if (r != QMessageBox::Yes) {
                conservadas << f.nombre;
                continue;
            }
        }
        try {
            const ui::Reloj reloj;
            exportar::EscribeTabla(gConexion, f, carpeta);
            escritas << f.nombre;
        } catch (const std::exception& e) {
            fallidas << f.nombre;
            seams::message(this, QString::fromUtf8(e.what()), QMessageBox::Ok, QMessageBox::Critical, "Sistema");
        }
    }
    // Only a full set gives the short message. For example, with eight sources, seven written and
    // one kept still produce the summary.
    if (escritas.size() == exportar::Fuentes().size()) {
        seams::sistema(this, kExito);
        return;
    }
    // An empty category is written as "ninguna" instead of a blank.
    auto lista = [](const QStringList& l) { return l.isEmpty() ? QStringLiteral("ninguna") : l.join(", "); };
    const QString texto = QString::fromUtf8("El Proceso ha concluido.\n\nTablas exportadas: %1\n"
                                            "Tablas conservadas sin cambios: %2\nTablas que no se pudieron exportar: %3")
                              .arg(lista(escritas), lista(conservadas), lista(fallidas));
    // The warning icon appears only when a table failed. Six written and two kept, with none
    // failed, shows Information.
    seams::sistema(this, texto, fallidas.isEmpty() ? QMessageBox::Information : QMessageBox::Warning);
}
