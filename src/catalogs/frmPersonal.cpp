/*
 * Builds and runs one screen for supervisors and vaccinators. frmPersonal lays out the form, and
 * frmSupervisor and frmVacunador differ only in the DisenoPersonal they pass: caption, table,
 * search prompt, Registro column, message word and four layout numbers. The screen moves between
 * three states: browse (IniVar: boxes disabled and grey, Grabar off), new (Nuevo) and modify
 * (Modificar, which first keeps the shown document in gdni). Buscar and the establishment search
 * hand back their choice through the global gResultado. Grabar gathers the boxes into a
 * DatosPersona, checks it with RevisaPersona against lookups over gConexion, and writes it with
 * catalogos::GrabaPersona.
 */
#include "catalogs/frmPersonal.h"

#include "catalogs/campos_catalogos.h"
#include "catalogs/datos_catalogos.h"
#include "catalogs/reglas_catalogos.h"
#include "core/busqueda.h"
#include "core/controles.h"
#include "core/globales.h"
#include "platform/action.h"
#include "platform/seams.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

using namespace catalogos;

namespace {
// Used for rejections flagged exclamacion and also for the success message after a save.
constexpr auto kExclamacion = QMessageBox::Warning;

// The name that the establishment box shows after a choice in the search.
QString nombreEstablecimiento(const QString& tipo, const QString& nombre) {
    const QString t = tipo.trimmed();
    QString abreviado = t;
    if (t.compare("CENTRO DE SALUD", Qt::CaseInsensitive) == 0) abreviado = "C.S.";
    else if (t.compare("PUESTO DE SALUD", Qt::CaseInsensitive) == 0) abreviado = "P.S.";
    return abreviado.isEmpty() ? nombre.trimmed() : abreviado + " " + nombre.trimmed();
}
}  // namespace

// The four numbers at the end of DisenoPersonal place Label6 and Text2 and size Label6 and
// Label17; they are the only layout values that differ between the two screens.
frmPersonal::frmPersonal(const DisenoPersonal& diseno, QWidget* parent) : QDialog(parent), m_diseno(diseno) {
    ui::preparaPantalla(this, diseno.caption, 9615, 3015);
    // Together with the Esc handling in keyPressEvent, this leaves the Salir button as the
    // screen's own way to close.
    sinCajaDeControl(this);

    Frame1 = marco(this, "Frame1", 0, 0, 9615, 2175);
    Frame2 = marco(this, "Frame2", 0, 2160, 9615, 855);

    const QFont fEtiqueta = fuenteGothic(8.25, true);
    const QFont fCaja = fuenteGothic(9.75, true);
    const QFont fCodigo = fuenteGothic(9, true);
    Label5 = etiqueta(Frame1, "Label5", "DNI :", 120, 240, 1575, 255, fEtiqueta);
    Label2 = etiqueta(Frame1, "Label2", "Apellido Paterno :", 120, 720, 1575, 255, fEtiqueta);
    Label6 = etiqueta(Frame1, "Label6", "Apellido Materno :", diseno.label6X, 720, diseno.label6W, 255, fEtiqueta);
    Label7 = etiqueta(Frame1, "Label7", "Nombres :", 120, 1200, 1575, 255, fEtiqueta);
    Label17 = etiqueta(Frame1, "Label17", "Establecimiento Asignado :", 120, 1680, diseno.label17W, 255, fEtiqueta);

    TxtDni = caja(Frame1, "TxtDni", 1800, 240, 1215, 315, 8, fCaja);
    Text1 = caja(Frame1, "Text1", 1800, 720, 2655, 315, 25, fCaja);
    Text2 = caja(Frame1, "Text2", diseno.text2X, 720, 2415, 315, 25, fCaja);
    Text3 = caja(Frame1, "Text3", 1800, 1200, 4215, 315, 50, fCaja);
    // Starts checked and disabled: a new person is always DORVA, and only Modificar enables the
    // box.
    Check1 = Control<QCheckBox>(Frame1, "Check1", "DORVA", EnTwips(2400, 1680, 1095, 255));
    Check1->setFont(fuenteArial(8.25));
    Check1->setChecked(true);
    Check1->setEnabled(false);
    Text4 = caja(Frame1, "Text4", 3600, 1680, 1455, 315, 15, fCodigo);
    Text4->setAlignment(Qt::AlignCenter);
    // A line edit rather than a label, made read-only and unfocusable. Because cajas() includes
    // it, it is cleared, enabled and painted together with the real input boxes.
    Label14 = caja(Frame1, "Label14", 5040, 1680, 3975, 315, 0, fCodigo);
    Label14->setReadOnly(true);
    Label14->setFocusPolicy(Qt::NoFocus);
    cmdBuscar = boton(Frame1, "cmdBuscar", "", 9120, 1680, 375, 315, fCodigo, "Busca Establecimiento");
    cmdBuscar->setIcon(QIcon::fromTheme("edit-find", style()->standardIcon(QStyle::SP_FileDialogContentsView)));

    const QFont fBoton = fuenteGothic(8.25, true);
    chameleonButton5 = boton(Frame2, "chameleonButton5", "&Salir", 120, 240, 1575, 495, fBoton, "Salir del Sistema");
    chameleonButton1 = boton(Frame2, "chameleonButton1", "&Nuevo", 2160, 240, 1575, 495, fBoton, "Nuevo Supervisor");
    chameleonButton2 =
        boton(Frame2, "chameleonButton2", "&Modificar", 4080, 240, 1575, 495, fBoton, "Modifica un Supervisor");
    chameleonButton3 = boton(Frame2, "chameleonButton3", "&Buscar", 6000, 240, 1575, 495, fBoton, "Busca Supervisor");
    chameleonButton4 = boton(Frame2, "chameleonButton4", "&Grabar", 7920, 240, 1575, 495, fBoton, "Guarda Supervisor");

    QWidget* orden[] = {TxtDni, Text1, Text2, Text3, cmdBuscar, Text4, chameleonButton4,
                        chameleonButton1, chameleonButton2, chameleonButton3, chameleonButton5};
    // Chains each widget in the array to the next one, giving the Tab order from the document down
    // to Salir.
    for (size_t i = 1; i < std::size(orden); ++i) setTabOrder(orden[i - 1], orden[i]);

    // Enter in the document box runs the document rule. In each name box Enter moves on to the
    // next box, and the last name box hands over to the establishment search button.
    instalaDocumento(TxtDni, [this] { TxtDni_Enter(); }, colorRealce());
    instalaNombre(Text1, Text2, colorRealce());
    instalaNombre(Text2, Text3, colorRealce());
    instalaNombre(Text3, cmdBuscar, colorRealce());
    // Text4 gets the shared colours and key handling but no Enter action.
    instalaLibre(Text4, {}, colorRealce());
    // eventFilter upper-cases these three boxes when they lose focus. Without it, a name left by
    // Tab or mouse would keep its lower-case letters, since only Enter upper-cases it.
    for (QLineEdit* b : {Text1, Text2, Text3}) b->installEventFilter(this);

    connect(chameleonButton1, &QPushButton::clicked, this, &frmPersonal::chameleonButton1_Click);
    connect(chameleonButton2, &QPushButton::clicked, this, &frmPersonal::chameleonButton2_Click);
    connect(chameleonButton3, &QPushButton::clicked, this, &frmPersonal::chameleonButton3_Click);
    connect(chameleonButton4, &QPushButton::clicked, this, &frmPersonal::chameleonButton4_Click);
    connect(chameleonButton5, &QPushButton::clicked, this, &frmPersonal::chameleonButton5_Click);
    connect(cmdBuscar, &QPushButton::clicked, this, &frmPersonal::Establec);
}

QList<QLineEdit*> frmPersonal::cajas() const { return {TxtDni, Text1, Text2, Text3, Text4, Label14}; }

// Opens in browse state with every box empty. Modificar stays off because no person has been
// loaded yet.
void frmPersonal::load() {
    ui::centra(this);
    for (QLineEdit* b : cajas()) b->clear();
    Check1->setChecked(true);
    Check1->setEnabled(false);
    IniVar();
    chameleonButton2->setEnabled(false);
    chameleonButton1->setFocus();
}

// Leaves Modificar and Check1 alone; each caller sets those afterwards for its own case.
void frmPersonal::IniVar() {
    for (QLineEdit* b : cajas()) {
        b->setEnabled(false);
        ui::pinta(b, colorGris());
    }
    cmdBuscar->setEnabled(false);
    chameleonButton1->setEnabled(true);
    chameleonButton3->setEnabled(true);
    chameleonButton5->setEnabled(true);
    chameleonButton4->setEnabled(false);
    m_modifica = false;
}

void frmPersonal::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return;     // Esc does not close the screen
    QDialog::keyPressEvent(e);
}

bool frmPersonal::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::FocusOut) {
        // The static_cast holds because this filter is installed only on Text1, Text2 and Text3.
        // The event still goes on to the base handler, so the box loses focus normally.
        auto* box = static_cast<QLineEdit*>(obj);
        box->setText(box->text().toUpper());
    }
    return QDialog::eventFilter(obj, ev);
}

void frmPersonal::chameleonButton1_Click() {
    for (QLineEdit* b : cajas()) {
        b->clear();
        b->setEnabled(true);
        ui::pinta(b, colorVentana());
    }
    // A new person is given one of the directorate's establishments: only a
    // person being modified can be marked as outside the ministry.
    Check1->setChecked(true);
    Check1->setEnabled(false);
    TxtDni->setFocus();
    cmdBuscar->setEnabled(true);
    chameleonButton2->setEnabled(false);
    chameleonButton3->setEnabled(true);
    chameleonButton4->setEnabled(true);
    m_modifica = false;
}

// gdni is taken before any edit. TxtDni_Enter and the save use it to recognise the person's own
// document and to decide whether the document changed.
void frmPersonal::chameleonButton2_Click() {
    gdni = TxtDni->text();
    for (QLineEdit* b : cajas()) b->setEnabled(true);
    // Unlike Nuevo, the boxes keep their contents. Check1 is enabled so the person can be marked
    // as outside DORVA.
    for (QLineEdit* b : {Text1, Text2, Text3, Text4, Label14}) ui::pinta(b, colorVentana());
    ui::pinta(TxtDni, colorGris());     // editable, but kept grey
    cmdBuscar->setEnabled(true);
    Check1->setEnabled(true);
    chameleonButton2->setEnabled(false);
    chameleonButton3->setEnabled(false);
    chameleonButton4->setEnabled(true);
    Text1->setFocus();
    m_modifica = true;
}

void frmPersonal::chameleonButton3_Click() {
    // Returns false when the search is left without a choice; otherwise the chosen row is in
    // gResultado, with the document in column 0.
    if (!busqueda::Persona(this, m_diseno.tabla, m_diseno.mensajeBusca, m_diseno.caption,
                           busqueda::ColumnasPersona::Catalogo))
        return;

    // IniVar runs last and leaves Modificar as it was, so Modificar stays enabled for the loaded
    // person. Check1's checked state is not read from the row, because FichaPersona carries no
    // DORVA value.
    ui::runAction(this, [this] {
        Check1->setEnabled(false);
        const QString dni = gResultado.value(0).toString();
        TxtDni->setText(dni);
        const FichaPersona ficha = LeePersona(gConexion, m_diseno.tabla, dni);
        Text1->setText(ficha.paterno);
        Text2->setText(ficha.materno);
        Text3->setText(ficha.nombres);
        // Shows "0" when the stored code names no establishment.
        Label14->setText(NombreEstablecimientoAsignado(gConexion, ficha.codEst));
        Text4->setText(ficha.codEst);
        chameleonButton2->setEnabled(true);
        chameleonButton2->setFocus();
        IniVar();
    });
}

void frmPersonal::Establec() {
    // The search is limited to the directorate in gCodDisa. gResultado then holds the code, the
    // type and the name in columns 0, 1 and 2.
    if (!busqueda::Establecimiento(this, gCodDisa.toLongLong(), "ESTABLECIMIENTOS")) return;
    Text4->setText(gResultado.value(0).toString());
    Label14->setText(nombreEstablecimiento(gResultado.value(1).toString(), gResultado.value(2).toString()));
    chameleonButton4->setFocus();
}

void frmPersonal::TxtDni_Enter() {
    ui::runAction(this, [this] {
        // m_modifica and gdni are copied so the lookup lambda compares against the values in force
        // when Enter was pressed. Example: while modifying 12345678, Enter on 12345678 counts as
        // not existing, gives Valido and moves to Text1. An empty box gives Vacio, which shows
        // nothing and leaves the focus where it is.
        const bool modifica = m_modifica;
        const QString propio = gdni;
        const VeredictoDni v = ValidaDni(TxtDni->text(), [&](const QString& dni) {
            if (modifica && dni == propio) return false;     // the person's own document
            return DniDePersonaExiste(gConexion, m_diseno.tabla, dni);
        });
        if (!v.mensaje.isEmpty())
            seams::sistema(this, v.mensaje, v.critico ? QMessageBox::Critical : QMessageBox::Information);
        if (v.resultado == Dni::Valido) Text1->setFocus();
    });
}

void frmPersonal::chameleonButton4_Click() {
    // On a failure nothing of the save remains (its transaction rolled
    // back); the screen stays as it was so the values can be corrected.
    ui::runAction(this, [this] { GrabaPersona(); });
}

// This member shares its name with the database function, so the write at 489 is qualified with
// catalogos::.
void frmPersonal::GrabaPersona() {
    const QString tabla = m_diseno.tabla;
    DatosPersona d;
    d.dni = TxtDni->text();
    d.paterno = Text1->text();
    d.materno = Text2->text();
    d.nombres = Text3->text();
    d.establecimiento = Text4->text();
    d.modifica = m_modifica;
    d.dniAnterior = gdni;
    d.dorva = Check1->isChecked();
    d.palabra = m_diseno.palabra;

    // The lookups are rebuilt on each save for the current directorate code.
    const ConsultasPersona q = ConsultasDePersonas(gConexion, tabla, gCodDisa.toLongLong());
    const VeredictoPersona v = RevisaPersona(d, q);
    if (!v.aceptado) {
        seams::sistema(this, v.mensaje, v.exclamacion ? kExclamacion : QMessageBox::Information);
        // Moves the focus to the field named in the verdict; Ninguno leaves it where it is.
        switch (v.foco) {
        case CampoPersona::Dni: TxtDni->setFocus(); break;
        case CampoPersona::Paterno: Text1->setFocus(); break;
        case CampoPersona::Nombres: Text3->setFocus(); break;
        case CampoPersona::Establecimiento: Text4->setFocus(); break;
        case CampoPersona::Ninguno: break;
        }
        return;
    }

    // Asks only when a modified person's document changed. Answering no returns with nothing
    // written and the screen unchanged.
    if (CambiaDocumento(d) &&
        !seams::pregunta(this, "Los datos que han sido registrados por este " + m_diseno.palabra +
                                   " van ha ser actualizados con el Nuevo DNI, Esta seguro...?"))
        return;
    const QString dni = catalogos::GrabaPersona(gConexion, tabla, m_diseno.columnaRegistro, d);

    // Shows the trimmed document that was written, then returns to browse state with Modificar
    // off, so a new Buscar is needed before modifying again.
    seams::sistema(this, "Se ingreso los datos correctamente", kExclamacion);
    TxtDni->setText(dni);
    for (QLineEdit* b : cajas()) ui::pinta(b, colorGris());
    IniVar();
    Check1->setEnabled(false);
    chameleonButton2->setEnabled(false);
}

void frmPersonal::chameleonButton5_Click() { close(); }

// Supplies the supervisor design: the Integrante table and the CSuperDNI column of Registro,
// followed by the four layout numbers in DisenoPersonal's order.
frmSupervisor::frmSupervisor(QWidget* parent)
    : frmPersonal({"SUPERVISORES", "Integrante", "Ingrese Supervisor a Buscar:", "CSuperDNI", "Supervisor",
                   5400, 1575, 7080, 2295},
                  parent) {
    setObjectName("frmSupervisor");
}

// Same screen over T_Vacunador, with CVacuDNI as the Registro column.
frmVacunador::frmVacunador(QWidget* parent)
    : frmPersonal({"VACUNADORES", "T_Vacunador", "Ingrese Vacunador a Buscar:", "CVacuDNI", "Vacunador",
                   5280, 1935, 6960, 2175},
                  parent) {
    setObjectName("frmVacunador");
}
