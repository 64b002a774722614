/*
 * Builds and runs the login dialog. The constructor paints a background picture into the palette,
 * places labels, the user and password boxes and two buttons at twip positions, and routes their
 * focus and Enter keys through eventFilter. load() sets regional formats, opens the database
 * connection and proposes "admin". inicio() checks the typed user and password against the stored
 * account and the installation's configuration row, fills the session globals, then opens the main
 * window, the user screen for the admin's details, or the configuration screen. Every way out
 * hides the dialog, which clears the typed password.
 */
#include "core/frmseguridad.h"

#include "core/arranque.h"
#include "core/controles.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "core/sesion.h"
#include "platform/action.h"
#include "platform/passwords.h"
#include "platform/seams.h"
#include "platform/textnumber.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {
QFont tahoma() {
    QFont f("Tahoma");
    f.setPointSizeF(9.75);
    return f;
}

// Places a label at twip coordinates, with white text so it reads on the blue picture.
QLabel* etiqueta(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h) {
    auto* l = Control<QLabel>(parent, name, text, EnTwips(x, y, w, h));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    l->setFont(tahoma());
    return l;
}
}  // namespace

frmseguridad::frmseguridad(QWidget* parent) : QDialog(parent) {
    setObjectName("frmseguridad");
    ui::preparaPantalla(this, QString::fromUtf8("Acceso al Sistema Local"), 5235, 2940);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The background picture: a title band over a blue field, the main
    // window's picture in small; drawn through the palette (a style sheet here
    // would override the password box's "*").
    QPixmap fondo(size());
    {
        // The gradient fills the whole picture first and the band is painted over it afterwards;
        // the band is the top quarter of the dialog's current height.
        QPainter p(&fondo);
        const QRect banda(0, 0, width(), height() / 4);
        QLinearGradient campo(0, 0, 0, height());
        campo.setColorAt(0, QColor(0x1f, 0x5f, 0xbf));
        campo.setColorAt(1, QColor(0x1a, 0x52, 0xa8));
        p.fillRect(fondo.rect(), campo);
        p.fillRect(banda, QColor(0x0b, 0x2e, 0x6b));
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(Qt::white);
        p.setFont(QFont("Arial", 16, QFont::Bold));
        p.drawText(banda, Qt::AlignCenter, QStringLiteral("KELTO 2010"));
    }
    // The picture becomes the window brush; Base is set white so the entry boxes keep a white
    // field.
    QPalette paleta = palette();
    paleta.setBrush(QPalette::Window, QBrush(fondo));
    paleta.setColor(QPalette::Base, Qt::white);
    setPalette(paleta);

    Label3 = etiqueta(this, "Label3", QString::fromUtf8("Fecha de Actualización: 04/06/2010"), 360, 960, 4575, 255);
    QFont arial("Arial");
    arial.setPointSizeF(8.25);
    arial.setBold(true);
    Label3->setFont(arial);
    Label3->setAlignment(Qt::AlignCenter);
    Label1 = etiqueta(this, "Label1", "Usuario :", 480, 1440, 1215, 255);
    Label2 = etiqueta(this, "Label2", QString::fromUtf8("Contraseña :"), 480, 1920, 1215, 255);

    // Both boxes share x = 1800 twips and a 2175×375 size, differing only in y. Their text colour
    // comes from a BGR value through ui::colorBgr.
    auto caja = [this](const char* name, int y) {
        auto* e = Control<QLineEdit>(this, name, {}, EnTwips(1800, y, 2175, 375));
        e->setFont(tahoma());
        QPalette p = e->palette();
        p.setColor(QPalette::Text, ui::colorBgr(0x00C58E1F));
        e->setPalette(p);
        return e;
    };
    txtusuario = caja("txtusuario", 1320);
    txtclave = caja("txtclave", 1800);
    txtclave->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");     // shown as "*"
    txtclave->setEchoMode(QLineEdit::Password);

    // autoDefault is off, so the dialog's default-button mechanism never fires on Enter; Enter is
    // handled in eventFilter instead.
    auto boton = [this](const char* name, const QString& tip, int x) {
        auto* b = Control<QPushButton>(this, name, {}, EnTwips(x, 2400, 1215, 495));
        b->setAutoDefault(false);
        b->setToolTip(tip);
        return b;
    };
    chameleonButton1 = boton("chameleonButton1", "Aceptar", 480);
    chameleonButton1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    chameleonButton1->setText("Aceptar");
    chameleonButton2 = boton("chameleonButton2", "Salir", 3720);
    chameleonButton2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    chameleonButton2->setText("Salir");

    // The accept button runs inicio directly; the filter on all four widgets handles their focus
    // and Enter keys.
    connect(chameleonButton1, &QPushButton::clicked, this, &frmseguridad::inicio);
    connect(chameleonButton2, &QPushButton::clicked, this, &frmseguridad::chameleonButton2_Click);
    for (QWidget* w : {static_cast<QWidget*>(txtusuario), static_cast<QWidget*>(txtclave),
                       static_cast<QWidget*>(chameleonButton1), static_cast<QWidget*>(chameleonButton2)})
        w->installEventFilter(this);
}

// gPrimeraVez starts at "0" and becomes "1" only on inicio's first-run paths. If the connection
// fails, false returns before anything is proposed.
bool frmseguridad::load() {
    gPrimeraVez = "0";
    ui::centra(this);
    QString mensaje;
    SeteaConfiguracionRegional(mensaje);
    if (!ui::runAction(this, [] { AbreConexion(); })) return false;
    txtusuario->setText("admin");
    txtusuario->setFocus();
    txtusuario->selectAll();
    return true;
}

// Hiding first clears the password through hideEvent, before the program ends.
void frmseguridad::chameleonButton2_Click() {
    hide();
    TerminaPrograma();
}

void frmseguridad::reject() { chameleonButton2_Click(); }

// Every way out of the login hides it: the typed password is not kept.
void frmseguridad::hideEvent(QHideEvent* event) {
    txtclave->clear();
    QDialog::hideEvent(event);
}

void frmseguridad::keyPressEvent(QKeyEvent* event) {
    // QDialog's own Esc handling would call reject, which here ends the program; returning early
    // keeps Esc from quitting.
    if (event->key() == Qt::Key_Escape) return;    // Esc does nothing here
    QDialog::keyPressEvent(event);
}

// On focus into either box, selectAll is queued so it runs after focus-in processing finishes and
// the selection holds. Enter moves from user to password, then from password to the accept button;
// Enter on a button clicks it. A keyboard login therefore takes three presses. Returning true
// consumes the key.
bool frmseguridad::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::FocusIn && (obj == txtusuario || obj == txtclave)) {
        auto* box = static_cast<QLineEdit*>(obj);
        QMetaObject::invokeMethod(box, [box] { box->selectAll(); }, Qt::QueuedConnection);
    } else if (ev->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            if (obj == txtusuario) {
                txtclave->selectAll();
                txtclave->setFocus();
                return true;
            }
            if (obj == txtclave) {
                // The login runs only when the accept button is then activated.
                chameleonButton1->setFocus();
                return true;
            }
            if (obj == chameleonButton1 || obj == chameleonButton2) {
                static_cast<QPushButton*>(obj)->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(obj, ev);
}

namespace {

// A value of the configuration row: "" when Null or blank, else as stored.
QVariant valorPunto(const Row& fila, const QString& columna) {
    // An invalid, null or whitespace-only value becomes "", so the globals never hold a null
    // variant. Any other value is returned untrimmed, e.g. " 12 " keeps its blanks.
    const QVariant v = fila[columna];
    if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty()) return QString("");
    return v;
}

void accesoDenegado(QWidget* parent, const QString& texto) {
    seams::message(parent, texto, QMessageBox::Ok, QMessageBox::Critical, "Acceso denegado");
}

void aviso(QWidget* parent, const QString& texto) { seams::sistema(parent, texto, QMessageBox::Warning); }

const QString kFaltaAdmin = QStringLiteral("Falta actualizar los datos de: DNI,  Nombres, Apellidos del ADMIN");

}  // namespace

void frmseguridad::inicio() {
    // The password is lowercased in the box before it is read, so verify and hash both see
    // lowercase text. A password typed in capitals checks the same as in lowercase.
    txtclave->setText(txtclave->text().toLower());
    const QString clave = txtclave->text();
    ui::runAction(this, [this, &clave] {
        // Login codes are ASCII letters and digits: blanks, control and
        // format characters or look-alike letters never reach the lookup.
        const QString login = txtusuario->text().trimmed();
        // A login that fails LoginValido skips the lookup and gets the same denial as an unknown
        // user.
        const auto usuario = LoginValido(login) ? sesion::Cuenta(gConexion, login) : std::nullopt;
        if (!usuario) {
            accesoDenegado(this, QString::fromUtf8("Usuario Incorrecto, verifique...."));
            txtusuario->setFocus();
            return;
        }
        const Row& u = *usuario;
        const auto sistema = sesion::Configuracion(gConexion);

        // Whether the configuration row exists decides the path: present means a configured
        // installation, absent means the first run.
        if (sistema) {
            // A configured installation.
            if (!passwords::verify(u.text("CCla_Usu"), clave)) {
                accesoDenegado(this, "Clave Incorrecta, verifique....");
                txtclave->setFocus();
                return;
            }
            gUsuario = u["CUsuario"];
            gDniUsuario = u["DNI"];
            gNomUsuario = sesion::NombreUsuario(u);
            const Row& s = *sistema;
            // The row exists but no point was chosen: the user is already logged in (globals set)
            // and is sent to the configuration screen.
            if (s.text("CTipo").trimmed().isEmpty()) {
                FaltaConfigurar();
                return;
            }
            gPuntoDigitacion = QString("");
            gCodDisa = valorPunto(s, "CCod_DISA");
            gAcroDisa = valorPunto(s, "CAcro_DISA");
            gCodRed = valorPunto(s, "CCod_Red");
            gCodMRed = valorPunto(s, "CCod_MREC");
            gTipo = valorPunto(s, "CTipo");
            // gTipo and gTipoCopia both come from CTipo; gTipo is converted to a number for
            // NombrePunto along with the codes just read.
            gCodEst = qint64(textnumber::Val(valorPunto(s, "CCod_Est").toString()));
            gTipoCopia = valorPunto(s, "CTipo");
            gPuntoDigitacion =
                sesion::NombrePunto(gConexion, int(textnumber::Val(gTipo.toString())), gCodDisa, gCodRed, gCodMRed, gCodEst);
            hide();
            MuestraPrincipal();
            return;
        }

        // The first run of a new installation.
        if (passwords::isEmpty(u["CCla_Usu"])) {
            if (clave.trimmed().isEmpty()) {
                aviso(this, QString::fromUtf8("Asigne una contraseña para el Usuario [admin]...!!!"));
                txtclave->setFocus();
                return;
            }
            aviso(this, QString::fromUtf8("Recuerde su contraseña...!!!"));
            sesion::GuardaClave(gConexion, u["CUsuario"], passwords::hash(clave));
            gUsuario = u["CUsuario"];
            gNomUsuario = sesion::NombreUsuario(u);
            gPrimeraVez = "1";
            if (gUsuario.toString() == "ADMIN") {
                gApePaterno = gApeMaterno = gNombres = QString("ADMIN");
                gDniUsuario = QString("99999999");
                gClave = passwords::normalise(clave);
                aviso(this, kFaltaAdmin);
                hide();
                MuestraPasoCadena("FrmUsuario");
                return;
            }
            FaltaConfigurar();
            return;
        }
        // The account already has a password but the installation is unconfigured. A blank entry
        // is refused before verification.
        if (clave.trimmed().isEmpty()) {
            aviso(this, QString::fromUtf8("Ingrese su contraseña...!!!"));
            txtclave->setFocus();
            return;
        }
        if (!passwords::verify(u.text("CCla_Usu"), clave)) {
            accesoDenegado(this, "Clave Incorrecta, verifique....");
            txtclave->setFocus();
            return;
        }
        gClave = passwords::normalise(clave);
        gUsuario = u["CUsuario"];
        gApePaterno = u["CApP_Usu"];
        gApeMaterno = u["CApM_Usu"];
        gNombres = u["CNom_Usu"];
        gDniUsuario = u["DNI"];
        gNomUsuario = u["CNombre"];
        hide();
        // Both surnames still "ADMIN" means the administrator's details were never filled in, so
        // FrmUsuario opens with gPrimeraVez "1". Otherwise the configuration screen follows.
        if (gApePaterno.toString() == "ADMIN" && gApeMaterno.toString() == "ADMIN") {
            gPrimeraVez = "1";
            aviso(this, kFaltaAdmin);
            MuestraPasoCadena("FrmUsuario");
            return;
        }
        FaltaConfigurar();
    });
}

// Shows the notice, hides the login and chains to frmconfigura. Every caller returns right after
// this call.
void frmseguridad::FaltaConfigurar() {
    aviso(this, QString::fromUtf8("Falta Configurar Punto de Digitación...."));
    hide();
    MuestraPasoCadena("frmconfigura");
}
