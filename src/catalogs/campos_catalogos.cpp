/*
 * Gives the catalog screens common builders for frames, labels, boxes and buttons placed in twips,
 * the palette colours they use for focus and state, and the Enter handling of their input boxes.
 * Password boxes get their own proxy style, owned by the box. Each instala function fills a
 * ui::Campo and hands it to ui::instalaCampo, so the colour on focus, the colour on exit and the
 * Enter action are set per box.
 */
#include "catalogs/campos_catalogos.h"

#include "catalogs/reglas_catalogos.h"
#include "core/controles.h"

#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProxyStyle>
#include <QPushButton>

namespace catalogos {

// The focus and highlight colours follow the application palette, so they change with the theme;
// white is fixed.
QColor colorFoco() { return QApplication::palette().color(QPalette::ToolTipBase); }
QColor colorRealce() { return QApplication::palette().color(QPalette::Light); }
QColor colorBlanco() { return QColor(Qt::white); }
// The grey of read-only boxes is the program's blocked colour, from its BGR constant.
QColor colorGris() { return ui::colorBgr(ui::kBloqueado); }
QColor colorVentana() { return QApplication::palette().color(QPalette::Base); }

// Frames take the program's screen background colour.
QGroupBox* marco(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* g = Control<QGroupBox>(parent, name, {}, EnTwips(x, y, w, h));
    ui::pinta(g, ui::colorBgr(ui::kFondoPantalla));
    return g;
}

QLabel* etiqueta(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                 const QFont& font) {
    auto* l = Control<QLabel>(parent, name, text, EnTwips(x, y, w, h));
    l->setFont(font);
    QPalette p = l->palette();
    // Label text uses the palette's highlight colour rather than the normal text colour.
    p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Highlight));
    l->setPalette(p);
    return l;
}

QLineEdit* caja(QWidget* parent, const char* name, int x, int y, int w, int h, int largo, const QFont& font) {
    auto* e = Control<QLineEdit>(parent, name, {}, EnTwips(x, y, w, h));
    e->setFont(font);
    // A length of zero or less leaves QLineEdit's default limit.
    if (largo > 0) e->setMaxLength(largo);
    return e;
}

QPushButton* boton(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h,
                   const QFont& font, const QString& tooltip) {
    auto* b = Boton(parent, name, caption, EnTwips(x, y, w, h));
    b->setFont(font);
    // An empty tooltip adds none.
    if (!tooltip.isEmpty()) b->setToolTip(tooltip);
    return b;
}

QFont fuenteGothic(qreal puntos, bool negrita) {
    // The program's font mapping draws the face with an installed one.
    QFont f(QStringLiteral("Century Gothic"));
    f.setPointSizeF(puntos);
    f.setBold(negrita);
    return f;
}

QFont fuenteBerlin(qreal puntos) {
    QFont f(QStringLiteral("Berlin Sans FB"));
    f.setPointSizeF(puntos);
    return f;
}

QFont fuenteArial(qreal puntos) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(puntos);
    return f;
}

namespace {
// Over the program's style, so the password boxes show the focus as the
// other boxes do.
class EstiloClave : public QProxyStyle {
public:
    // Built over the program's own style, so only the two password hints differ from the other
    // boxes.
    EstiloClave() : QProxyStyle(ui::estiloDelPrograma()) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // The mask character is '*', and a delay of 0 means the last typed character is never
        // shown in clear.
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
}  // namespace

void cajaClave(QLineEdit* box) {
    // Each box gets its own style object, parented to the box so it is deleted with it.
    auto* estilo = new EstiloClave;
    estilo->setParent(box);
    box->setStyle(estilo);
    box->setEchoMode(QLineEdit::Password);
}

void sinCajaDeControl(QWidget* screen) {
    // Both flags go, so the window shows no close button and no system menu, and the screen's own
    // buttons are the way out.
    screen->setWindowFlag(Qt::WindowCloseButtonHint, false);
    screen->setWindowFlag(Qt::WindowSystemMenuHint, false);
}

void instalaNombre(QLineEdit* box, QWidget* siguiente, const QColor& salida, bool mayusculas) {
    ui::Campo c;
    c.aceptaTecla = FiltraTeclaLetra;
    c.mayusculasAlEnter = true;
    c.mayusculas = mayusculas;
    c.colorFoco = colorFoco();
    c.colorSalida = salida;
    // The next widget may be null, and then Enter only checks the text and stays in the box.
    c.alEnter = [box, siguiente] {
        if (FiltraTeclaLetraAvanza(box->text()) && siguiente) siguiente->setFocus(Qt::OtherFocusReason);
        return true;
    };
    ui::instalaCampo(box, c);
}

void instalaDocumento(QLineEdit* box, std::function<void()> alEnter, const QColor& salida) {
    ui::Campo c;
    // Only digits are accepted; the Enter action is called unconditionally, so it must not be
    // empty.
    c.filtro = ui::Filtro::Digitos;
    c.colorFoco = colorFoco();
    c.colorSalida = salida;
    c.alEnter = [alEnter] {
        alEnter();
        return true;
    };
    ui::instalaCampo(box, c);
}

void instalaLibre(QLineEdit* box, std::function<void()> alEnter, const QColor& salida, bool mayusculas) {
    ui::Campo c;
    c.mayusculas = mayusculas;
    c.colorFoco = colorFoco();
    c.colorSalida = salida;
    c.alEnter = [alEnter] {
        // An empty action is allowed here, and Enter then does nothing more.
        if (alEnter) alEnter();
        return true;
    };
    ui::instalaCampo(box, c);
}

}  // namespace catalogos
