#include "core/frmseguridad.h"

#include "core/globales.h"
#include "core/modulo.h"
#include "platform/seams.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {
QLabel* etiqueta(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(ui::twips(x), ui::twips(y), ui::twips(w), ui::twips(h));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    l->setFont(QFont("Tahoma", 10));
    return l;
}
}  // namespace

frmseguridad::frmseguridad(QWidget* parent) : QDialog(parent) {
    setObjectName("frmseguridad");
    ui::preparaPantalla(this, QString::fromUtf8("Acceso al Sistema Local"), 5235, 2940);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setStyleSheet("frmseguridad { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #0b2e6b, "
                  "stop:0.25 #0b2e6b, stop:0.26 #1f5fbf, stop:1 #1f5fbf); }");

    Label3 = etiqueta(this, "Label3", QString::fromUtf8("Fecha de Actualización: 04/06/2010"), 360, 960, 4575, 255);
    Label3->setFont(QFont("Arial", 8, QFont::Bold));
    Label3->setAlignment(Qt::AlignCenter);
    Label1 = etiqueta(this, "Label1", "Usuario :", 480, 1440, 1215, 255);
    Label2 = etiqueta(this, "Label2", QString::fromUtf8("Contraseña :"), 480, 1920, 1215, 255);

    auto caja = [this](const char* name, int y) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setGeometry(ui::twips(1800), ui::twips(y), ui::twips(2175), ui::twips(375));
        e->setFont(QFont("Tahoma", 10));
        QPalette p = e->palette();
        p.setColor(QPalette::Text, ui::vbColor(0x00C58E1F));
        e->setPalette(p);
        return e;
    };
    txtusuario = caja("txtusuario", 1320);
    txtclave = caja("txtclave", 1800);
    txtclave->setEchoMode(QLineEdit::Password);

    auto boton = [this](const char* name, const QString& tip, int x) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        b->setGeometry(ui::twips(x), ui::twips(2400), ui::twips(1215), ui::twips(495));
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

    connect(chameleonButton2, &QPushButton::clicked, this, &frmseguridad::chameleonButton2_Click);
}

bool frmseguridad::load() {
    gPrimeraVez = "0";
    ui::centra(this);
    QString mensaje;
    SeteaConfiguracionRegional(mensaje);
    try {
        AbreConexion();
    } catch (const std::exception& e) {
        seams::sistema(this, QString::fromUtf8(e.what()), QMessageBox::Critical);
        return false;
    }
    txtusuario->setText("admin");
    txtusuario->setFocus();
    txtusuario->selectAll();
    return true;
}

void frmseguridad::chameleonButton2_Click() {
    close();
    QApplication::quit();
}
