/*
 * Builds the About box in code: icon, program description, title, version, two rules and an exit
 * button, each placed in twips. The constructor leaves the title and version empty; load fills
 * them from kTituloAplicacion and kVersion and centres the box, so load must run before the box is
 * shown. Escape is swallowed, so the dialog ends only through "&Salir", with Accepted.
 */
#include "core/frmacerca.h"

#include "core/arranque.h"
#include "core/controles.h"
#include "core/descripcion.h"
#include "platform/widgets.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {
// The delivered program's major, minor and revision numbers.
const QString kVersion = QStringLiteral("1.0.0");
}  // namespace

frmAcerca::frmAcerca(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAcerca");
    ui::preparaPantalla(this, QString(), 5730, 3555);
    // With CustomizeWindowHint and only the title hint, the title bar shows no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* picture = Control<QLabel>(this, "picIcon", {}, EnTwips(240, 240, 720, 720));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));

    lblDescription = Control<QLabel>(this, "lblDescription",
                                     DescripcionPrograma(),
                                     EnTwips(1200, 240, 4300, 480));
    lblDescription->setWordWrap(true);

    lblTitle = Control<QLabel>(this, "lblTitle", {}, EnTwips(1200, 900, 4300, 480));
    lblTitle->setFont(QFont("Arial", 16, QFont::Bold));

    lblVersion = Control<QLabel>(this, "lblVersion", {}, EnTwips(1200, 1440, 4300, 300));

    // The first line is sunken at 2040 twips and the second is plain, 15 twips lower; together
    // they draw an etched rule.
    for (int i = 0; i < 2; ++i) {
        auto* linea = new QFrame(this);
        linea->setObjectName(QString("Line%1").arg(i + 1));
        linea->setFrameShape(QFrame::HLine);
        linea->setFrameShadow(i == 0 ? QFrame::Sunken : QFrame::Plain);
        linea->setGeometry(ui::twips(120), ui::twips(2040 + i * 15), ui::twips(5460), 2);
    }

    Command1 = Boton(this, "Command1", "&Salir", EnTwips(4200, 2520, 1260, 495));
    // The only way out of the box, and it closes it with Accepted.
    connect(Command1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

void frmAcerca::load() {
    ui::centra(this);
    setWindowTitle("Acerca de " + QString::fromLatin1(kTituloAplicacion));
    lblVersion->setText(QString::fromUtf8("Versión ") + kVersion);
    lblTitle->setText(QString::fromLatin1(kTituloAplicacion));
}

void frmAcerca::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;   // only "&Salir" closes it
    QDialog::keyPressEvent(event);
}
