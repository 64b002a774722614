// frmcampanaKELTO_cabecera.cpp — the header of a formulario: the number, the
// establishment, the vaccinator and the supervisor, by code, by document or
// through the search dialogs.
#include "registration/frmcampanaKELTO.h"

#include "core/busqueda.h"
#include "core/campos.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "platform/action.h"
#include "platform/seams.h"
#include "platform/textnumber.h"
#include "platform/widgets.h"
#include "registration/campana_comun.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using campana::ColorVentana;

// The screen's own version runs the shared highlighting, then shows the hint for the box.
void frmcampañaKELTO::ResaltaCampo(QLineEdit* box) {
    ::ResaltaCampo(box);
    muestraHintDe(box);
}

// Enter in the number box: the number padded to six digits.
bool frmcampañaKELTO::Text3_Enter() {
    // An empty number is left as it is, but the Enter is still taken.
    if (Text3->text().trimmed().isEmpty()) return true;
    Text3->setText(registro::FormateaNroFormulario(Text3->text()));
    // Once a number is entered, the establishment boxes become read-only and focus moves to the
    // code.
    txtcodigo->setReadOnly(true);
    txtestablecimiento->setReadOnly(true);
    txtcodigo->setFocus();
    return true;
}

// The name of a typed establishment code. Code 0 stands for all the
// establishments and is no establishment of a formulario.
std::optional<QString> frmcampañaKELTO::nombreEstablecimiento(const QString& codigo) const {
    // Codes whose value is zero or below give no name, so code 0 never names an establishment.
    if (textnumber::Val(codigo) <= 0) return std::nullopt;
    const QVariant v = DevuelveValor("CCod_Est", "CNom_Est", "T_Establec", codigo, 2);
    if (SinFila(v)) return std::nullopt;
    return v.toString();
}

bool frmcampañaKELTO::txtcodigo_Enter() {
    ui::runAction(this, [this] {
        const QString codigo = txtcodigo->text().trimmed();
        // An empty or unknown code opens the establishment search instead of naming one.
        const auto nombre = codigo.isEmpty() ? std::nullopt : nombreEstablecimiento(codigo);
        if (!nombre) {
            BuscaEstablecimiento();
            return;
        }
        txtestablecimiento->setText(*nombre);
        ui::pinta(txtcodigo, ColorVentana());
        DataComboInst->setFocus();
    });
    return true;
}

void frmcampañaKELTO::txtcodigo_LostFocus() {
    ui::runAction(this, [this] {
        const QString codigo = txtcodigo->text().trimmed();
        // Nothing happens unless Check1 is checked and a code is typed. An unknown code clears
        // both boxes, so no stale name stays beside it.
        if (!Check1->isChecked() || codigo.isEmpty()) return;
        const auto nombre = nombreEstablecimiento(codigo);
        if (!nombre) {
            txtcodigo->clear();
            txtestablecimiento->clear();
        } else {
            txtestablecimiento->setText(*nombre);
        }
    });
}

void frmcampañaKELTO::BuscaEstablecimiento() {
    ui::runAction(this, [this] {
        // The code is cleared first, so a cancelled search leaves it empty. Result fields 0 and 2
        // give the code and the name.
        txtcodigo->clear();
        const qint64 disa = gCodDisa.toLongLong();
        if (!busqueda::Establecimiento(this, disa, busqueda::TituloEstablecimientos(disa))) return;
        txtcodigo->setText(gResultado.value(0).toString());
        txtestablecimiento->setText(gResultado.value(2).toString());
        ui::pinta(txtcodigo, ColorVentana());
        DataComboInst->setFocus();
    });
}

bool frmcampañaKELTO::BuscaVacunador() {
    return busqueda::Persona(this, "T_Vacunador", "Ingrese Vacunador a Buscar:", "VACUNADORES");
}

bool frmcampañaKELTO::BuscaSupervisor() {
    return busqueda::Persona(this, "Integrante", "Ingrese Supervisor a Buscar:", "SUPERVISORES");
}

// Enter in a document box: the person's name by document, or the search.
bool frmcampañaKELTO::BuscaNombrePorDni(QLineEdit* d, QLineEdit* n, const QString& tabla, bool supervisor) {
    ui::runAction(this, [&] {
        const QString dni = d->text().trimmed();
        // An empty document skips the lookup, and QVariant(0) goes through SinFila in place of a
        // lookup result.
        const QVariant nombre = dni.isEmpty() ? QVariant(0) : NombrePorDni(tabla, dni);
        if (SinFila(nombre)) {
            d->clear();
            // A cancelled search leaves the document box empty and the focus unchanged.
            if (!(supervisor ? BuscaSupervisor() : BuscaVacunador())) return;
            d->setText(gResultado.value(0).toString());
            n->setText(gResultado.value(1).toString());
        } else {
            n->setText(nombre.toString());
        }
        ui::pinta(d, ColorVentana());
        siguienteDePersona(d, supervisor);
    });
    return true;
}

void frmcampañaKELTO::documento_LostFocus(QLineEdit* d, QLineEdit* n, const QString& tabla) {
    ui::runAction(this, [&] { campana::RefrescaNombre(d, n, tabla); });
}

void frmcampañaKELTO::siguienteDePersona(QLineEdit* d, bool supervisor) {
    // The focus order runs from the vaccinator to the supervisor's document, then to the DNI cell
    // of grid row 1.
    Q_UNUSED(d);
    if (!supervisor) {
        TxtDni->setFocus();
        return;
    }
    irACelda(1, registro::ColDni);
    Grid1->setFocus();
}

void frmcampañaKELTO::chameleonButton9_Click() {
    ui::runAction(this, [this] {
        if (!BuscaVacunador()) return;
        Text4->setText(gResultado.value(0).toString());
        Text5->setText(gResultado.value(1).toString());
        ui::pinta(Text4, ColorVentana());
        TxtDni->setFocus();
    });
}

void frmcampañaKELTO::chameleonButton2_Click() {
    ui::runAction(this, [this] {
        if (BuscaSupervisor()) {
            TxtDni->setText(gResultado.value(0).toString());
            txtsupervisor->setText(gResultado.value(1).toString());
            ui::pinta(TxtDni, ColorVentana());
            irACelda(1, registro::ColDni);
            Grid1->setFocus();
        }
        // The institution check runs even when the supervisor search was cancelled. An empty or
        // "00" institution takes the focus to the combo, even away from the grid.
        const QString ins = codigoInstitucion();
        if (ins.isEmpty() || ins == QLatin1String("00")) {
            seams::sistema(this, QString::fromUtf8(" Debe seleccionar el tipo de institución, verifique...!!!"),
                           QMessageBox::Critical);
            DataComboInst->setFocus();
        }
    });
}

QString frmcampañaKELTO::codigoInstitucion() const { return campana::CodigoInstitucion(DataComboInst); }

void frmcampañaKELTO::ponInstitucion(const QString& codigo) { campana::PonInstitucion(DataComboInst, codigo); }
