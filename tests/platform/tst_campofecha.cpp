// The date field as the clerk types into it: whole dates in the ways they
// stand on paper, typed however the field was entered, taken only when the
// field is left (one dateChanged, with the whole date), refused with a
// message and the last valid date kept when the text is no date, no existing
// date or outside the field's range; the parts moved on by separators and by
// themselves, Backspace and Delete as in a text box, the calendar drop-down,
// the window's key combinations working on the typed date, and a press
// anywhere else in the window (a button, a toolbar key, the menu bar) or the
// window's close taken after the typed date and stopped by a refused one. The
// calendar: it opens on the field's date, the keys typed into it write the
// field's typed date, and the field holds only dates a campaign uses.
#include "platform/campofecha.h"
#include "platform/seams.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyleOptionComboBox>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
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
    void clicFuera_data();
    void clicFuera();
    void cierre_data();
    void cierre();
    void calendarioTecleado_data();
    void calendarioTecleado();
    void calendarioAbreEnLaFecha();
    void marcoNoCambiaLaFecha();
    void rangoDeCampana_data();
    void rangoDeCampana();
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
        QCOMPARE(mensajes.first().icon, QMessageBox::Information);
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
    for (const char* salida :
         {"tab", "backtab", "enter", "clic en otro campo", "clic por la ventana en otro campo", "foco quitado"}) {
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
    else if (salida == "clic por la ventana en otro campo")   // as the window system hands it over
        QTest::mouseClick(p->d.windowHandle(), Qt::LeftButton, {}, p->despues->geometry().center());
    else p->campo->clearFocus();
    QCoreApplication::processEvents();
    QCOMPARE(p->campo->date(), esperada.isValid() ? esperada : kInicial);
    QCOMPARE(cambios.count(), esperada.isValid() ? 1 : 0);
    QCOMPARE(mensajes.size(), esperada.isValid() ? 0 : 1);
    QCOMPARE(p->campo->text(), p->campo->date().toString("dd/MM/yyyy"));
    // Enter or a click elsewhere on a refused date keeps the field for the
    // clerk to mend. A click handed straight to the other field (not through
    // the window) has moved the focus before the field hears of it: the
    // focus comes back.
    const bool clic = salida.startsWith("clic");
    const bool queda = (salida == "enter" || clic) && !esperada.isValid();
    QCOMPARE(terminada.count(), queda && salida != "clic en otro campo" ? 0 : 1);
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

namespace {

// A main window with the field, a button, a menu and a toolbar key, each
// noting the field's date when it acts.
struct Ventana {
    QMainWindow w;
    QWidget* centro = new QWidget(&w);
    ui::CampoFecha* campo = new ui::CampoFecha(centro, QString::fromUtf8("Fecha de Vacunación"));
    QPushButton* boton = new QPushButton("&Grabar", centro);
    QLabel* rotulo = new QLabel("Fecha :", centro);
    QMenu* menu = nullptr;
    QAction* herramienta = nullptr;
    QList<QString> hechos;      // "<what> <date>"
    Ventana() {
        w.setCentralWidget(centro);
        rotulo->setGeometry(10, 20, 60, 26);
        campo->setGeometry(80, 20, 130, 28);
        boton->setGeometry(80, 80, 100, 30);
        campo->setDateRange(QDate(2000, 1, 1), QDate(2030, 12, 31));
        campo->setDate(kInicial);
        menu = w.menuBar()->addMenu("&Procesos");
        menu->addAction("Formulario");
        herramienta = w.addToolBar("B")->addAction("B3");
        auto anota = [this](const QString& que) { hechos << que + " " + campo->date().toString("dd/MM/yyyy"); };
        QObject::connect(boton, &QPushButton::clicked, &w, [anota] { anota("botón"); });
        QObject::connect(menu, &QMenu::aboutToShow, &w, [anota] { anota("menú"); });
        QObject::connect(herramienta, &QAction::triggered, &w, [anota] { anota("herramienta"); });
        w.resize(400, 300);
        w.show();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w)) qWarning("window not active");
    }
    QWidget* destino(const QString& que) {
        if (que == "botón") return boton;
        if (que == "herramienta") return w.findChild<QToolBar*>()->widgetForAction(herramienta);
        if (que == "menú") return w.menuBar();
        return rotulo;
    }
    QPoint punto(const QString& que) {
        if (que == "menú") return w.menuBar()->actionGeometry(menu->menuAction()).center();
        return destino(que)->rect().center();
    }
    // A click on `que`, handed to the widget itself or, as the window system
    // does, to the window that finds the widget under it.
    void clic(const QString& que, bool porLaVentana) {
        QWidget* d = destino(que);
        if (porLaVentana) QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, d->mapTo(&w, punto(que)));
        else QTest::mouseClick(d, Qt::LeftButton, {}, punto(que));
        QCoreApplication::processEvents();
        if (auto* abierto = QApplication::activePopupWidget()) abierto->close();
    }
};

}  // namespace

void tst_campofecha::clicFuera_data() {
    QTest::addColumn<QString>("destino");
    QTest::addColumn<bool>("porLaVentana");
    QTest::addColumn<QString>("entrada");
    for (const char* destino : {"botón", "herramienta", "menú", "rótulo"})
        for (bool ventana : {false, true})
            for (const char* entrada : {"12/05/2010", "31/04/2010", "12/05"})
                QTest::addRow("%s, %s, %s", destino, ventana ? "por la ventana" : "al control", entrada)
                    << QString::fromUtf8(destino) << ventana << QString(entrada);
}

// A press anywhere in the window but the field, with a date still being
// typed: a valid date is taken before the button, the toolbar key or the
// menu acts; a refused one stops the press (the action does not run, the
// menu does not open), is told once, and leaves the focus in the field. The
// next click, with nothing typed, acts as usual.
void tst_campofecha::clicFuera() {
    QFETCH(QString, destino);
    QFETCH(bool, porLaVentana);
    QFETCH(QString, entrada);
    p.reset();
    Ventana v;
    v.campo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(v.campo, entrada);
    v.clic(destino, porLaVentana);
    const QDate tecleada = QDate::fromString(entrada, "dd/MM/yyyy");
    const QString accion = destino == "rótulo" ? QString() : destino;
    if (tecleada.isValid()) {
        QCOMPARE(v.campo->date(), tecleada);
        QCOMPARE(v.hechos, accion.isEmpty() ? QList<QString>{} : QList<QString>{accion + " " + entrada});
        QVERIFY(mensajes.isEmpty());
    } else {
        QVERIFY2(v.hechos.isEmpty(), qPrintable(v.hechos.join("|")));
        QCOMPARE(v.campo->date(), kInicial);
        QCOMPARE(v.campo->text(), QString("15/12/2026"));
        QVERIFY(v.campo->hasFocus());
        QCOMPARE(mensajes.size(), 1);
        QCOMPARE(mensajes.first().icon, QMessageBox::Information);
        QVERIFY2(mensajes.first().text.contains(QString::fromUtf8("\"Fecha de Vacunación\"")),
                 qPrintable(mensajes.first().text));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }
    if (accion.isEmpty()) return;
    // The release of a stopped press is gone with it: the next click acts.
    v.hechos.clear();
    mensajes.clear();
    v.clic(destino, porLaVentana);
    QCOMPARE(v.hechos, QList<QString>{accion + " " + v.campo->date().toString("dd/MM/yyyy")});
    QVERIFY(mensajes.isEmpty());
}

void tst_campofecha::cierre_data() {
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<bool>("cierra");
    QTest::newRow("fecha válida") << "12/05/2010" << true;
    QTest::newRow("fecha que no existe") << "31/04/2010" << false;
    QTest::newRow("fecha incompleta") << "12/05" << false;
}

// The window's close (its close button, as the window system sends it) with
// a date being typed: a valid date is taken and the window closes; a
// refused one keeps the window open, told once.
void tst_campofecha::cierre() {
    QFETCH(QString, entrada);
    QFETCH(bool, cierra);
    QList<QDate> alCerrar;
    struct Cierre : QObject {
        QList<QDate>* fechas;
        ui::CampoFecha* campo;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Close) *fechas << campo->date();
            return false;
        }
    } filtro;
    filtro.fechas = &alCerrar;
    filtro.campo = p->campo;
    p->d.installEventFilter(&filtro);
    entra("tab");
    QTest::keyClicks(p->campo, entrada);
    p->d.windowHandle()->close();
    QCoreApplication::processEvents();
    QCOMPARE(p->d.isVisible(), !cierra);
    if (cierra) {
        QCOMPARE(p->campo->date(), QDate(2010, 5, 12));
        QCOMPARE(alCerrar, QList<QDate>{QDate(2010, 5, 12)});     // the screen closes on the typed date
        QVERIFY(mensajes.isEmpty());
        return;
    }
    QVERIFY(alCerrar.isEmpty());      // the screen never heard of the close
    QCOMPARE(p->campo->date(), kInicial);
    QCOMPARE(mensajes.size(), 1);
    QVERIFY(p->campo->hasFocus());
    // With nothing typed, the close closes.
    p->d.windowHandle()->close();
    QTRY_VERIFY(!p->d.isVisible());
}

namespace {

// Opens the field's calendar with a click on its arrow.
QTableView* abreCalendario(ui::CampoFecha* campo) {
    QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(campo->width() - 6, campo->height() / 2));
    QCalendarWidget* calendario = campo->calendarWidget();
    if (!QTest::qWaitFor([&] { return calendario->isVisible(); })) return nullptr;
    return calendario->findChild<QTableView*>("qt_calendar_calendarview");
}

}  // namespace

void tst_campofecha::calendarioTecleado_data() {
    QTest::addColumn<QString>("teclas");      // ⏎ Enter, ⎋ Esc, → ← arrows, ⌫ Backspace
    QTest::addColumn<QString>("visto");       // the field's text before the last key
    QTest::addColumn<QDate>("esperada");
    QTest::addColumn<QString>("motivo");      // a word of the refusal; empty: none
    QTest::newRow("dígitos y Enter") << "01052010⏎" << "01/05/2010" << QDate(2010, 5, 1) << "";
    QTest::newRow("con separadores") << "1/5/2010⏎" << "1/5/2010" << QDate(2010, 5, 1) << "";
    QTest::newRow("con puntos del teclado numérico") << "1.5.2010⏎" << "1/5/2010" << QDate(2010, 5, 1) << "";
    QTest::newRow("retroceso") << "01052011⌫0⏎" << "01/05/2010" << QDate(2010, 5, 1) << "";
    QTest::newRow("letras no entran") << "a01b05c2010⏎" << "01/05/2010" << QDate(2010, 5, 1) << "";
    QTest::newRow("no existe") << "31042010⏎" << "31/04/2010" << QDate() << "no existe";
    QTest::newRow("incompleta") << "0105⏎" << "01/05/" << QDate() << "completa";
    QTest::newRow("año de dos cifras") << "010552⏎" << "01/05/52" << QDate() << "completa";
    QTest::newRow("fuera del rango") << "01011999⏎" << "01/01/1999" << QDate() << "fuera";
    QTest::newRow("Esc deja lo tecleado") << "0105⎋" << "01/05/" << QDate() << "";
    QTest::newRow("una flecha mueve en el calendario") << "0105→⏎" << "16/12/2026" << kInicial.addDays(1) << "";
    QTest::newRow("Enter sin teclear elige el día") << "⏎" << "15/12/2026" << kInicial << "";
    QTest::newRow("flecha y Enter eligen el día") << "←⏎" << "14/12/2026" << kInicial.addDays(-1) << "";
}

// The keys typed into the open calendar: digits, separators and Backspace
// write the field's typed date (shown in the field behind the calendar),
// Enter takes it as leaving the field does, the calendar closed; the
// calendar's own date editor never opens, and no date comes from anything
// but what was typed or picked. Esc closes the calendar and drops the
// typing; a key that moves in the calendar moves there.
void tst_campofecha::calendarioTecleado() {
    QFETCH(QString, teclas);
    QFETCH(QString, visto);
    QFETCH(QDate, esperada);
    QFETCH(QString, motivo);
    QSignalSpy cambios(p->campo, &QDateEdit::dateChanged);
    entra("tab");
    QTableView* vista = abreCalendario(p->campo);
    QVERIFY(vista);
    QCalendarWidget* calendario = p->campo->calendarWidget();
    for (int i = 0; i < teclas.size(); ++i) {
        const QChar c = teclas[i];
        if (i == teclas.size() - 1) QCOMPARE(p->campo->caja()->text(), visto);
        if (c == u'⏎') QTest::keyClick(vista, Qt::Key_Return);
        else if (c == u'⎋') QTest::keyClick(vista, Qt::Key_Escape);
        else if (c == u'→') QTest::keyClick(vista, Qt::Key_Right);
        else if (c == u'←') QTest::keyClick(vista, Qt::Key_Left);
        else if (c == u'⌫') QTest::keyClick(vista, Qt::Key_Backspace);
        else if (c == u'.') QTest::keyClick(vista, Qt::Key_Period, Qt::KeypadModifier);
        else QTest::keyClicks(vista, QString(c));
        if (c.isDigit()) QCOMPARE(calendario->selectedDate(), kInicial);     // the calendar does not move
    }
    QTRY_VERIFY(!calendario->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(p->campo->date(), esperada.isValid() ? esperada : kInicial);
    QCOMPARE(p->campo->text(), p->campo->date().toString("dd/MM/yyyy"));
    QCOMPARE(cambios.count(), esperada.isValid() && esperada != kInicial ? 1 : 0);
    QVERIFY(!p->campo->enEdicion());
    if (motivo.isEmpty()) {
        QVERIFY2(mensajes.isEmpty(), qPrintable(mensajes.isEmpty() ? QString() : mensajes.first().text));
    } else {
        QCOMPARE(mensajes.size(), 1);
        QVERIFY2(mensajes.first().text.contains(motivo), qPrintable(mensajes.first().text));
        QVERIFY(mensajes.first().text.contains("15/12/2026"));
    }
    QCOMPARE(p->d.focusWidget(), p->campo);   // the window's focus comes back to the field
    // Leaving the field afterwards adds nothing: what was typed is gone.
    QTest::keyClick(p->campo, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(p->campo->date(), esperada.isValid() ? esperada : kInicial);
    QCOMPARE(mensajes.size(), motivo.isEmpty() ? 0 : 1);
}

// However it got its date (set by the screen, typed, chosen in the
// calendar), the calendar opens on it: the day selected and marked, its
// month shown.
void tst_campofecha::calendarioAbreEnLaFecha() {
    const QList<QPair<QString, QDate>> pasos = {
        {"", QDate(2010, 5, 10)},          {"", QDate(2010, 5, 10)},        {"09052010", QDate(2010, 5, 9)},
        {"", QDate(2010, 5, 2)},           {"10/05/2010", QDate(2010, 5, 10)}, {"", QDate(2008, 2, 7)},
        {"", QDate(2010, 5, 16)},          {"1/1/2000", QDate(2000, 1, 1)}, {"", QDate(2030, 12, 31)},
        {"31/12/2029", QDate(2029, 12, 31)}, {"", QDate(2010, 5, 10)},      {"", QDate(2026, 12, 15)},
        {"12/05/2010", QDate(2010, 5, 12)}};
    for (const auto& [tecleo, fecha] : pasos) {
        const QString paso = tecleo + " " + fecha.toString("dd/MM/yyyy");
        if (tecleo.isEmpty()) {
            p->campo->setDate(fecha);
        } else {
            entra("tab");
            QTest::keyClicks(p->campo, tecleo);
        }
        QTableView* vista = abreCalendario(p->campo);
        QVERIFY2(vista, qPrintable(paso));
        QCalendarWidget* calendario = p->campo->calendarWidget();
        QCOMPARE(p->campo->date(), fecha);
        QCOMPARE(calendario->selectedDate(), fecha);
        QCOMPARE(calendario->yearShown(), fecha.year());
        QCOMPARE(calendario->monthShown(), fecha.month());
        const QModelIndexList marcados = vista->selectionModel()->selectedIndexes();
        QVERIFY2(marcados.size() == 1 && marcados.first().data().toInt() == fecha.day(), qPrintable(paso));
        QCOMPARE(vista->currentIndex().data().toInt(), fecha.day());
        QTest::keyClick(vista, Qt::Key_Escape);
        QTRY_VERIFY(!calendario->isVisible());
        QCOMPARE(p->campo->date(), fecha);
        p->antes->setFocus();
    }
    QVERIFY(mensajes.isEmpty());
}

// A press on the field's frame, around its text and off its arrow, neither
// steps the date (the spin box would take the frame for its step buttons)
// nor opens the calendar.
void tst_campofecha::marcoNoCambiaLaFecha() {
    QStyleOptionComboBox opcion;
    opcion.initFrom(p->campo);
    opcion.editable = true;
    opcion.subControls = QStyle::SC_All;
    const QRect flecha =
        p->campo->style()->subControlRect(QStyle::CC_ComboBox, &opcion, QStyle::SC_ComboBoxArrow, p->campo);
    const QRect caja = p->campo->caja()->geometry();
    int probados = 0;
    for (int x = 0; x < p->campo->width(); ++x)
        for (int y = 0; y < p->campo->height(); ++y) {
            const QPoint punto(x, y);
            if (caja.contains(punto) || flecha.contains(punto)) continue;
            QTest::mouseClick(p->campo, Qt::LeftButton, {}, punto);
            QVERIFY2(p->campo->date() == kInicial,
                     qPrintable(QString("%1,%2: %3").arg(x).arg(y).arg(p->campo->date().toString())));
            QVERIFY(!p->campo->calendarWidget()->isVisible());
            ++probados;
        }
    QVERIFY(probados > 0);
    QVERIFY(mensajes.isEmpty());
}

void tst_campofecha::rangoDeCampana_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QDate>("esperada");
    QTest::newRow("primer día") << "01/01/2000" << QDate(2000, 1, 1);
    QTest::newRow("último día") << "31/12/2099" << QDate(2099, 12, 31);
    QTest::newRow("día anterior") << "31/12/1999" << QDate();
    QTest::newRow("día siguiente") << "01/01/2100" << QDate();
    QTest::newRow("el primer día de QDateEdit") << "14/09/1752" << QDate();
    QTest::newRow("el último de QDate") << "31/12/9999" << QDate();
}

// A field that no screen narrows holds the dates a campaign uses, from
// 01/01/2000 to 31/12/2099; one outside is refused with the field's
// message, which says the range.
void tst_campofecha::rangoDeCampana() {
    QFETCH(QString, texto);
    QFETCH(QDate, esperada);
    ui::CampoFecha campo(nullptr, "Fecha hasta");
    QCOMPARE(campo.minimumDate(), QDate(2000, 1, 1));
    QCOMPARE(campo.maximumDate(), QDate(2099, 12, 31));
    QCOMPARE(campo.calendarWidget()->minimumDate(), QDate(2000, 1, 1));
    QCOMPARE(campo.calendarWidget()->maximumDate(), QDate(2099, 12, 31));
    QDate fecha;
    const QString motivo = campo.rechazo(texto, &fecha);
    if (esperada.isValid()) {
        QVERIFY2(motivo.isEmpty(), qPrintable(motivo));
        QCOMPARE(fecha, esperada);
    } else {
        QCOMPARE(motivo, QString::fromUtf8("La fecha %1, escrita en \"Fecha hasta\", está fuera de las fechas que "
                                           "admite (del 01/01/2000 al 31/12/2099). Se mantiene la fecha 01/01/2000.")
                             .arg(texto));
    }
}

QTEST_MAIN(tst_campofecha)
#include "tst_campofecha.moc"
