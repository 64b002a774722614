// The archive picker: it starts where the user last took an archive from
// (else the home folder), lists removable media first among the drives, and
// shows a long folder path by its start and end with the whole path as tip.
#include "exchange/selectorarchivo.h"
#include "support/entorno.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QtTest>

namespace {

// Finds the single item whose text is exactly nombre in File1 and clicks the centre of its
// rectangle on the viewport, so the click goes through the list's own mouse handling. If the name
// is missing or repeated, the QCOMPARE records a failure and leaves this helper before any click.
void pulsa(SelectorArchivo& s, const QString& nombre) {
    const auto items = s.File1->findItems(nombre, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QTest::mouseClick(s.File1->viewport(), Qt::LeftButton, {}, s.File1->visualItemRect(items[0]).center());
}

// Passed through QDir::cleanPath so that a trailing or doubled separator in the home path does not
// make the comparison with carpeta() fail.
QString casa() { return QDir::cleanPath(QDir::homePath()); }

}  // namespace

class tst_selectorarchivo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ordenDeUnidades_data();
    void ordenDeUnidades();
    void empiezaDondeSeTomoElUltimoArchivo();
    void rutaLargaPorSusExtremos();
};

// Each row pairs the drive roots with the order expected when the user name is the one passed at
// the call. The rows expect that user's folders under /media or /run/media to come first, and the
// rest after them. A folder under another user's media stays with the rest.
void tst_selectorarchivo::ordenDeUnidades_data() {
    QTest::addColumn<QStringList>("raices");
    QTest::addColumn<QStringList>("esperado");
    QTest::newRow("memoria USB primero")
        << QStringList{"/", "/home/ana", "/media/ana/USB16", "/mnt/datos"}
        << QStringList{"/media/ana/USB16", "/", "/home/ana", "/mnt/datos"};
    QTest::newRow("dos medios y /run/media")
        << QStringList{"/home/ana", "/run/media/ana/KINGSTON", "/", "/media/ana/CAMPAÑA"}
        << QStringList{"/media/ana/CAMPAÑA", "/run/media/ana/KINGSTON", "/", "/home/ana"};
    QTest::newRow("los medios de otro usuario no van primero")
        << QStringList{"/", "/media/luis/USB", "/home/ana"}
        << QStringList{"/", "/home/ana", "/media/luis/USB"};
    QTest::newRow("sin medios") << QStringList{"/home/ana", "/"} << QStringList{"/", "/home/ana"};
}

void tst_selectorarchivo::ordenDeUnidades() {
    QFETCH(QStringList, raices);
    QFETCH(QStringList, esperado);
    // The second argument is the user whose media are moved to the front.
    QCOMPARE(SelectorArchivo::OrdenaUnidades(raices, "ana"), esperado);
}

// Three selectors run one after another against the same Entorno. The first starts in the home
// folder and remembers only the folder of a clicked archive. The second starts in that folder. The
// third runs after the folder is deleted and falls back to home.
void tst_selectorarchivo::empiezaDondeSeTomoElUltimoArchivo() {
    Entorno e;
    {
        SelectorArchivo s;
        // Gives both lists a size on screen, so the items that pulsa clicks have a rectangle to
        // hit.
        s.colocaListas(QRect(0, 0, 200, 200), QRect(210, 0, 200, 200));
        s.show();
        s.iniciaCarpeta();
        QCOMPARE(s.carpeta(), casa());     // nothing taken yet
        const QString usb = QDir(e.temporal()).filePath("usb/paquetes");
        QVERIFY(QDir().mkpath(usb));
        // Each QFile is a temporary, so it creates an empty file and closes it at the end of the
        // statement. The test only needs the names to exist.
        for (const char* n : {"notas.txt", "4110210052010.zip"}) QFile(QDir(usb).filePath(n)).open(QIODevice::WriteOnly);
        QVERIFY(s.setCarpeta(usb));
        pulsa(s, "notas.txt");                         // not an archive: not remembered
        QCOMPARE(SelectorArchivo::CarpetaRecordada(), QString());
        pulsa(s, "4110210052010.zip");
        QCOMPARE(SelectorArchivo::CarpetaRecordada(), usb);
    }
    {
        // This selector gets no geometry or show(). Starting in the remembered folder must not
        // depend on being visible, and its list must already hold the archive.
        SelectorArchivo s;
        s.iniciaCarpeta();
        QCOMPARE(s.carpeta(), QDir(e.temporal()).filePath("usb/paquetes"));
        QVERIFY(s.File1->findItems("4110210052010.zip", Qt::MatchExactly).size() == 1);
    }
    // the stick is gone: the home folder, without a message
    QVERIFY(QDir(QDir(e.temporal()).filePath("usb")).removeRecursively());
    // By now the remembered folder no longer exists on disk.
    SelectorArchivo s;
    s.iniciaCarpeta();
    QCOMPARE(s.carpeta(), casa());
    // Falling back to the home folder must happen silently, with no message recorded by Entorno.
    QVERIFY(e.mensajes.isEmpty());
}

// The deep folder name is too wide for the label. The label must hold an elided text with U+2026
// that keeps the leading "/" and the final "DISA 11", fits the label width in pixels and carries
// the full path as its tooltip.
void tst_selectorarchivo::rutaLargaPorSusExtremos() {
    Entorno e;
    SelectorArchivo s;
    s.colocaListas(QRect(0, 0, 200, 200), QRect(210, 0, 200, 200));
    const QString larga =
        QDir(e.temporal()).filePath("Campaña de invierno/Envios de las microredes/semana del diecisiete/DISA 11");
    QVERIFY(QDir().mkpath(larga));
    QVERIFY(s.setCarpeta(larga));
    const QString texto = s.lblCarpeta->text();
    QVERIFY2(texto.contains(QChar(0x2026)), qPrintable(texto));
    QVERIFY2(texto.startsWith("/"), qPrintable(texto));
    QVERIFY2(texto.endsWith("DISA 11"), qPrintable(texto));
    QVERIFY(s.lblCarpeta->fontMetrics().horizontalAdvance(texto) <= s.lblCarpeta->width());
    QCOMPARE(s.lblCarpeta->toolTip(), larga);
}

QTEST_MAIN(tst_selectorarchivo)
#include "tst_selectorarchivo.moc"
