// frmcampanaKELTO_cabecera.cpp — the header of a formulario: the number, the
// establishment, the vaccinator and the supervisor, by code, by document or
// through the search dialogs.
#include "registration/frmcampanaKELTO.h"

#include "core/globales.h"
#include "core/modulo.h"
#include "platform/seams.h"
#include "platform/vb.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {
QColor colorVentana() { return QApplication::palette().color(QPalette::Base); }
}  // namespace

bool frmcampañaKELTO::protegido(const std::function<void()>& f) {
    try {
        f();
        return true;
    } catch (const DbError& e) {
        seams::sistema(this, e.message(), QMessageBox::Critical);
        return false;
    }
}

void frmcampañaKELTO::ResaltaCampo(QLineEdit* box) {
    if (!box->isReadOnly()) ui::pinta(box, ui::focusColor());
    box->selectAll();
    muestraHintDe(box);
}

// Enter in the number box: the number padded to six digits.
bool frmcampañaKELTO::Text3_Enter() {
    if (Text3->text().trimmed().isEmpty()) return true;
    Text3->setText(registro::FormateaNroFormulario(Text3->text()));
    txtcodigo->setReadOnly(true);
    txtestablecimiento->setReadOnly(true);
    txtcodigo->setFocus();
    return true;
}

// The name of a typed establishment code. Code 0 stands for all the
// establishments and is no establishment of a formulario.
std::optional<QString> frmcampañaKELTO::nombreEstablecimiento(const QString& codigo) const {
    if (vb::Val(codigo) <= 0) return std::nullopt;
    const QVariant v = DevuelveValor("CCod_Est", "CNom_Est", "T_Establec", codigo, 2);
    if (SinFila(v)) return std::nullopt;
    return v.toString();
}

bool frmcampañaKELTO::txtcodigo_Enter() {
    protegido([this] {
        const QString codigo = txtcodigo->text().trimmed();
        const auto nombre = codigo.isEmpty() ? std::nullopt : nombreEstablecimiento(codigo);
        if (!nombre) {
            BuscaEstablecimiento();
            return;
        }
        txtestablecimiento->setText(*nombre);
        ui::pinta(txtcodigo, colorVentana());
        DataComboInst->setFocus();
    });
    return true;
}

void frmcampañaKELTO::txtcodigo_LostFocus() {
    protegido([this] {
        const QString codigo = txtcodigo->text().trimmed();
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

bool frmcampañaKELTO::busquedaCancelada() {
    return gResultado.isEmpty() || gResultado[0].isNull() || gResultado[0].toString().isEmpty();
}

void frmcampañaKELTO::BuscaEstablecimiento() {
    protegido([this] {
        txtcodigo->clear();
        gNroCampos = 5;
        gAnchos = {"1000", "1500", "3200", "2300", "0"};
        gTitulos = {QString::fromUtf8("Código"), "Tipo", "Establecimiento", "Distrito", ""};
        gResultado = {"", "", "", "", ""};
        gCampo1 = "T_Establec.CCod_Est";
        gCampo2 = "CDesTEst";
        gCampo3 = "CNom_Est";
        gCampo4 = "CDesUbi";
        gCampo5 = "T_Establec.CCod_Dpto||T_Establec.CCod_Prov||T_Establec.CCod_Dist as CCodUbi";
        gMensaje = "Ingrese Establecimiento a Buscar:";
        gTablas = "T_Establec INNER JOIN T_TipoEst ON T_Establec.CCodTEst = T_TipoEst.CCodTEst "
                  "INNER JOIN T_Ubigeo ON T_Establec.CCOD_DPTO = T_Ubigeo.CCod_Dpto "
                  "AND T_Establec.CCOD_PROV = T_Ubigeo.CCod_Prov AND T_Establec.CCOD_DIST = T_Ubigeo.CCod_Dist "
                  "WHERE T_Establec.CCOD_DISA = " +
                  QString::number(gCodDisa.toLongLong()) + " ORDER BY T_Establec.CCod_Est";
        gCampoBusca = "CNom_Est";
        gTituloBusca = "ESTABLECIMIENTOS DE LA DIRECCION DE SALUD " +
                       DevuelveValor("CCod_DISA", "CNom_DISA", "T_DISAS", gCodDisa.toString(), 2).toString();
        pantallas::muestra("frmbuscar", this);
        if (busquedaCancelada()) return;
        txtcodigo->setText(gResultado.value(0).toString());
        txtestablecimiento->setText(gResultado.value(2).toString());
        ui::pinta(txtcodigo, colorVentana());
        DataComboInst->setFocus();
    });
}

bool frmcampañaKELTO::buscaPersona(const QString& tabla, const QString& mensaje, const QString& titulo) {
    gNroCampos = 2;
    gAnchos = {"1500", "5000"};
    gTitulos = {"D.N.I.", "APELLIDOS Y NOMBRES"};
    gResultado = {"", ""};
    gCampo1 = "DNI";
    gCampo2 = "CNombre";
    gMensaje = mensaje;
    gTablas = tabla;
    gTituloBusca = titulo;
    gCampoBusca = "CNombre";
    pantallas::muestra("frmbuscar", this);
    return !busquedaCancelada();
}

bool frmcampañaKELTO::BuscaVacunador() {
    return buscaPersona("T_Vacunador", "Ingrese Vacunador a Buscar:", "VACUNADORES");
}

bool frmcampañaKELTO::BuscaSupervisor() {
    return buscaPersona("Integrante", "Ingrese Supervisor a Buscar:", "SUPERVISORES");
}

// Enter in a document box: the person's name by document, or the search.
bool frmcampañaKELTO::BuscaNombrePorDni(QLineEdit* d, QLineEdit* n, const QString& tabla, bool supervisor) {
    protegido([&] {
        const QString dni = d->text().trimmed();
        const QVariant nombre = dni.isEmpty() ? QVariant(0) : DevuelveValor("DNI", "CNombre", tabla, dni, 1);
        if (SinFila(nombre)) {
            d->clear();
            if (!(supervisor ? BuscaSupervisor() : BuscaVacunador())) return;
            d->setText(gResultado.value(0).toString());
            n->setText(gResultado.value(1).toString());
        } else {
            n->setText(nombre.toString());
        }
        ui::pinta(d, colorVentana());
        siguienteDePersona(d, supervisor);
    });
    return true;
}

void frmcampañaKELTO::documento_LostFocus(QLineEdit* d, QLineEdit* n, const QString& tabla) {
    protegido([&] {
        const QString dni = d->text().trimmed();
        if (dni.isEmpty()) return;
        const QVariant nombre = DevuelveValor("DNI", "CNombre", tabla, dni, 1);
        if (SinFila(nombre)) {
            d->clear();
            n->clear();
        } else {
            n->setText(nombre.toString());
        }
    });
}

void frmcampañaKELTO::siguienteDePersona(QLineEdit* d, bool supervisor) {
    Q_UNUSED(d);
    if (!supervisor) {
        TxtDni->setFocus();
        return;
    }
    irACelda(1, registro::ColDni);
    Grid1->setFocus();
}

void frmcampañaKELTO::chameleonButton9_Click() {
    protegido([this] {
        if (!BuscaVacunador()) return;
        Text4->setText(gResultado.value(0).toString());
        Text5->setText(gResultado.value(1).toString());
        ui::pinta(Text4, colorVentana());
        TxtDni->setFocus();
    });
}

void frmcampañaKELTO::chameleonButton2_Click() {
    protegido([this] {
        if (BuscaSupervisor()) {
            TxtDni->setText(gResultado.value(0).toString());
            txtsupervisor->setText(gResultado.value(1).toString());
            ui::pinta(TxtDni, colorVentana());
            irACelda(1, registro::ColDni);
            Grid1->setFocus();
        }
        const QString ins = codigoInstitucion();
        if (ins.isEmpty() || ins == QLatin1String("00")) {
            seams::sistema(this, QString::fromUtf8(" Debe seleccionar el tipo de institución, verifique...!!!"),
                           QMessageBox::Critical);
            DataComboInst->setFocus();
        }
    });
}

QString frmcampañaKELTO::codigoInstitucion() const {
    return DataComboInst->currentIndex() < 0 ? QString() : DataComboInst->currentData().toString();
}

void frmcampañaKELTO::ponInstitucion(const QString& codigo) {
    DataComboInst->setCurrentIndex(DataComboInst->findData(codigo));
}
