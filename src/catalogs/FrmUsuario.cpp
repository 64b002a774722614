/*
 * Runs the user-account screen in three states: browse, where every box is read-only and grey
 * (IniVar); new account, opened by Nuevo; and modify, opened by Modificar after Buscar has loaded
 * an account, or by load on the first run. Enter in each box runs its own handler, which checks
 * the box and passes focus on, and leaving a name box of a new account rebuilds the login from the
 * names. Grabar gathers the boxes into DatosUsuario, lets RevisaUsuario judge it and GrabaCuenta
 * store it. On the first run, a completed save goes on to configuring the data-entry point when
 * that is still missing.
 */
#include "catalogs/FrmUsuario.h"

#include "catalogs/campos_catalogos.h"
#include "catalogs/datos_catalogos.h"
#include "catalogs/reglas_catalogos.h"
#include "core/busqueda.h"
#include "core/globales.h"
#include "core/sesion.h"
#include "platform/action.h"
#include "platform/seams.h"
#include "platform/widgets.h"

#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

using namespace catalogos;

namespace {
// Severity for the success message and the missing-point warning.
constexpr auto kExclamacion = QMessageBox::Warning;

}  // namespace

FrmUsuario::FrmUsuario(QWidget* parent) : QDialog(parent) {
    setObjectName("FrmUsuario");
    ui::preparaPantalla(this, "USUARIOS", 8955, 3165);
    sinCajaDeControl(this);

    // Positions and sizes here are in twips; the builders in campos_catalogos convert them with
    // EnTwips.
    Frame1 = marco(this, "Frame1", 0, 0, 8895, 2295);
    Frame2 = marco(this, "Frame2", 0, 2280, 8895, 855);

    // Each label takes its line's room up to its box.
    const QFont fEtiqueta = fuenteBerlin(9.75);
    const QFont fCaja = fuenteArial(9.75);
    Label1 = etiqueta(Frame1, "Label1", "D.N.I.", 120, 240, 1320, 255, fEtiqueta);
    Label2 = etiqueta(Frame1, "Label2", "Ap. Paterno :", 120, 720, 1320, 255, fEtiqueta);
    Label3 = etiqueta(Frame1, "Label3", "Ape. Materno :", 120, 1200, 1320, 255, fEtiqueta);
    Label4 = etiqueta(Frame1, "Label4", "Nombre :", 120, 1680, 1320, 255, fEtiqueta);
    Label5 = etiqueta(Frame1, "Label5", "Login :", 4560, 720, 2160, 255, fEtiqueta);
    Label6 = etiqueta(Frame1, "Label6", QString::fromUtf8("Contraseña :"), 4560, 1200, 2160, 255, fEtiqueta);
    Label7 = etiqueta(Frame1, "Label7", QString::fromUtf8("Reingresar Contraseña :"), 4560, 1680, 2160, 255,
                      fEtiqueta);

    // The last number is the box's maximum length: 8 digits for the D.N.I., 25 for each surname,
    // 30 for the names, 15 for each password.
    Text7 = caja(Frame1, "Text7", 1440, 240, 1695, 375, 8, fCaja);
    Text5 = caja(Frame1, "Text5", 1440, 720, 1695, 375, 25, fCaja);
    Text6 = caja(Frame1, "Text6", 1440, 1200, 1695, 375, 25, fCaja);
    Text2 = caja(Frame1, "Text2", 1440, 1680, 2895, 375, 30, fCaja);
    Text1 = caja(Frame1, "Text1", 6720, 720, 2055, 375, kLargoLogin, fCaja);
    Text3 = caja(Frame1, "Text3", 6720, 1200, 2055, 375, 15, fCaja);
    Text4 = caja(Frame1, "Text4", 6720, 1680, 2055, 375, 15, fCaja);
    cajaClave(Text3);
    cajaClave(Text4);

    const QFont fBoton = fuenteGothic(8.25, true);
    lvButtons_H1 = boton(Frame2, "lvButtons_H1", "&Salir", 120, 240, 1335, 495, fBoton);
    chameleonButton2 = boton(Frame2, "chameleonButton2", "&Nuevo", 1800, 240, 1335, 495, fBoton);
    chameleonButton3 = boton(Frame2, "chameleonButton3", "&Modificar", 3480, 240, 1335, 495, fBoton);
    lvButtons_H2 = boton(Frame2, "lvButtons_H2", "&Buscar", 5160, 240, 1335, 495, fBoton);
    chameleonButton1 = boton(Frame2, "chameleonButton1", "&Grabar", 6840, 240, 1335, 495, fBoton);

    // Each widget is linked to the next one, so twelve widgets give eleven links, from Nuevo
    // through the boxes to Grabar, Salir, Buscar and Modificar.
    QWidget* orden[] = {chameleonButton2, Text7, Text5, Text6, Text2, Text1, Text3,
                        Text4, chameleonButton1, lvButtons_H1, lvButtons_H2, chameleonButton3};
    for (size_t i = 1; i < std::size(orden); ++i) setTabOrder(orden[i - 1], orden[i]);

    // The D.N.I. box takes digits only, and Enter validates it in Text7_Enter.
    instalaDocumento(Text7, [this] { Text7_Enter(); }, colorBlanco());
    // Names and login are written in capitals as they are typed.
    instalaNombre(Text5, Text6, colorBlanco(), true);
    // Enter moves on only when FiltraTeclaLetraAvanza accepts the text, from the paternal surname
    // to the maternal one and then to the names.
    instalaNombre(Text6, Text2, colorBlanco(), true);
    // The given names lead to the login of a new account, to the password otherwise.
    ui::Campo nombre;
    nombre.aceptaTecla = FiltraTeclaLetra;
    nombre.mayusculasAlEnter = true;
    nombre.mayusculas = true;
    nombre.colorFoco = colorFoco();
    nombre.colorSalida = colorRealce();
    nombre.alEnter = [this] {
        if (FiltraTeclaLetraAvanza(Text2->text())) (m_modo == Modo::Nuevo ? Text1 : Text3)->setFocus();
        return true;
    };
    ui::instalaCampo(Text2, nombre);
    // Enter in the login goes to the password, and Enter in the first password box goes to the
    // second.
    instalaLibre(Text1, [this] { Text3->setFocus(); }, colorBlanco(), true);
    instalaLibre(Text3, [this] { Text4->setFocus(); }, colorRealce());
    instalaLibre(Text4, [this] { Text4_Enter(); }, colorRealce());
    // Only the three name boxes are filtered; eventFilter relies on that for its cast and for
    // rebuilding the login.
    for (QLineEdit* b : {Text5, Text6, Text2}) b->installEventFilter(this);

    connect(chameleonButton2, &QPushButton::clicked, this, &FrmUsuario::chameleonButton2_Click);
    connect(chameleonButton3, &QPushButton::clicked, this, &FrmUsuario::chameleonButton3_Click);
    connect(lvButtons_H2, &QPushButton::clicked, this, &FrmUsuario::lvButtons_H2_Click);
    connect(chameleonButton1, &QPushButton::clicked, this, &FrmUsuario::chameleonButton1_Click);
    connect(lvButtons_H1, &QPushButton::clicked, this, &FrmUsuario::lvButtons_H1_Click);

    // Until Nuevo, Modificar or a first-run load opens them, all boxes are read-only and grey.
    for (QLineEdit* b : {Text7, Text5, Text6, Text2, Text1, Text3, Text4}) editable(b, false);
}

bool FrmUsuario::valoresPrimeraVez() const {
    // The first run is recognised from the session values: the first-run flag set to "1" and both
    // surnames still ADMIN.
    return gPrimeraVez == "1" && gApePaterno.toString() == "ADMIN" && gApeMaterno.toString() == "ADMIN";
}

// After a first-run save in this run the mode ends, even while the globals still carry the ADMIN
// values.
bool FrmUsuario::enPrimeraVez() const { return valoresPrimeraVez() && !m_primeraVezCumplida; }

void FrmUsuario::editable(QLineEdit* box, bool si) {
    // Read-only boxes are grey and editable ones white, so the colour always shows which boxes
    // take input.
    box->setReadOnly(!si);
    ui::pinta(box, si ? colorBlanco() : colorGris());
}

void FrmUsuario::load() {
    ui::centra(this);
    // Every opening starts as the designed screen does: empty boxes.
    for (QLineEdit* b : {Text7, Text5, Text6, Text2, Text1, Text3, Text4}) b->clear();
    // eventFilter can widen the login box, so each opening brings its limit back to kLargoLogin.
    Text1->setMaxLength(kLargoLogin);
    IniVar();
    m_primeraVez = enPrimeraVez();
    // On the first run the administrator's own account opens in modify state, filled from the
    // session. Its login stays read-only, and the stored password fills both password boxes so
    // that they already match.
    if (m_primeraVez) {
        m_modo = Modo::Modifica;
        for (QLineEdit* b : {Text7, Text5, Text6, Text2, Text3, Text4}) editable(b, true);
        editable(Text1, false);
        chameleonButton3->setEnabled(false);
        chameleonButton1->setEnabled(true);
        Text3->setText(gClave);
        Text4->setText(gClave);
        Text1->setText(gUsuario.toString());
        Text5->setText(gApePaterno.toString());
        Text6->setText(gApeMaterno.toString());
        Text2->setText(gNombres.toString());
        Text7->setText(gDniUsuario.toString());
    }
    chameleonButton2->setFocus();
}

void FrmUsuario::IniVar() {
    for (QLineEdit* b : {Text7, Text5, Text6, Text2, Text1, Text3, Text4}) editable(b, false);
    chameleonButton3->setEnabled(false);
    chameleonButton1->setEnabled(false);
    m_modo = Modo::Nuevo;
}

void FrmUsuario::keyPressEvent(QKeyEvent* e) {
    // QDialog would reject the dialog on Esc; swallowing the key leaves Salir as the way out.
    if (e->key() == Qt::Key_Escape) return;     // Esc does not close the screen
    QDialog::keyPressEvent(e);
}

bool FrmUsuario::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::FocusOut) {
        // The cast holds because the filter is installed only on the three name QLineEdits.
        auto* box = static_cast<QLineEdit*>(obj);
        // Upper-casing happens on every focus-out, including in browse and modify states.
        box->setText(box->text().toUpper());
        // Only an account being entered gets its login from the names.
        if (m_modo == Modo::Nuevo && !m_primeraVez && !box->isReadOnly()) {
            const QString login = GeneraLogin(Text1->text(), Text2->text(), Text5->text(), Text6->text());
            // A login longer than the box can only come from the names; the
            // box shows it whole so the save can refuse it.
            Text1->setMaxLength(std::max<int>(kLargoLogin, login.size()));
            Text1->setText(login);
        }
    }
    return QDialog::eventFilter(obj, ev);
}

void FrmUsuario::chameleonButton2_Click() {
    // A new account ends the first-run mode for this opening, so the login is again rebuilt from
    // the names.
    m_modo = Modo::Nuevo;
    m_primeraVez = false;
    Text1->setMaxLength(kLargoLogin);
    for (QLineEdit* b : {Text7, Text5, Text6, Text2, Text1, Text3, Text4}) {
        b->clear();
        editable(b, true);
    }
    chameleonButton2->setEnabled(true);
    chameleonButton3->setEnabled(false);
    chameleonButton1->setEnabled(true);
    Text7->setFocus();
}

void FrmUsuario::chameleonButton3_Click() {
    // Modificar needs an account loaded by Buscar; with no login it does nothing.
    if (Text1->text().trimmed().isEmpty()) return;
    m_modo = Modo::Modifica;
    // Login and D.N.I. stay closed in modify state, so the account keeps its key.
    editable(Text1, false);
    editable(Text7, false);
    for (QLineEdit* b : {Text2, Text3, Text4, Text5, Text6}) editable(b, true);
    chameleonButton3->setEnabled(false);
    chameleonButton1->setEnabled(true);
    Text5->setFocus();
}

void FrmUsuario::lvButtons_H2_Click() { BuscaUsuario(); }

void FrmUsuario::BuscaUsuario() {
    // The password is never read into a list.
    if (!AbreBusqueda(this, {"CUsuario", "CNom_Usu", "'' as CCla_Usu", "CApP_Usu", "CApM_Usu", "CNombre", "DNI"},
                      "T_Usuario", {"1500", "6000", "0", "0", "0", "0", "0"},
                      {"Usuario", QString::fromUtf8("Descripción"), QString::fromUtf8("Contraseña"), "", "", "", ""},
                      "Ingrese Usuario a Buscar:", "USUARIO", "CNom_Usu"))
        return;
    // The chosen row's values are copied from the search result in the order of the column list: 0
    // is the login, 3 and 4 the surnames, 5 the names, 6 the D.N.I.
    const QVariantList r = gResultado;
    Text1->setMaxLength(kLargoLogin);
    Text1->setText(r.value(0).toString());
    Text2->setText(r.value(5).toString());
    // Password boxes stay empty after a search, which Text4_Enter takes as keeping the stored
    // password on a modification.
    Text3->clear();
    Text4->clear();
    Text5->setText(r.value(3).toString());
    Text6->setText(r.value(4).toString());
    Text7->setText(r.value(6).toString());
    for (QLineEdit* b : {Text7, Text5, Text6, Text2, Text1, Text3, Text4}) editable(b, false);
    // The loaded account can only be modified, not saved as it stands.
    chameleonButton1->setEnabled(false);
    chameleonButton3->setEnabled(true);
    chameleonButton3->setFocus();
}

void FrmUsuario::Text7_Enter() {
    ui::runAction(this, [this] {
        const VeredictoDni v =
            ValidaDni(Text7->text(), [](const QString& dni) { return DniDeUsuarioExiste(gConexion, dni); });
        if (!v.mensaje.isEmpty())
            seams::sistema(this, v.mensaje, v.critico ? QMessageBox::Critical : QMessageBox::Information);
        // Focus moves to the paternal surname only on a valid D.N.I., so any other verdict keeps
        // the user in the box.
        if (v.resultado == Dni::Valido) Text5->setFocus();
    });
}

void FrmUsuario::Text4_Enter() {
    // Both boxes left empty keep a modified account's password.
    if (m_modo == Modo::Modifica && Text3->text().isEmpty() && Text4->text().isEmpty()) {
        bool conserva = false;
        try {
            conserva = TieneClave(gConexion, Text1->text());
        } catch (const DbError& e) {
            // An account whose password cannot be read is not one without a password.
            seams::sistema(this, e.message(), QMessageBox::Critical);
            return;
        }
        if (conserva) {
            chameleonButton1->setFocus();
            return;
        }
    }
    if (Text3->text().isEmpty()) {
        // An empty first box is refused, whatever the second holds.
        seams::sistema(this, QString::fromUtf8("Debe ingresar contraseña"));
        Text3->setFocus();
        return;
    }
    // A mismatch returns focus to the first box, so both are typed again.
    if (Text4->text() != Text3->text()) {
        seams::sistema(this, QString::fromUtf8("No coincide la contraseña"));
        Text3->setFocus();
        return;
    }
    chameleonButton1->setFocus();
}

void FrmUsuario::chameleonButton1_Click() {
    ui::runAction(this, [this] { GrabaUsuario(); });
}

void FrmUsuario::GrabaUsuario() {
    // Read before the save, because a completed first-run save clears the mode.
    const bool primeraVez = enPrimeraVez();
    DatosUsuario d;
    d.dni = Text7->text();
    d.paterno = Text5->text();
    d.materno = Text6->text();
    d.nombre = Text2->text();
    d.login = Text1->text();
    d.clave = Text3->text();
    d.clave2 = Text4->text();
    d.nuevo = m_modo == Modo::Nuevo;
    d.primeraVez = primeraVez;
    // A new account has no stored password to look up; TieneClave is asked only for a
    // modification.
    d.claveGuardada = !d.nuevo && TieneClave(gConexion, d.login);

    const VeredictoUsuario v = RevisaUsuario(d, ConsultasDeUsuarios(gConexion));
    if (!v.aceptado) {
        seams::sistema(this, v.mensaje, v.critico ? QMessageBox::Critical : QMessageBox::Information);
        switch (v.foco) {
        case CampoUsuario::Dni:
            // The D.N.I. box is opened only when the verdict asks for it, and focus goes there
            // only if it is editable.
            if (v.abreDni) editable(Text7, true);
            if (!Text7->isReadOnly()) Text7->setFocus();
            break;
        case CampoUsuario::Paterno: Text5->setFocus(); break;
        case CampoUsuario::Materno: Text6->setFocus(); break;
        case CampoUsuario::Nombre: Text2->setFocus(); break;
        case CampoUsuario::Login:
            if (!Text1->isReadOnly()) Text1->setFocus();
            break;
        case CampoUsuario::Clave: Text3->setFocus(); break;
        case CampoUsuario::Ninguno: break;
        }
        return;
    }

    // guardaClave comes from the verdict, so the save itself does not decide whether the stored
    // password is replaced.
    GrabaCuenta(gConexion, d, v.guardaClave, seams::today());

    seams::sistema(this, "Se ingreso los datos correctamente", kExclamacion);
    if (primeraVez) {
        // The administrator's account is complete: later openings in this run
        // are ordinary ones, and the status bar names him as he is now.
        m_primeraVezCumplida = true;
        // The status-bar name is refreshed from the stored account; if the account cannot be read
        // back, the old name stays.
        if (const auto cuenta = sesion::Cuenta(gConexion, d.login.trimmed())) gNomUsuario = sesion::NombreUsuario(*cuenta);
        m_primeraVez = false;
        ContinuaPrimeraVez();
        return;
    }
    IniVar();
}

void FrmUsuario::ContinuaPrimeraVez() {
    // With the point already configured the screen simply returns to browse state.
    if (PuntoConfigurado(gConexion)) {
        IniVar();
        return;
    }
    seams::sistema(this, QString::fromUtf8("Falta Configurar Punto de Digitación...."), kExclamacion);
    // Hidden before the configuration screen opens, then closed; the configuration screen opens
    // only if its name is registered.
    hide();
    if (pantallas::existe("frmconfigura")) pantallas::muestra("frmconfigura", nullptr);
    close();
}

void FrmUsuario::lvButtons_H1_Click() { close(); }
