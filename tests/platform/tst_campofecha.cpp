// The date field as the clerk types into it: whole dates in the ways they
// stand on paper, typed however the field was entered, taken only when the
// field is left (one dateChanged, with the whole date), refused with a
// message and the last valid date kept when the text is no date, no existing
// date or outside the field's range; the parts moved on by separators and by
// themselves, Backspace and Delete as in a text box, the calendar drop-down,
// and the window's key combinations working on the typed date.
#include "platform/campofecha.h"
#include "platform/seams.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <memory>

class tst_campofecha : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void tecleada_data();
    void tecleada();
    void salidas_data();
    void salidas();
    void partesYBorrado_data();
    void partesYBorrado();
    void filtroDeLaPantallaVeLaFechaTecleada();
    void teclaDeLaVentana_data();
    void teclaDeLaVentana();
    void calendario();
    void fechaPuestaPorLaPantalla();
};

namespace {

const QDate kInicial(2026, 12, 15);

struct Pantalla {
    QDialog d;
    QLineEdit* antes = new QLineEdit(&d);
    ui::CampoFecha* campo = new ui::CampoFecha(&d, QString::fromUtf8("Fecha de Vacunación"));
    QLineEdit* despues = new QLineEdit(&d);
    Pantalla() {
        antes->setGeometry(10, 10, 120, 26);
        campo->setGeometry(10, 50, 130, 28);
        despues->setGeometry(10, 90, 120, 26);
        campo->setDateRange(QDate(2000, 1, 1), QDate(2030, 12, 31));
        campo->setDate(kInicial);
        d.resize(300, 200);
        d.show();
        d.activateWindow();
        if (!QTest::qWaitForWindowActive(&d)) qWarning("window not active");
        antes->setFocus();
    }
};

std::unique_ptr<Pantalla> p;
QList<seams::Message> mensajes;

// Enters the field as the row says: Tab from the field before, a click at a
// share of its text's width, and after a click all or part of its text selected.
void entra(const QString& modo) {
    QLineEdit* texto = p->campo->caja();
    auto clic = [&](double fraccion) {
        QTest::mouseClick(texto, Qt::LeftButton, {}, QPoint(int(texto->width() * fraccion), texto->height() / 2));
    };
    if (modo == "tab") {
        QTest::keyClick(p->antes, Qt::Key_Tab);
    } else if (modo.startsWith("clic")) {
        clic(modo.mid(5).toDouble());
    } else if (modo == "todo seleccionado") {
        clic(0.5);
        texto->selectAll();
    } else if (modo == "parte seleccionada") {
        clic(0.5);
        texto->setSelection(3, 2);      // the month
    } else if (modo == "arrastre") {     // the mouse drawn over the day and the month
        QTest::mousePress(texto, Qt::LeftButton, {}, QPoint(2, texto->height() / 2));
        QTest::mouseMove(texto, QPoint(texto->width() / 2, texto->height() / 2));
        QTest::mouseRelease(texto, Qt::LeftButton, {}, QPoint(texto->width() / 2, texto->height() / 2));
    }
    QVERIFY2(p->campo->hasFocus(), qPrintable(modo));
}

// Types `teclas`, with ⌫ Backspace, ⌦ Delete, ← → arrows, ⇤ Home and ⇥ End.
void teclea(QWidget* w, const QString& teclas) {
    for (QChar c : teclas) {
        if (c == u'⌫') QTest::keyClick(w, Qt::Key_Backspace);
        else if (c == u'⌦') QTest::keyClick(w, Qt::Key_Delete);
        else if (c == u'←') QTest::keyClick(w, Qt::Key_Left);
        else if (c == u'→') QTest::keyClick(w, Qt::Key_Right);
        else if (c == u'⇤') QTest::keyClick(w, Qt::Key_Home);
        else if (c == u'⇥') QTest::keyClick(w, Qt::Key_End);
        else QTest::keyClicks(w, QString(c));
    }
}

}  // namespace

void tst_campofecha::init() {
    mensajes.clear();
    seams::setMessageHandler([](const seams::Message& m) {
        mensajes << m;
        return QMessageBox::Ok;
    });
    p = std::make_unique<Pantalla>();
}

void tst_campofecha::cleanup() {
    p.reset();
    seams::setMessageHandler({});
}

void tst_campofecha::tecleada_data() {
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QDate>("esperada");     // invalid: refused
    QTest::addColumn<QString>("motivo");     // a word of the refusal
    const struct {
        const char* entrada;
        QDate esperada;
        const char* motivo;
    } casos[] = {
        {"12/05/2010", QDate(2010, 5, 12), ""},
        {"12052010", QDate(2010, 5, 12), ""},
        {"1/5/2010", QDate(2010, 5, 1), ""},
        {"01/05/2010", QDate(2010, 5, 1), ""},
        {"12-05-2010", QDate(2010, 5, 12), ""},
        {"12.05.2010", QDate(2010, 5, 12), ""},
        {"1-5-2010", QDate(2010, 5, 1), ""},
        {"31.12.2029", QDate(2029, 12, 31), ""},
        {"29/02/2012", QDate(2012, 2, 29), ""},
        {"31/02/2010", QDate(), "no existe"},
        {"29/02/2011", QDate(), "no existe"},
        {"12/13/2010", QDate(), "no existe"},
        {"00/05/2010", QDate(), "no existe"},
        {"12/05/1999", QDate(), "fuera"},
        {"1/1/2031", QDate(), "fuera"},
        {"12/05", QDate(), "completa"},
        {"12/05/20", QDate(), "completa"},
    };
    for (const char* modo : {"tab", "clic 0.05", "clic 0.3", "clic 0.5", "clic 0.7", "clic 0.95", "todo seleccionado",
                             "parte seleccionada", "arrastre"})
        for (const auto& c : casos)
            QTest::addRow("%s, %s", modo, c.entrada)
                << QString(modo) << QString(c.entrada) << c.esperada << QString::fromUtf8(c.motivo);
}

// The date typed is the date taken, and the screen hears of it once, when
// the field is left; a refused text leaves the last valid date, said in a
// message that names the field.
void tst_campofecha::tecleada() {
    QFETCH(QString, modo);
    QFETCH(QString, entrada);
    QFETCH(QDate, esperada);
    QFETCH(QString, motivo);
    QSignalSpy cambios(p->campo, &QDateEdit::dateChanged);
    entra(modo);
    QTest::keyClicks(p->campo, entrada);
    QCOMPARE(p->campo->date(), kInicial);       // nothing is taken while typing
    QCOMPARE(cambios.count(), 0);
    QTest::keyClick(p->campo, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), p->despues);
    QCoreApplication::processEvents();
    if (esperada.isValid()) {
        QCOMPARE(p->campo->date(), esperada);
        QCOMPARE(cambios.count(), 1);
        QCOMPARE(cambios.first().first().toDate(), esperada);
        QCOMPARE(p->campo->text(), esperada.toString("dd/MM/yyyy"));
        QVERIFY(mensajes.isEmpty());
    } else {
        QCOMPARE(p->campo->date(), kInicial);
        QCOMPARE(p->campo->text(), QString("15/12/2026"));
        QCOMPARE(cambios.count(), 0);
        QCOMPARE(mensajes.size(), 1);
        QCOMPARE(mensajes.first().title, QString("Sistema"));
        QVERIFY2(mensajes.first().text.contains(QString::fromUtf8("\"Fecha de Vacunación\"")),
                 qPrintable(mensajes.first().text));
        QVERIFY2(mensajes.first().text.contains(motivo), qPrintable(mensajes.first().text));
        QVERIFY2(mensajes.first().text.contains("15/12/2026"), qPrintable(mensajes.first().text));
    }
}

void tst_campofecha::salidas_data() {
    QTest::addColumn<QString>("salida");
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QDate>("esperada");
    for (const char* salida : {"tab", "backtab", "enter", "clic en otro campo", "foco quitado"}) {
        QTest::addRow("%s, válida", salida) << QString(salida) << "3/4/2011" << QDate(2011, 4, 3);
        QTest::addRow("%s, no existe", salida) << QString(salida) << "30/02/2011" << QDate();
    }
}

// Every way out of the field takes the typed date, or refuses it once.
void tst_campofecha::salidas() {
    QFETCH(QString, salida);
    QFETCH(QString, entrada);
    QFETCH(QDate, esperada);
    QSignalSpy cambios(p->campo, &QDateEdit::dateChanged);
    QSignalSpy terminada(p->campo, &QAbstractSpinBox::editingFinished);
    entra("tab");
    QTest::keyClicks(p->campo, entrada);
    if (salida == "tab") QTest::keyClick(p->campo, Qt::Key_Tab);
    else if (salida == "backtab") QTest::keyClick(p->campo, Qt::Key_Backtab);
    else if (salida == "enter") QTest::keyClick(p->campo, Qt::Key_Return);
    else if (salida == "clic en otro campo") QTest::mouseClick(p->despues, Qt::LeftButton);
    else p->campo->clearFocus();
    QCoreApplication::processEvents();
    QCOMPARE(p->campo->date(), esperada.isValid() ? esperada : kInicial);
    QCOMPARE(cambios.count(), esperada.isValid() ? 1 : 0);
    QCOMPARE(mensajes.size(), esperada.isValid() ? 0 : 1);
    QCOMPARE(p->campo->text(), p->campo->date().toString("dd/MM/yyyy"));
    // Enter on a refused date keeps the field for the clerk to mend.
    const bool queda = salida == "enter" && !esperada.isValid();
    QCOMPARE(terminada.count(), queda ? 0 : 1);
    QCOMPARE(p->campo->hasFocus(), queda || salida == "enter");
}

void tst_campofecha::partesYBorrado_data() {
    QTest::addColumn<QString>("teclas");
    QTest::addColumn<QString>("visto");      // the text before the field is left
    QTest::addColumn<QDate>("esperada");
    QTest::newRow("el día lleno pasa solo") << "12" << "12/" << QDate();
    QTest::newRow("separador tras el paso solo") << "12/" << "12/" << QDate();
    QTest::newRow("día y mes llenos") << "1205" << "12/05/" << QDate();
    QTest::newRow("separador tras un dígito") << "1/" << "1/" << QDate();
    QTest::newRow("dos separadores no saltan una parte") << "1//5/2010" << "1/5/2010" << QDate(2010, 5, 1);
    QTest::newRow("separador al empezar no cuenta") << "/12/05/2010" << "12/05/2010" << QDate(2010, 5, 12);
    QTest::newRow("año de cinco cifras") << "12/05/20101" << "12/05/2010" << QDate(2010, 5, 12);
    QTest::newRow("letras no entran") << "3a1/1x2/2010" << "31/12/2010" << QDate(2010, 12, 31);
    QTest::newRow("retroceso y otra cifra") << "12/05/2011⌫0" << "12/05/2010" << QDate(2010, 5, 12);
    QTest::newRow("retroceso sobre el paso solo") << "1205⌫⌫6/2010" << "12/06/2010" << QDate(2010, 6, 12);
    QTest::newRow("retroceso hasta el día") << "12/0⌫⌫/05/2010" << "12/05/2010" << QDate(2010, 5, 12);
    QTest::newRow("suprimir al inicio") << "12/05/2010⇤⌦2" << "22/05/2010" << QDate(2010, 5, 22);
    QTest::newRow("corrige el mes en medio") << "12/05/2010⇤→→→→→⌫8" << "12/08/2010" << QDate(2010, 8, 12);
    QTest::newRow("suprimir el separador une partes") << "12/05/2010⇤→→⌦" << "1205/2010" << QDate();
    QTest::newRow("todo borrado vuelve a la fecha") << "12/05⌫⌫⌫⌫⌫⌫" << "" << kInicial;
}

// What the text shows while typing, then the date taken on leaving (an
// invalid date: refused, the last valid one kept).
void tst_campofecha::partesYBorrado() {
    QFETCH(QString, teclas);
    QFETCH(QString, visto);
    QFETCH(QDate, esperada);
    entra("tab");
    teclea(p->campo, teclas);
    QCOMPARE(p->campo->caja()->text(), visto);
    QTest::keyClick(p->campo, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(p->campo->date(), esperada.isValid() ? esperada : kInicial);
    QCOMPARE(mensajes.size(), esperada.isValid() ? 0 : 1);
}

// A screen that reads the date in its own filter of the field's focus out
// (as the reports' range checks do) reads the typed date, never the one
// before; and one that reads it on dateChanged never sees half a date.
void tst_campofecha::filtroDeLaPantallaVeLaFechaTecleada() {
    struct Filtro : QObject {
        QList<QDate> vistas;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::FocusOut) vistas << static_cast<QDateEdit*>(o)->date();
            return false;
        }
    } filtro;
    p->campo->installEventFilter(&filtro);
    QList<QString> textos;
    connect(p->campo, &QDateEdit::dateChanged, p->campo, [&] { textos << p->campo->caja()->text(); });
    entra("clic 0.5");
    QTest::keyClicks(p->campo, "7/8/2015");
    QTest::keyClick(p->campo, Qt::Key_Tab);
    QCOMPARE(filtro.vistas, QList<QDate>{QDate(2015, 8, 7)});
    QCOMPARE(textos, QList<QString>{"07/08/2015"});
}

void tst_campofecha::teclaDeLaVentana_data() {
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<bool>("pulsado");
    QTest::newRow("fecha válida") << "12/05/2010" << true;
    QTest::newRow("fecha que no existe") << "31/04/2010" << false;
}

// A key combination of the window (here Ctrl+G) pressed with a date still
// being typed works on the typed date, and does not run when that date is
// refused.
void tst_campofecha::teclaDeLaVentana() {
    QFETCH(QString, entrada);
    QFETCH(bool, pulsado);
    QList<QDate> alGrabar;
    auto* atajo = new QShortcut(QKeySequence("Ctrl+G"), &p->d);
    connect(atajo, &QShortcut::activated, &p->d, [&] { alGrabar << p->campo->date(); });
    entra("tab");
    QTest::keyClicks(p->campo, entrada);
    QTest::keyClick(p->campo, Qt::Key_G, Qt::ControlModifier);
    QCoreApplication::processEvents();
    if (pulsado) {
        QCOMPARE(alGrabar, QList<QDate>{QDate(2010, 5, 12)});
        QVERIFY(mensajes.isEmpty());
    } else {
        QVERIFY(alGrabar.isEmpty());
        QCOMPARE(p->campo->date(), kInicial);
        QCOMPARE(mensajes.size(), 1);
    }
    // With nothing typed the combination simply runs.
    mensajes.clear();
    alGrabar.clear();
    QTest::keyClick(p->campo, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(alGrabar.size(), 1);
    QVERIFY(mensajes.isEmpty());
}

// The drop-down opens on a click of its arrow, at the date typed just before,
// and a day chosen in it is the field's date at once.
void tst_campofecha::calendario() {
    QSignalSpy cambios(p->campo, &QDateEdit::dateChanged);
    entra("tab");
    QTest::keyClicks(p->campo, "10052010");
    QTest::mouseClick(p->campo, Qt::LeftButton, {}, QPoint(p->campo->width() - 6, p->campo->height() / 2));
    QCalendarWidget* calendario = p->campo->calendarWidget();
    QVERIFY(calendario);
    QTRY_VERIFY(calendario->isVisible());
    QCOMPARE(p->campo->date(), QDate(2010, 5, 10));
    QCOMPARE(calendario->selectedDate(), QDate(2010, 5, 10));
    auto* vista = calendario->findChild<QTableView*>("qt_calendar_calendarview");
    QVERIFY(vista);
    QTest::keyClick(vista, Qt::Key_Right);
    QTest::keyClick(vista, Qt::Key_Return);
    QTRY_VERIFY(!calendario->isVisible());
    QCOMPARE(p->campo->date(), QDate(2010, 5, 11));
    QCOMPARE(p->campo->text(), QString("11/05/2010"));
    QCOMPARE(cambios.count(), 2);
    // Typing again starts from the chosen date shown.
    p->campo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(p->campo, "1/6/2010");
    QTest::keyClick(p->campo, Qt::Key_Tab);
    QCOMPARE(p->campo->date(), QDate(2010, 6, 1));
    QVERIFY(mensajes.isEmpty());
}

// A date the screen sets (a formulario loaded) while the clerk types wins:
// the typing is dropped, and leaving the field keeps the screen's date.
void tst_campofecha::fechaPuestaPorLaPantalla() {
    entra("tab");
    QTest::keyClicks(p->campo, "12/05");
    QVERIFY(p->campo->enEdicion());
    p->campo->setDate(QDate(2011, 3, 4));
    QVERIFY(!p->campo->enEdicion());
    QCOMPARE(p->campo->text(), QString("04/03/2011"));
    QTest::keyClick(p->campo, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(p->campo->date(), QDate(2011, 3, 4));
    QVERIFY(mensajes.isEmpty());
}

QTEST_MAIN(tst_campofecha)
#include "tst_campofecha.moc"
