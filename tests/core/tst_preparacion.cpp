// The one-time preparation of a database of an earlier version (the indexes
// of the schema it lacks, built at the opening): a window with a bar that
// moves as they are built, painted while the engine works, the program's
// timers ticking meanwhile; nothing shown when no index is missing.
#include "core/apertura.h"
#include "core/globales.h"
#include "core/modulo.h"
#include "support/entorno.h"

#include <QApplication>
#include <QProgressBar>
#include <QScreen>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace {

// Registro's rows of a large campaign, enough for its indexes to take a
// while to build.
void siembra(int filas) {
    Transaction t(gConexion);
    Statement ins(gConexion,
                  "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, NroDosis, "
                  "Edad, TipoEdad, Sexo, CCod_Ubi, CCod_INS, CUsuCreaDNI, FecReg) VALUES (1102, ?, ?, ?, ?, '00', 1, "
                  "?, 'A', ?, '010101', '01', '44444444', '2010-05-10')");
    for (int i = 0; i < filas; ++i)
        ins.run({QString("%1").arg(i / 20, 6, 10, QChar('0')), QString("2010-05-%1").arg(1 + i % 28, 2, 10, QChar('0')),
                 i % 20 + 1, QString::number(10000000 + (i * 7919) % 89999999), i % 90, i % 2 ? "F" : "M"});
    t.commit();
}

QStringList indicesDeRegistro() {
    QStringList nombres;
    for (const Row& r : gConexion.query("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Registro' "
                                        "AND sql IS NOT NULL ORDER BY name"))
        nombres << r.text("name");
    return nombres;
}

QProgressBar* barra() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "AvisoPreparacion" && w->isVisible())
            return w->findChild<QProgressBar*>("barraPreparacion");
    return nullptr;
}

}  // namespace

class tst_preparacion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void indicesQueFaltanConBarraQueAvanza_data();
    void indicesQueFaltanConBarraQueAvanza();
};

void tst_preparacion::indicesQueFaltanConBarraQueAvanza_data() {
    QTest::addColumn<bool>("faltan");
    QTest::newRow("base de una versión anterior") << true;
    QTest::newRow("base al día") << false;
}

void tst_preparacion::indicesQueFaltanConBarraQueAvanza() {
    QFETCH(bool, faltan);
    Entorno e;
    const QStringList completos = indicesDeRegistro();
    QVERIFY(completos.size() >= 8);
    if (faltan) {
        siembra(150000);
        for (const QString& i : completos) gConexion.exec("DROP INDEX " + i);
    }
    gConexion.close();

    // What the user sees while the database opens: the bar, sampled by a
    // timer of the program's own, which must keep ticking.
    QList<int> valores;
    int tics = 0;
    QTimer reloj;
    reloj.setInterval(10);
    const QString capturas = qEnvironmentVariable("KELTO_CAPTURAS");
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        ++tics;
        QProgressBar* b = barra();
        if (!b) return;
        if (valores.isEmpty() || valores.last() != b->value()) valores << b->value();
        // the whole screen, as the user sees it, half way
        for (const int punto : {40, 80}) {
            const QString archivo = capturas + QStringLiteral("/preparacion-%1.png").arg(punto);
            if (!capturas.isEmpty() && b->value() >= punto && !QFile::exists(archivo))
                QGuiApplication::primaryScreen()->grabWindow(0).save(archivo);
        }
    });
    reloj.start();
    AbreConexion();
    reloj.stop();

    QVERIFY(gConexion.isOpen());
    QCOMPARE(indicesDeRegistro(), completos);
    QVERIFY(!barra());
    if (!faltan) {
        QVERIFY(valores.isEmpty());
        return;
    }
    QVERIFY2(tics >= 5, qPrintable(QString::number(tics)));
    // the bar moves forward, index after index, from the start to near the end
    QVERIFY2(valores.size() >= 4, qPrintable(QString::number(valores.size())));
    QVERIFY(std::is_sorted(valores.begin(), valores.end()));
    QVERIFY2(valores.first() <= 10 && valores.last() >= 75,
             qPrintable(QStringList(QList<QString>{QString::number(valores.first()), QString::number(valores.last())})
                            .join(" - ")));
    QVERIFY(e.mensajes.isEmpty());
}

QTEST_MAIN(tst_preparacion)
#include "tst_preparacion.moc"
