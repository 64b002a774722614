// frmcampanaKELTO_formulario.cpp — the formulario as a whole: finding and
// loading a saved one, starting a new one, clearing the screen, removing a
// row, and saving.
#include "registration/frmcampanaKELTO.h"
#include "registration/formulario_guardado.h"

#include "core/arranque.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "platform/action.h"
#include "platform/formats.h"
#include "platform/seams.h"
#include "platform/textnumber.h"
#include "platform/widgets.h"
#include "registration/campana_comun.h"
#include "registration/datos_registro.h"
#include "registration/grabacion.h"


#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace registro;

namespace {

}  // namespace

void frmcampañaKELTO::ponFecha(const QDate& d) { campana::PonFecha(DTPicker1, d); }

// ---------------------------------------------------------------------------
// &Buscar and the load of a saved formulario
// ---------------------------------------------------------------------------

void frmcampañaKELTO::chameleonButton12_Click() {
    ui::runAction(this, [this] {
        // &Buscar puts the screen in modify mode with nothing loaded; the buttons for editing a
        // loaded formulario stay disabled until a load succeeds.
        BotonNueMod();
        Check1->setEnabled(true);
        DESBLOQUEA();
        for (QPushButton* b : {chameleonButton2, chameleonButton9, chameleonButton3, chameleonBGrabar,
                               chameleonButton4})
            b->setEnabled(false);
        ModoFormulario = 1;
        FormularioCargado.reset();
        // Both keys are cleared first, so a cancelled search leaves no formulario loaded, and
        // revisaAntesDeGrabar then refuses to save.
        ClaveFija.reset();

        if (!campana::BuscaFormularioRegistrado(this)) return;
        // Result fields 3, 0, 2 and 4 give the number, the code, the establishment name and the
        // date.
        Text3->setText(gResultado.value(3).toString());
        txtcodigo->setText(gResultado.value(0).toString());
        txtestablecimiento->setText(gResultado.value(2).toString());
        ponFecha(formats::dateFromDb(gResultado.value(4)));
        CargaFormulario();
    });
}

// Loads the formulario of the header's number and establishment at the
// picker's date. Once loaded, its key is remembered and locked.
void frmcampañaKELTO::CargaFormulario() {
    // A locked key wins over the header's text, so a reload after a date change reads the same
    // number and establishment. For example, with 000012 at 345 locked, a new date reloads 000012
    // at 345 on that date.
    const QString nro = ClaveFija ? ClaveFija->nroFormula : Text3->text().trimmed();
    const QString est = ClaveFija ? QString::number(ClaveFija->codEst) : txtcodigo->text().trimmed();
    const QDate fecha = DTPicker1->date();
    std::optional<FormularioGuardado> guardado;
    // A non-numeric number or code skips the read and falls into the no-data branch.
    if (textnumber::IsNumeric(nro) && textnumber::IsNumeric(est))
        guardado = LeeFormularioGuardado(gConexion, textnumber::Val(nro), qlonglong(textnumber::Val(est)), fecha);
    if (!guardado) {
        seams::sistema(this, QString::fromUtf8(" No existe datos para el Número de formulario y establecimiento "
                                               ", verifique...!!!"));
        vaciaGrilla();
        FormateaGrilla();
        // Nothing is on the screen to modify: no grid to edit, nothing to save.
        FormularioCargado.reset();
        Grid1->setEnabled(false);
        chameleonBGrabar->setEnabled(false);
        chameleonButton4->setEnabled(false);
        return;
    }
    Text3->setText(FormateaNroFormulario(nro));
    vaciaGrilla();
    FormateaGrilla();
    asegurFilas(guardado->filas.size());

    ponInstitucion(guardado->codIns);
    Grid1->setEnabled(true);
    ponFecha(guardado->fecha);
    TxtDni->setText(guardado->supervisorDni);
    txtsupervisor->setText(guardado->supervisor);
    Text4->setText(guardado->vacunadorDni);
    Text5->setText(guardado->vacunador);

    // k numbers screen rows from 1, matching celda's rows.
    int k = 0;
    for (const FilaGuardada& r : guardado->filas) {
        ++k;
        ponCelda(k, ColDni, r.dni);
        ponCelda(k, ColOrden, r.orden);
        ponCelda(k, ColUbigeo, r.ubigeo);
        ponCelda(k, ColDistrito, r.distrito);
        // The sex chooses which age column gets the age and empties the other one. Any other value
        // leaves both age cells untouched.
        if (r.sexo == QLatin1String("F") || r.sexo == QLatin1String("M")) {
            ponCelda(k, r.sexo == QLatin1String("F") ? ColEdadF : ColEdadM, r.edad);
            ponCelda(k, r.sexo == QLatin1String("F") ? ColEdadM : ColEdadF, QString());
        }
        ponCelda(k, ColMesGes, r.mesGes);
        ponCelda(k, ColDosis, r.dosis);
        ponCelda(k, ColRiesgo, r.riesgo);
        ponCelda(k, ColCoMor, r.coMor);
        ponCelda(k, ColMarca, "1");
    }
    // The remembered key uses the code as read at the start, the formatted number and the picker's
    // date before the load.
    FormularioCargado = ClaveFormulario{qint64(textnumber::Val(est)), Text3->text(), fecha};
    ClaveFija = FormularioCargado;
    bloqueaClave(true);
    chameleonBGrabar->setEnabled(true);
    chameleonButton4->setEnabled(true);
}

void frmcampañaKELTO::DTPicker1_Change() {
    // Date changes reload only in modify mode.
    if (ModoFormulario != 1) return;
    ui::runAction(this, [this] { CargaFormulario(); });
}

// ---------------------------------------------------------------------------
// M&odificar, &Nuevo, &Cancelar, E&liminar, Sali&r
// ---------------------------------------------------------------------------

void frmcampañaKELTO::chameleonButton6_Click() {
    // M&odificar empties the header and forgets any loaded key; nothing can be saved until a
    // formulario is loaded again.
    ModoFormulario = 1;
    FormularioCargado.reset();
    ClaveFija.reset();
    BotonNueMod();
    Check1->setEnabled(true);
    DTPicker1->setEnabled(true);
    DESBLOQUEA();
    chameleonButton3->setEnabled(true);
    ui::pinta(txtcodigo, campana::ColorVentana());
    for (QPushButton* b : {chameleonButton2, chameleonButton9, chameleonBGrabar, chameleonButton4})
        b->setEnabled(false);
    for (QLineEdit* e : {txtsupervisor, TxtDni, Text3, txtcodigo, txtestablecimiento}) e->clear();
    Text3->setFocus();
    // Index -1 leaves the institution combo with no choice.
    DataComboInst->setCurrentIndex(-1);
}

void frmcampañaKELTO::chameleonButton7_Click() {
    ui::runAction(this, [this] {
        // A new formulario needs at least one supervisor and one vaccinator on record; supervisors
        // are checked first.
        if (!registro::HaySupervisores(gConexion)) {
            seams::sistema(this, "No se puede registrar datos, porque falta registrar a los Supervisores, "
                                 "registrelos...!!!");
            return;
        }
        if (!registro::HayVacunadores(gConexion)) {
            seams::sistema(this, "No se puede registrar datos, porque falta registrar a los Vacunadores, "
                                 "registrelos...!!!");
            return;
        }
        DTPicker1->setEnabled(true);
        // Mode 0 makes cabecera use the typed header as it stands.
        ModoFormulario = 0;
        FormularioCargado.reset();
        ClaveFija.reset();
        Grid1->setEnabled(true);
        BotonNueMod();
        Check1->setEnabled(true);
        for (QLineEdit* e : {txtsupervisor, TxtDni, Text3}) e->clear();
        for (QLineEdit* e : {TxtDni, Text4, txtcodigo}) e->setEnabled(true);
        txtcodigo->setFocus();
    });
}

void frmcampañaKELTO::chameleonButton8_Click() {
    Text7->hide();
    ModoFormulario = 0;
    FormularioCargado.reset();
    ClaveFija.reset();
    BotonGraCan();
    vaciaGrilla();
    FormateaGrilla();
    Grid1->setEnabled(false);
    Check1->setEnabled(false);
    DTPicker1->setEnabled(true);
    BLOQUEA();
    for (QLineEdit* e : {TxtDni, txtsupervisor, Text3, Text4, Text5}) e->clear();
    chameleonButton11->setEnabled(false);
    chameleonButton7->setFocus();
    txtcodigo->clear();
    txtestablecimiento->clear();
    DataComboInst->setCurrentIndex(-1);
    ponHint(QString(), QString());
}

// Removes the grid row under the cursor; the rows below move up.
void frmcampañaKELTO::chameleonButton4_Click() {
    // r is the screen row under the cursor, and ultima is the last data row.
    const int r = filaActual(), ultima = NumFilas - 1;
    if (r < 1) return;
    // Removing row 1 is refused when row 2 is empty in every listed column, because the formulario
    // would be left with one record. With a single data row, this check is skipped.
    if (r == 1 && ultima >= 2) {
        bool vacia = true;
        for (int c : {ColUbigeo, ColEdadF, ColMesGes, ColDosis, ColRiesgo, ColCoMor})
            vacia = vacia && celda(2, c).isEmpty();
        if (vacia) {
            seams::sistema(this, " No se puede borrar si solo existe un registro, debe ir a la opción Eliminar "
                                 "Formularios, verifique...!!!",
                           QMessageBox::Critical);
            return;
        }
    }
    if (!seams::pregunta(this, "Seguro de Eliminar este Registro ?")) return;
    Text7->hide();
    Text3->setText(FormateaNroFormulario(Text3->text()));
    // Each emptied cell is entered in turn, as a move through the row.
    for (int c = ColDni; c <= NumColumnas; ++c) {
        ponCelda(r, c, QString());
        irACelda(r, c);
        pintaCelda(r, c, colorFila(r));
    }
    // Following rows move up one row until a row with an empty DNI. For example, removing row 2 of
    // four filled rows moves rows 3 and 4 to rows 2 and 3 and empties row 4.
    for (int s = r + 1; s <= ultima && !celda(s, ColDni).isEmpty(); ++s) {
        for (int c = ColDniOculto; c <= NumColumnas; ++c) ponCelda(s - 1, c, celda(s, c));
        for (int c = ColDni; c <= NumColumnas; ++c) ponCelda(s, c, QString());
    }
    irACelda(r, ColDni);
}

void frmcampañaKELTO::chameleonButton1_Click() {
    // Sali&r forgets the cell position, the mode and the loaded key before closing the dialog.
    FilaActual = 0;
    ColActual = 0;
    ModoFormulario = 0;
    FormularioCargado.reset();
    ClaveFija.reset();
    reject();
}

// ---------------------------------------------------------------------------
// &Grabar
// ---------------------------------------------------------------------------

Cabecera frmcampañaKELTO::cabecera() const {
    Cabecera c;
    c.codEst = txtcodigo->text().trimmed();
    c.nomEst = txtestablecimiento->text().trimmed();
    c.nroFormula = Text3->text().trimmed();
    c.fechaVac = DTPicker1->date();
    c.codIns = codigoInstitucion();
    c.vacunadorDni = Text4->text().trimmed();
    c.supervisorDni = TxtDni->text().trimmed();
    // A loaded formulario is saved under the key it was loaded with.
    if (ModoFormulario == 1 && FormularioCargado) {
        c.codEst = QString::number(FormularioCargado->codEst);
        c.nroFormula = FormularioCargado->nroFormula;
        c.fechaVac = FormularioCargado->fechaVac;
    }
    return c;
}

void frmcampañaKELTO::chameleonBGrabar_Click() {
    ui::runAction(this, [this] {
        // One header for the check, the question and the save: the screen is
        // modal while it asks, so its fields stay as they were checked.
        const std::optional<Cabecera> c = revisaAntesDeGrabar();
        if (!c) return;
        const QString pregunta = PreguntaGrabar(*c, ModoFormulario == 1);
        const bool si = seams::pregunta(this, pregunta);
        // The answer is also kept in gRespuesta, as "6" for yes and "7" for no.
        gRespuesta = si ? "6" : "7";
        if (!si) return;
        // References are checked only after the person agrees; a rejection moves focus to the
        // offending field.
        if (const auto r = RevisaReferencias(*c)) {
            enfocaRechazo(*r);
            return;
        }
        // Only a loaded formulario in modify mode is passed as the one being replaced; a new one
        // passes nothing.
        const auto modificado = ModoFormulario == 1 ? FormularioCargado : std::nullopt;
        const Grabado g = GrabaFormularioA1(sentencias(), *c, grilla(), modificado, PuntoActual());
        Text3->setText(g.nroFormula);
        seams::sistema(this, g.mensaje);
        reiniciaTrasGrabar();
        muestraCuentaDelDia();
        chameleonButton7->setFocus();
    });
}

// The checks before the question. A value still open in the editor goes
// through its Enter rules first; a modified formulario must be loaded.
std::optional<Cabecera> frmcampañaKELTO::revisaAntesDeGrabar() {
    // Modify mode with nothing loaded stops the save without a message.
    if (ModoFormulario == 1 && !FormularioCargado) return std::nullopt;
    // A value still open in the editor must pass confirmaEditor, or the save stops there.
    if (Text7->isVisible() && !confirmaEditor()) return std::nullopt;
    Text7->hide();
    Cabecera c = cabecera();
    const auto r = RevisaFormulario(sentencias(), c, grilla(), contexto(), FechaInicioJornada, seams::today());
    if (!r) return c;
    enfocaRechazo(*r);
    return std::nullopt;
}

void frmcampañaKELTO::enfocaRechazo(const Rechazo& r) {
    // sinTitulo chooses a plain message box over the system one.
    if (r.sinTitulo) seams::message(this, r.mensaje, QMessageBox::Ok, seams::icon(r.icono));
    else seams::sistema(this, r.mensaje, r.icono);
    switch (r.foco) {
    case Rechazo::Celda:
        irACelda(r.fila, r.columna);
        Grid1->setFocus();
        break;
    case Rechazo::Institucion: DataComboInst->setFocus(); break;
    case Rechazo::Fecha:
        // The date takes the focus only while its picker is enabled.
        if (DTPicker1->isEnabled()) DTPicker1->setFocus();
        break;
    case Rechazo::Codigo: txtcodigo->setFocus(); break;
    case Rechazo::Vacunador: Text4->setFocus(); break;
    case Rechazo::Supervisor: TxtDni->setFocus(); break;
    case Rechazo::Ninguno: break;
    }
}

// After a save the screen waits for the next formulario: same establishment
// and date, everything else empty.
void frmcampañaKELTO::reiniciaTrasGrabar() {
    // The establishment boxes and the date are not cleared, so the next formulario starts with
    // them.
    vaciaGrilla();
    FormateaGrilla();
    Grid1->setEnabled(false);
    FormularioCargado.reset();
    ClaveFija.reset();
    BotonGraCan();
    BLOQUEA();
    for (QLineEdit* e : {TxtDni, txtsupervisor, Text3, Text4, Text5}) e->clear();
    DataComboInst->setCurrentIndex(-1);
}

void frmcampañaKELTO::muestraCuentaDelDia() {
    const int n = RegistrosDelDia(sentencias(), gDniUsuario.toString(), seams::today());
    // A count below 1 leaves the panel as it was.
    if (n < 1) return;
    EscribePanel(3, gUsuario.toString() + " - " + gNomUsuario.toString() + " [ Registros ingresados: " +
                        QString::number(n) + " ]");
}
