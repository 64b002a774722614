// The preview window: the first page shown before the report is laid out
// whole, page navigation, zoom, and the PDF export through the save dialog.
#include "core/globales.h"
#include "platform/reportpreview.h"
#include "support/entorno.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
QString archivo(const QString& carpeta) {
    const QString ruta = QDir(carpeta).filePath("lista.rpt");
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write(R"({"title": "LISTA", "query": {"select": "CNroDNI AS dni", "from": "Registro", "orderBy": "rowid"},
      "fields": [{"name": "Registro.CNroDNI", "sql": "CNroDNI", "type": "text"}],
      "columns": [{"column": "dni", "title": "DNI", "width": 100, "total": "count"}], "totalLabel": "TOTAL"})");
    return ruta;
}
}  // namespace

class tst_vistaprevia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void navegaYExporta();
};

void tst_vistaprevia::navegaYExporta() {
    Entorno e;
    {
        Transaction t(gConexion);
        Statement ins(gConexion, "INSERT INTO Registro (CNroDNI) VALUES (?)");
        for (int i = 0; i < 500; ++i) ins.run({QString::number(10000000 + i)});
        t.commit();
    }
    auto run = std::make_unique<report::Run>(gConexion, report::Definition::load(archivo(e.temporal())), QString(),
                                             report::Parameters());
    report::showPreview(std::move(run));
    QCOMPARE(e.modales, QStringList{"VistaPreviaReporte"});
    report::Preview* v = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<report::Preview*>(w)) v = p;
    QVERIFY(v);
    auto* pagina = v->findChild<QLabel*>("lblPagina");
    QCOMPARE(pagina->text(), QString::fromUtf8("Página 1"));
    QVERIFY(!v->run().complete());
    QVERIFY(!v->findChild<QPushButton*>("cmdAnterior")->isEnabled());

    v->findChild<QPushButton*>("cmdSiguiente")->click();
    QCOMPARE(v->currentPage(), 1);
    v->findChild<QPushButton*>("cmdUltima")->click();
    const int n = v->run().pagesLaidOut();
    QVERIFY(n > 5);
    QCOMPARE(v->currentPage(), n - 1);
    QCOMPARE(pagina->text(), QString::fromUtf8("Página %1 de %1").arg(n));
    QVERIFY(!v->findChild<QPushButton*>("cmdSiguiente")->isEnabled());
    v->findChild<QPushButton*>("cmdPrimera")->click();
    QCOMPARE(v->currentPage(), 0);

    QWidget* hoja = v->findChild<QWidget*>("paginaReporte");
    const int ancho = hoja->width();
    v->findChild<QComboBox*>("cboZoom")->setCurrentIndex(0);     // 50%
    QCOMPARE(v->zoom(), 0.5);
    QVERIFY(qAbs(hoja->width() * 2 - ancho) <= 2);

    v->findChild<QPushButton*>("cmdExportarPdf")->click();      // cancelled: nothing written
    QCOMPARE(e.dialogos.size(), 1);
    const QString pdf = QDir(e.temporal()).filePath("lista");
    e.rutas << pdf;
    v->findChild<QPushButton*>("cmdExportarPdf")->click();
    QVERIFY(QFile::exists(pdf + ".pdf"));
    QVERIFY(QFile(pdf + ".pdf").size() > 1000);
    QVERIFY(e.mensajes.isEmpty());

    QCOMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 1);
    v->findChild<QPushButton*>("cmdCerrar")->click();
    QTRY_COMPARE(gConexion.scalar("PRAGMA query_only").toInt(), 0);
}

QTEST_MAIN(tst_vistaprevia)
#include "tst_vistaprevia.moc"
