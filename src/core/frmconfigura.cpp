/*
 * Builds the configuration screen, where four tabs choose the data-entry point at the directorate,
 * network, micro-network or establishment level. The network and micro-network tabs fill their
 * lower lists through CascadaJerarquia; the establishment tab instead opens the establishment
 * search under its directorate and keeps the chosen code. load fills every directorate list from
 * one read and clears everything else. Grabar checks the tab shown, builds a PuntoElegido from it,
 * saves it through GrabaConfiguracion, copies the saved point into the session globals, then
 * closes and shows the main window.
 */
#include "core/frmconfigura.h"

#include "core/arranque.h"
#include "core/busqueda.h"
#include "core/cascada.h"
#include "core/configuracion.h"
#include "core/controles.h"
#include "core/globales.h"
#include "core/jerarquia.h"
#include "platform/action.h"
#include "platform/seams.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

namespace {


QLabel* etiqueta(QWidget* parent, const QString& texto, int y) {
    auto* l = new QLabel(texto, parent);
    l->setGeometry(EnTwips(240, y, 2400, 285));
    return l;
}

QComboBox* lista(QWidget* parent, const char* name, int y) {
    auto* c = Control<QComboBox>(parent, name, {}, EnTwips(2760, y, 5160, 315));
    c->setEditable(false);
    return c;
}

const QString kTituloConfigura = QString::fromUtf8("CAMPAÑA DE VACUNACION CONTRA LA INFLUENZA 'KELTO' 2010");

}  // namespace

frmconfigura::frmconfigura(QWidget* parent) : QDialog(parent) {
    setObjectName("frmconfigura");
    ui::preparaPantalla(this, "CONFIGURACION DEL SISTEMA", 8400, 4320);
    // With only the title hint there is no close button, and keyPressEvent drops Esc, so Salir and
    // Grabar are the ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* Label1 = Control<QLabel>(this, "Label1", "Elegir una de las opciones ", EnTwips(120, 120, 5000, 285));
    Label1->setFont(QFont("Arial", 9, QFont::Bold));

    SSTab1 = Control<QTabWidget>(this, "SSTab1", {}, EnTwips(120, 480, 8160, 2700));

    auto* tab0 = new QWidget;
    etiqueta(tab0, "Seleccione DISA:", 520);
    DataCombo1 = lista(tab0, "DataCombo1", 480);
    SSTab1->addTab(tab0, "DISA/DIRESA");

    auto* tab1 = new QWidget;
    etiqueta(tab1, "Seleccione DISA :", 520);
    DataCombo2 = lista(tab1, "DataCombo2", 480);
    etiqueta(tab1, "Seleccione RED :", 1000);
    DataCombo3 = lista(tab1, "DataCombo3", 960);
    SSTab1->addTab(tab1, "RED");

    auto* tab2 = new QWidget;
    etiqueta(tab2, "Seleccione DISA :", 520);
    DataCombo4 = lista(tab2, "DataCombo4", 480);
    etiqueta(tab2, "Seleccione RED :", 1000);
    DataCombo5 = lista(tab2, "DataCombo5", 960);
    etiqueta(tab2, "Seleccione MICRORED :", 1480);
    DataCombo6 = lista(tab2, "DataCombo6", 1440);
    SSTab1->addTab(tab2, "MICRORED");

    auto* tab3 = new QWidget;
    etiqueta(tab3, "Seleccione DISA :", 520);
    DataCombo7 = lista(tab3, "DataCombo7", 480);
    etiqueta(tab3, "Establecimiento :", 1080);
    Text1 = Control<QLineEdit>(tab3, "Text1", {}, EnTwips(2760, 1040, 1400, 315));
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setReadOnly(true);
    ui::instalaCampo(Text1, {});
    chameleonButton1 = Control<QPushButton>(tab3, "chameleonButton1", {}, EnTwips(4260, 1000, 600, 400));
    chameleonButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    chameleonButton1->setToolTip("Buscar Establecimiento");
    chameleonButton1->setAutoDefault(false);
    Text2 = Control<QLineEdit>(tab3, "Text2", {}, EnTwips(2760, 1520, 5160, 315));
    Text2->setReadOnly(true);
    Text2->setFrame(false);
    ui::pinta(Text2, palette().color(QPalette::Button));
    SSTab1->addTab(tab3, "ESTABLECIMIENTO/HOSPITAL");

    auto boton = [this](const char* name, const QString& texto, QStyle::StandardPixmap icono, int x) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(icono));
        b->setAutoDefault(false);
        b->setGeometry(EnTwips(x, 3420, 1455, 615));
        return b;
    };
    chameleonButton2 = boton("chameleonButton2", "Salir", QStyle::SP_DialogCloseButton, 240);
    chameleonButton3 = boton("chameleonButton3", "Grabar", QStyle::SP_DialogSaveButton, 6705);

    // The network tab: choosing in DataCombo2 fills DataCombo3 with that directorate's networks.
    m_cascadaRed = new CascadaJerarquia(this, {DataCombo2, DataCombo3});
    // The list's bound value is "00": chosen only when the directorate has such a network.
    m_cascadaRed->Prefiere(jerarquia::Red, QString("00"));
    // The micro-network tab: directorate, then network, then micro-network.
    m_cascadaMicroRed = new CascadaJerarquia(this, {DataCombo4, DataCombo5, DataCombo6});
    // DataCombo7 has no cascade below it; changing it discards any establishment chosen under the
    // old directorate.
    connect(DataCombo7, &QComboBox::currentIndexChanged, this, &frmconfigura::DataCombo7_Change);
    connect(chameleonButton1, &QPushButton::clicked, this, &frmconfigura::chameleonButton1_Click);
    connect(chameleonButton2, &QPushButton::clicked, this, &frmconfigura::chameleonButton2_Click);
    connect(chameleonButton3, &QPushButton::clicked, this, &frmconfigura::chameleonButton3_Click);
}

void frmconfigura::load() {
    ui::centra(this);
    SSTab1->setCurrentIndex(0);
    // One read of the directorates fills all four directorate lists. When it fails, the lines
    // below still run.
    ui::runAction(this, [this] {
        const ResultSet disas = jerarquia::Disas(gConexion);
        for (QComboBox* c : {DataCombo1, DataCombo7}) LlenaLista(c, disas);
        m_cascadaRed->LlenaDisas(disas);
        m_cascadaMicroRed->LlenaDisas(disas);
    });
    // LlenaDisas already empties the lower lists when the read succeeds; these calls also empty
    // them when it fails.
    m_cascadaRed->VaciaDebajo();
    m_cascadaMicroRed->VaciaDebajo();
    Text1->clear();
    Text2->clear();
    m_codEstElegido.clear();
    // Cleared so that an establishment from an earlier opening does not carry over.
    gCodEstElegido = QVariant();
}

void frmconfigura::DataCombo7_Change() {
    Text1->clear();
    Text2->clear();
    m_codEstElegido.clear();
    gCodEstElegido = QVariant();
}

// The establishment search over the chosen directorate's active establishments.
void frmconfigura::chameleonButton1_Click() {
    if (DataCombo7->currentIndex() < 0) {
        seams::sistema(this, "No ha elegido la DISA/DIRESA, verifique...!!!");
        DataCombo7->setFocus();
        return;
    }
    // This search sets no title of its own: the dialog keeps the last one.
    if (!busqueda::EstablecimientoConRed(this, CodigoElegido(DataCombo7).toLongLong(), gTituloBusca)) return;
    // Element 0 is kept as the establishment's code; elements 1 and 2 are joined by a space into
    // Text2.
    const QString elegido = gResultado.value(0).toString();
    Text1->setText(elegido);
    gCodEstElegido = gResultado.value(0);
    m_codEstElegido = elegido;
    Text2->setText(gResultado.value(1).toString() + " " + gResultado.value(2).toString());
    // Focus moves to Grabar, ready to save.
    chameleonButton3->setFocus();
}

void frmconfigura::chameleonButton2_Click() { done(QDialog::Rejected); }

// Any reject of the dialog ends as Salir does, with Rejected.
void frmconfigura::reject() { chameleonButton2_Click(); }

void frmconfigura::keyPressEvent(QKeyEvent* event) {
    // Esc is swallowed, so the screen closes only through Salir or Grabar.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

// The checks of the tab shown; the first that fails is told and focused.
bool frmconfigura::Verifica() {
    auto falta = [this](QWidget* foco, const QString& texto) {
        seams::sistema(this, texto);
        foco->setFocus();
        return false;
    };
    const QString disa = "No ha elegido la DISA/DIRESA, verifique...!!!";
    const QString red = "No ha elegido la RED, verifique...!!!";
    switch (SSTab1->currentIndex()) {
    case 0:
        // An empty current text stands for no choice, since LlenaLista leaves each list at index
        // -1, which shows no text.
        if (DataCombo1->currentText().isEmpty()) return falta(DataCombo1, disa);
        break;
    case 1:
        if (DataCombo2->currentText().isEmpty()) return falta(DataCombo2, disa);
        if (DataCombo3->currentText().isEmpty()) return falta(DataCombo3, red);
        break;
    case 2:
        if (DataCombo4->currentText().isEmpty()) return falta(DataCombo4, disa);
        if (DataCombo5->currentText().isEmpty()) return falta(DataCombo5, red);
        if (DataCombo6->currentText().isEmpty())
            return falta(DataCombo6, "No ha elegido la MICRORED, verifique...!!!");
        break;
    case 3:
        // Only the kept code is checked: a code is kept only after a search that required a
        // directorate, and changing the directorate clears it.
        if (m_codEstElegido.isEmpty()) {
            seams::message(this, "Debe Seleccionar un Establecimiento...!", QMessageBox::Ok,
                           QMessageBox::Warning, "Mensaje");
            chameleonButton1->setFocus();
            return false;
        }
        break;
    }
    return true;
}

void frmconfigura::chameleonButton3_Click() {
    if (!Verifica()) return;
    PuntoElegido p;
    p.codEstElegido = m_codEstElegido;
    QString punto;
    switch (SSTab1->currentIndex()) {
    // Levels the tab does not set keep the defaults: red and microRed "00", establecimiento 0. For
    // example, the network tab with network "Norte" gives tipo "2" and punto "Red  Norte".
    case 0:
        p.tipo = "1";
        p.disa = CodigoElegido(DataCombo1);
        punto = DataCombo1->currentText();
        break;
    case 1:
        p.tipo = "2";
        p.disa = CodigoElegido(DataCombo2);
        p.red = CodigoElegido(DataCombo3);
        punto = "Red  " + DataCombo3->currentText();
        break;
    case 2:
        p.tipo = "3";
        p.disa = CodigoElegido(DataCombo4);
        p.red = CodigoElegido(DataCombo5);
        p.microRed = CodigoElegido(DataCombo6);
        punto = "Microred  " + DataCombo6->currentText();
        break;
    // The establishment tab; GrabaConfiguracion fills in its network, micro-network and numeric
    // code.
    default:
        p.tipo = "4";
        p.disa = CodigoElegido(DataCombo7);
        punto = Text2->text().trimmed();
        break;
    }
    // If saving fails, no global changes and the dialog stays open; otherwise the globals take the
    // point as returned, completed for an establishment.
    if (!ui::runAction(this, [&p] { p = GrabaConfiguracion(gConexion, p, seams::today()); })) return;
    gTipo = p.tipo;
    gTipoCopia = p.tipo;
    gCodDisa = p.disa;
    gCodRed = p.red;
    gCodMRed = p.microRed;
    gCodEst = p.establecimiento;
    gPuntoDigitacion = punto;

    seams::message(this, QString::fromUtf8("Información fue Grabada correctamente..."), QMessageBox::Ok,
                   QMessageBox::Information, "Mensaje");
    done(QDialog::Accepted);
    MuestraPrincipal(kTituloConfigura);
    // Panel 3 shows the user's code and name.
    EscribePanel(3, gUsuario.toString() + " - " + gNomUsuario.toString());
}
