// The shared field behaviour against keys that do not come from a keyboard:
// events without text (input methods, synthetic events), texts of several
// characters, and every way of pasting into a filtered box. The program's
// keys and look on every control: Enter presses a focused command button,
// and the focused control is framed however it got the focus.
#include "platform/widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class tst_campos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void teclaSinTexto_data();
    void teclaSinTexto();
    void textoDeVariosCaracteresSeFiltraEntero_data();
    void textoDeVariosCaracteresSeFiltraEntero();
    void pegadoBloqueado_data();
    void pegadoBloqueado();
    void cajaLibreSiguePegando();
    void enterEnBoton_data();
    void enterEnBoton();
    void focoSeVe_data();
    void focoSeVe();
};

namespace {

// A letters-only rule of a box's own, as the name boxes have.
bool soloLetras(QChar c) { return (c >= QLatin1Char('A') && c <= QLatin1Char('z')) || c == QLatin1Char(' '); }

struct Pantalla {
    QDialog d;
    QLineEdit* caja = new QLineEdit(&d);
    QLineEdit* otra = new QLineEdit(&d);
    Pantalla(const ui::Campo& campo) {
        ui::instalaCampo(caja, campo);
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        caja->setFocus();
    }
};

ui::Campo campoDe(const QString& tipo) {
    ui::Campo c;
    if (tipo == "digitos") c.filtro = ui::Filtro::Digitos;
    else if (tipo == "letras") c.filtro = ui::Filtro::Letras;
    else if (tipo == "propia") c.aceptaTecla = soloLetras;
    return c;
}

void envia(QWidget* w, int tecla, const QString& texto, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, tecla, mods, texto);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, tecla, mods, texto);
    QApplication::sendEvent(w, &release);
}

}  // namespace

// As desktop::setUp does for the program.
void tst_campos::initTestCase() { ui::instalaEstiloYTeclas(); }

void tst_campos::teclaSinTexto_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("tecla");
    QTest::newRow("regla propia, letra") << "propia" << int(Qt::Key_A);
    QTest::newRow("regla propia, sin tecla") << "propia" << int(Qt::Key_unknown);
    QTest::newRow("dígitos, dígito") << "digitos" << int(Qt::Key_5);
    QTest::newRow("letras, letra") << "letras" << int(Qt::Key_B);
}

// An event without text types nothing and ends nothing: the box keeps its text.
void tst_campos::teclaSinTexto() {
    QFETCH(QString, tipo);
    QFETCH(int, tecla);
    Pantalla p(campoDe(tipo));
    p.caja->setText("AB");
    envia(p.caja, tecla, QString());
    QCOMPARE(p.caja->text(), QString("AB"));
    QTest::keyClicks(p.caja, tipo == "digitos" ? "7" : "c");      // the box still types
    QCOMPARE(p.caja->text().size(), 3);
}

void tst_campos::textoDeVariosCaracteresSeFiltraEntero_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("queda");
    QTest::newRow("dígitos con comillas") << "digitos" << "1';DROP" << "";
    QTest::newRow("dígitos de ancho completo") << "digitos" << QString::fromUtf8("１２") << "";
    QTest::newRow("dígitos sanos") << "digitos" << "12" << "12";
    QTest::newRow("letras con dígito") << "letras" << "ab1" << "";
    QTest::newRow("regla propia con signo") << "propia" << "ab%" << "";
    QTest::newRow("regla propia sana") << "propia" << "ab" << "ab";
}

// An input method may commit several characters in one key event: all of
// them pass the box's rule, or none is typed.
void tst_campos::textoDeVariosCaracteresSeFiltraEntero() {
    QFETCH(QString, tipo);
    QFETCH(QString, texto);
    QFETCH(QString, queda);
    Pantalla p(campoDe(tipo));
    envia(p.caja, Qt::Key_unknown, texto);
    QCOMPARE(p.caja->text(), queda);
}

void tst_campos::pegadoBloqueado_data() {
    QTest::addColumn<QString>("tipo");
    QTest::newRow("dígitos") << "digitos";
    QTest::newRow("letras") << "letras";
    QTest::newRow("regla propia") << "propia";
}

// Ctrl+V, Shift+Insert, the middle button and a drop paste nothing into a
// filtered box.
void tst_campos::pegadoBloqueado() {
    QFETCH(QString, tipo);
    Pantalla p(campoDe(tipo));
    QApplication::clipboard()->setText("';DROP T");
    if (QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText("';DROP T", QClipboard::Selection);
    QTest::keyClick(p.caja, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(p.caja, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::mouseClick(p.caja, Qt::MiddleButton);
    QVERIFY(p.caja->text().isEmpty());
    QVERIFY(!p.caja->acceptDrops());
    QCOMPARE(p.caja->contextMenuPolicy(), Qt::NoContextMenu);
    QVERIFY(!p.caja->testAttribute(Qt::WA_InputMethodEnabled));
}

// A box without a filter is an ordinary text box: paste works there.
void tst_campos::cajaLibreSiguePegando() {
    Pantalla p(ui::Campo{});
    QApplication::clipboard()->setText("libre");
    QTest::keyClick(p.caja, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(p.caja->text(), QString("libre"));
}

void tst_campos::enterEnBoton_data() {
    QTest::addColumn<QString>("destino");       // "boton", "propio" (takes Enter itself) or "campo"
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<int>("pulsaciones");
    QTest::newRow("Enter en un botón") << "boton" << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
    QTest::newRow("Enter del teclado numérico") << "boton" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
    QTest::newRow("Ctrl+Enter") << "boton" << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
    QTest::newRow("espacio") << "boton" << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
    QTest::newRow("botón que toma Enter él mismo") << "propio" << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
    QTest::newRow("Enter en un campo") << "campo" << int(Qt::Key_Return) << int(Qt::NoModifier) << 0;
}

// A focused command button is pressed once by Enter; Enter in a field goes
// to the next field and presses no button.
void tst_campos::enterEnBoton() {
    QFETCH(QString, destino);
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QFETCH(int, pulsaciones);
    Pantalla p(ui::Campo{});
    auto* boton = new QPushButton("&Grabar", &p.d);
    boton->setAutoDefault(destino == "propio");
    boton->show();
    QSignalSpy pulsado(boton, &QAbstractButton::clicked);
    QWidget* w = destino == "campo" ? static_cast<QWidget*>(p.caja) : boton;
    w->setFocus();
    QTest::keyClick(w, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
    QCOMPARE(pulsado.count(), pulsaciones);
    QCOMPARE(QApplication::focusWidget(), destino == "campo" ? static_cast<QWidget*>(p.otra) : w);
}

void tst_campos::focoSeVe_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("botón") << "boton";
    QTest::newRow("caja") << "caja";
    QTest::newRow("lista desplegable") << "lista";
    QTest::newRow("fecha") << "fecha";
}

// The control that a screen gives the focus itself (no Tab) is framed in
// the highlight colour along its edge; without the focus it is not.
void tst_campos::focoSeVe() {
    QFETCH(QString, control);
    QDialog d;
    d.resize(300, 200);
    auto* otra = new QLineEdit(&d);
    QWidget* w = nullptr;
    if (control == "boton") w = new QPushButton("Aceptar", &d);
    else if (control == "caja") w = new QLineEdit("texto", &d);
    else if (control == "lista") {
        auto* lista = new QComboBox(&d);
        lista->addItem("RED");
        w = lista;
    } else w = new QDateEdit(QDate(2010, 5, 10), &d);
    w->setGeometry(20, 60, 120, 32);
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    otra->setFocus(Qt::OtherFocusReason);
    const QColor realce = w->palette().color(QPalette::Active, QPalette::Highlight);
    auto borde = [&] {
        const QImage img = w->grab().toImage();
        int marcados = 0;
        for (int y = 6; y < img.height() - 6; ++y)
            marcados += img.pixelColor(2, y) == realce && img.pixelColor(img.width() - 3, y) == realce;
        return marcados;
    };
    QCOMPARE(borde(), 0);
    w->setFocus(Qt::OtherFocusReason);
    QVERIFY(w->hasFocus());
    QCOMPARE(borde(), w->height() - 12);
}

QTEST_MAIN(tst_campos)
#include "tst_campos.moc"
