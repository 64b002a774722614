/*
 * Adds to the card query screen an edit row under the grid and a "&Grabar" button that corrects
 * the chosen row's card number or names. Moving the grid's current index copies that row's
 * NroCarnet and names into the edit row, the number split into its acronym (DataCombo2) and its
 * digits (TxtCarnet). A model reset or a move rechecks that a current row exists before the button
 * is enabled. Saving compares the edit row with the stored row, asks before writing, and passes
 * the correction to GrabaCorreccion with a dose check run inside the same action.
 */
#include "queries/frmConsultaCarnet.h"

#include "core/controles.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "platform/action.h"
#include "platform/formats.h"
#include "platform/rowsmodel.h"
#include "platform/seams.h"
#include "queries/cajascarnet.h"
#include "reporting/habitosreporte.h"

#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace carnets;

frmConsultaCarnet::frmConsultaCarnet(QWidget* parent)
    : PantallaCarnets("frmConsultaCarnet", "MODIFICACION DE CARNETS", Columnas::Correccion, 13245, 8175,
                      "&Consultar", parent) {
    // The edit row sits 10 px below the grid's bottom, so its place follows the grid's size in the
    // base screen.
    const int fila = DataGrid1->geometry().bottom() + 10;
    Label7 = Control<QLabel>(this, "Label7", "Nombres:", QRect(12, fila, 64, 24));
    txtNombres = Control<QLineEdit>(this, "txtNombres", {}, QRect(78, fila, 230, 24));
    txtNombres->setMaxLength(50);
    Label8 = Control<QLabel>(this, "Label8", "Apellidos :", QRect(320, fila, 72, 24));
    TxtApellidos = Control<QLineEdit>(this, "TxtApellidos", {}, QRect(394, fila, 230, 24));
    TxtApellidos->setMaxLength(50);
    Label5 = Control<QLabel>(this, "Label5", QString::fromUtf8("Nº Carnet :"), QRect(636, fila, 72, 24));
    DataCombo2 = Control<QComboBox>(this, "DataCombo2", {}, QRect(710, fila, 66, 24));
    // a row's acronym is shown even when its directorate is not in the list
    DataCombo2->setEditable(true);
    // Typed text is never added to the list; it stays only as the combo's edit text, which is what
    // currentText gives the save.
    DataCombo2->setInsertPolicy(QComboBox::NoInsert);
    TxtCarnet = Control<QLineEdit>(this, "TxtCarnet", {}, QRect(780, fila, 90, 24));
    // The same length that is cut from the card number after its three-character acronym.
    TxtCarnet->setMaxLength(kLargoDigitos);
    InstalaCaja(txtNombres, Caja::Mayusculas);
    InstalaCaja(TxtApellidos, Caja::Mayusculas);

    Label6->move(Label6->x(), fila + 40);
    // Placed 366 px from the right edge, level with chameleonButton2; off until a row is chosen.
    chameleonButton4 = Boton(this, "chameleonButton4", "&Grabar", QRect(width() - 366, chameleonButton2->y(), 110, 36));
    chameleonButton4->setEnabled(false);
    // the Tab order follows the screen: search, grid, edit row, buttons
    setTabOrder(DataGrid1, txtNombres);
    setTabOrder(txtNombres, TxtApellidos);
    setTabOrder(TxtApellidos, DataCombo2);
    setTabOrder(DataCombo2, TxtCarnet);
    setTabOrder(TxtCarnet, chameleonButton1);
    setTabOrder(chameleonButton1, chameleonButton4);
    setTabOrder(chameleonButton4, chameleonButton3);
    setTabOrder(chameleonButton3, chameleonButton2);

    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& actual) { DataGrid1_RowColChange(actual); });
    // A new result can leave the current index pointing at a row that is gone, so the button is
    // checked again.
    connect(m_modelo, &QAbstractItemModel::modelReset, this, &frmConsultaCarnet::sigueFilaElegida);
    connect(chameleonButton4, &QPushButton::clicked, this, &frmConsultaCarnet::chameleonButton4_Click);
}

void frmConsultaCarnet::load() {
    // the options the screen opens with
    Option6->setChecked(true);
    Option9->setChecked(true);
    PantallaCarnets::load();
    LimpiaCarnet();
    sigueFilaElegida();
    ui::runAction(this, [this] {
        const ResultSet disas = Acronimos(gConexion);
        // An empty acronym list leaves the combo as it was.
        if (!disas.isEmpty()) LlenaCombo(DataCombo2, disas);
    });
}

// No action shows the jornada frame: duplicates are sought in every jornada.
void frmConsultaCarnet::alConsultar() { LimpiaCarnet(); }
void frmConsultaCarnet::alDuplicados() { LimpiaCarnet(); }

void frmConsultaCarnet::LimpiaCarnet() {
    txtNombres->clear();
    TxtApellidos->clear();
    TxtCarnet->clear();
}

void frmConsultaCarnet::sigueFilaElegida() {
    const QModelIndex actual = DataGrid1->selectionModel()->currentIndex();
    // The bound check keeps the button off when the current index lies past the model's rows.
    chameleonButton4->setEnabled(actual.isValid() && actual.row() < m_modelo->rowCount());
}

void frmConsultaCarnet::DataGrid1_RowColChange(const QModelIndex& actual) {
    sigueFilaElegida();
    if (!actual.isValid() || actual.row() >= m_modelo->rowCount()) return;
    const Row& fila = m_modelo->rowAt(actual.row());
    const QString carnet = fila.text("NroCarnet");
    // The first three characters are the acronym and the next kLargoDigitos the digits: "XYZ123"
    // gives "XYZ" and "123".
    TxtCarnet->setText(carnet.mid(3, kLargoDigitos));
    const QString acronimo = carnet.left(3);
    const int i = DataCombo2->findText(acronimo, Qt::MatchFixedString);
    // MatchFixedString matches regardless of case; the edit text is then set anyway, so the row's
    // own acronym shows even when no item matches.
    if (i >= 0) DataCombo2->setCurrentIndex(i);
    DataCombo2->setEditText(acronimo);
    txtNombres->setText(fila.text("Nombre"));
    TxtApellidos->setText(fila.text("Apellidos"));
}

void frmConsultaCarnet::chameleonButton4_Click() {
    const QModelIndex actual = DataGrid1->selectionModel()->currentIndex();
    if (!actual.isValid() || actual.row() >= m_modelo->rowCount()) return;
    const Row fila = m_modelo->rowAt(actual.row());
    const QString carnet = fila.text("NroCarnet");
    const QString nuevo = CarnetNuevo(DataCombo2->currentText(), TxtCarnet->text());
    // Empty or blank names stop the save with no message.
    if (txtNombres->text().trimmed().isEmpty() || TxtApellidos->text().trimmed().isEmpty()) return;

    QString pregunta;
    // A changed number takes precedence over changed names; names are compared trimmed, and with
    // nothing changed there is no question and no write.
    if (nuevo != carnet)
        pregunta = QString::fromUtf8(" Esta seguro de cambiar el número de carnet:  ") + carnet + " por: " + nuevo +
                   " , verifique...!!! ";
    else if (fila.text("Nombre") != txtNombres->text().trimmed() ||
             fila.text("Apellidos") != TxtApellidos->text().trimmed())
        pregunta = QString::fromUtf8(" Esta seguro de cambiar los Nombres y Apellidos del número de carnet:  ") +
                   carnet + ", verifique...!!! ";
    else
        return;
    // Only Yes goes on; No or a closed box leaves the row unchanged.
    if (seams::message(this, pregunta, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, "Sistema") !=
        QMessageBox::Yes)
        return;

    Correccion c;
    c.clave = {fila.value("cformato"), fila.value("CCod_Est"), fila.value("NroFormula"), fila.value("NJornada"), carnet};
    c.carnetNuevo = nuevo;
    c.nombres = txtNombres->text();
    c.apellidos = TxtApellidos->text();
    c.dosisElegida = fila.text("NroDosis");
    const QDate fecha = formats::dateFromDb(fila.value("Fecha"));
    ResultadoCorreccion r;
    // The callback runs ValidaDosis for the new number and the row's dose and date, and lets the
    // write go on only while gDosisErrada stays false.
    const bool hecho = ui::runAction(this, [&] {
        r = GrabaCorreccion(gConexion, c, [&] {
            ValidaDosis(nuevo, c.dosisElegida, fecha, this);
            return !gDosisErrada;
        });
    });
    // A failed action or a rejected dose ends here with no message of this method's own.
    if (!hecho || r.estado == ResultadoCorreccion::DosisRechazada) return;
    if (r.estado == ResultadoCorreccion::DosisRepetida) {
        seams::sistema(this, QString::fromUtf8(" Este número de Carnet ya fue registrado en la Base de Datos para esta "
                                               "jornada con la misma Dosis Nº ") +
                                 r.dosis + " , verifique...!!! ");
        return;
    }
    refresca();
}

// The grid shows the last consult again; the edit row is emptied when it
// finds rows and kept when it finds none.
void frmConsultaCarnet::refresca() {
    if (muestraFilas(m_guardada)) LimpiaCarnet();
}
