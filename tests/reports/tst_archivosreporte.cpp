// Every report file the program delivers loads and runs over the delivered
// database with a row of each layout of Registro: a field or column that its
// statement cannot give shows up here as an error, not on a user's screen.
// Each file is also printed to PDF over catalogs renamed to the longest names
// they hold in practice and a few hundred rows, and the pages are read back
// as text: the chosen establishment and the program's description print whole
// on the first page, no text is cut, and the texts of neighbouring columns
// stand apart.
#include "core/descripcion.h"
#include "core/globales.h"
#include "platform/appfolder.h"
#include "platform/report.h"
#include "support/entorno.h"

#include <QDir>
#include <QFontMetricsF>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The longest names of each catalog level, as the catalogs that campaigns
// deliver hold them (the Red and Micro Red names alone nearly fill a line).
const QString kDisa = "DIRECCION REGIONAL DE SALUD VALLEVERDE DEL ALTO HUALLAGA";
const QString kRed = "RED DE SALUD VALLEVERDE ALTO HUALLAGA Y SAN MARTIN DE LAS LOMAS";
const QString kMicroRed = "MICRORED VALLEVERDE CENTRO SAN JUAN BAUTISTA DE LOS ANDES";
const QString kEstablecimiento = "CENTRO MATERNO INFANTIL SAN JUAN BAUTISTA DE LOS ANDES ALTOS";
const QString kUbigeo = "SIERRAZUL - DON ALVARO DE LAS CUMBRES - SAN FRANCISCO DE ASIS DE LAS NIEVES";
const QString kInstitucion = "POLICLINICO POLICIAL SIERRAZUL SAN FRANCISCO DE LAS CUMBRES";
const QString kVacunador = "HUAMANCHUMO DE LA CRUZ VILLANUEVA MARIA DEL ROSARIO";
const QString kDireccion = "AV. LOS PROCERES DE LA INDEPENDENCIA 1234 MZ. B LT. 15";

void siembraLarga() {
    gConexion.exec("UPDATE T_DISAS SET CNom_DISA = ? WHERE CCod_DISA = 11", {kDisa});
    gConexion.exec("UPDATE T_Red SET CDes_RED = ? WHERE CCod_DISA = 11 AND CCod_RED = '01'", {kRed});
    gConexion.exec("UPDATE T_MicroRed SET CDes_MRed = ? WHERE CCod_DISA = 11 AND CCod_RED = '01' AND CCod_MREC = '01'",
                   {kMicroRed});
    gConexion.exec("UPDATE T_Establec SET CNom_EST = ? WHERE CCod_Est = 1102", {kEstablecimiento});
    gConexion.exec("UPDATE T_Ubigeo SET CNomUbi = ?, CNomUbi1 = ? WHERE CCodUbi = '010101'", {kUbigeo, kUbigeo});
    gConexion.exec("UPDATE Institucion SET CDesIns = ? WHERE CUnionIns = 'PNP0001'", {kInstitucion});
    gConexion.exec("INSERT INTO T_Vacunador (DNI, CNombre) VALUES ('40000001', ?)", {kVacunador});
    // Several pages of the chosen establishment: children and adults of the
    // current layout, ten to a formulario, and card-layout rows with names.
    Transaction t(gConexion);
    for (int i = 0; i < 240; ++i) {
        const bool nino = i % 3 != 0;
        gConexion.exec(
            "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, NroDosis, Edad, "
            "TipoEdad, Sexo, CCod_Ubi, CCod_INS, CCod_GRi, CCod_CoMor, CVacuDNI, CCod_DisaPunto) VALUES "
            "(?, ?, '2010-05-10', ?, ?, ?, 1, ?, 'A', ?, '010101', '01', 3, 3, '40000001', 11)",
            {i < 200 ? 1102 : 1104, QString("%1").arg(100 + i / 10, 6, 10, QChar('0')), i % 10 + 1,
             QString("4%1").arg(i, 7, 10, QChar('0')), nino ? "01" : "00", nino ? 5 : 34, i % 2 ? "F" : "M"});
    }
    for (int i = 0; i < 60; ++i)
        gConexion.exec(
            "INSERT INTO Registro (CCod_Est, NroFormula, Fecha, NJornada, CFormato, VacuDNI, NroCarnet, Nombre, "
            "Apellidos, CDireccion, Edad, TipoEdad, Sexo, NroDosis, CCod_Ubi, CCod_INS, NCod_Reg, CCod_DisaPunto, "
            "NGrp1h, NGrp1m) VALUES (?, ?, '2010-05-11', 1, ?, '40000001', ?, 'MARIA DEL ROSARIO ESPERANZA', "
            "'HUAMANCHUMO DE LA CRUZ VILLANUEVA', ?, 45, 'A', 'F', 'P', '010101', ?, ?, 11, 12, 15)",
            {i < 40 ? QVariant(1102) : QVariant("PNP0001"), QString("%1").arg(900 + i / 10, 6, 10, QChar('0')),
             i % 2 + 1, QString("DVV%1").arg(i, 7, 10, QChar('0')), kDireccion, i < 40 ? "01" : "03", i % 10 + 1});
    t.commit();
}

// What a screen would pass for a parameter, by its name: the chosen levels'
// names, dates, marks.
QString valorDe(const QString& nombre) {
    const QString n = nombre.toLower();
    if (n == "descrireporte") return DescripcionPrograma();
    if (n.contains("disa")) return kDisa;
    if (n.contains("estab") || n == "estb") return kEstablecimiento;
    if (n.contains("micro") || n == "mred") return kMicroRed;
    if (n.contains("red")) return kRed;
    if (n.contains("fecha") || n == "desde" || n == "hasta") return "10/05/2010";
    if (n.contains("jornada")) return "X";
    if (n.contains("departamento") || n == "dpto") return "SIERRAZUL";
    if (n.contains("provincia") || n == "prov") return "DON ALVARO DE LAS CUMBRES";
    if (n.contains("distrito") || n == "dist") return "SAN FRANCISCO DE ASIS DE LAS NIEVES";
    return "TODOS";
}

// A word printed on a page, where pdftotext finds it, in points from the
// page's top-left corner.
struct Palabra {
    double x0, y0, x1, y1;
    QString texto;
};

// The words of each page of a PDF.
QList<QList<Palabra>> palabrasDe(const QString& pdf) {
    QProcess pt;
    pt.start("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"});
    if (!pt.waitForFinished(60000)) return {};
    static const QRegularExpression palabra(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<QList<Palabra>> paginas;
    for (const QString& pagina : QString::fromUtf8(pt.readAllStandardOutput()).split(QStringLiteral("<page "))
                                     .mid(1)) {
        QList<Palabra> p;
        for (auto it = palabra.globalMatch(pagina); it.hasNext();) {
            const auto m = it.next();
            p << Palabra{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble(), m.captured(5)};
        }
        paginas << p;
    }
    return paginas;
}

// The text of each page of a PDF, as pdftotext lays it out.
QStringList paginasDe(const QString& pdf) {
    QProcess pt;
    pt.start("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    if (!pt.waitForFinished(60000)) return {};
    QString texto = QString::fromUtf8(pt.readAllStandardOutput());
    // the PDF draws "fl" and "fi" as one glyph each
    texto.replace(QChar(0xFB02), QLatin1String("fl")).replace(QChar(0xFB01), QLatin1String("fi"));
    QStringList paginas = texto.split(QChar('\f'));
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty()) paginas.removeLast();
    return paginas;
}

}  // namespace

class tst_archivosreporte : public QObject {
    Q_OBJECT
private slots:
    void cadaArchivoCorre_data();
    void cadaArchivoCorre();
    void paginasImpresas_data();
    void paginasImpresas();
};

void tst_archivosreporte::cadaArchivoCorre_data() {
    QTest::addColumn<QString>("archivo");
    const QStringList archivos = QDir(KELTO_ASSETS_DIR).entryList({"*.rpt"}, QDir::Files, QDir::Name);
    QVERIFY(archivos.size() >= 20);
    for (const QString& a : archivos) QTest::newRow(qPrintable(a)) << a;
}

void tst_archivosreporte::cadaArchivoCorre() {
    QFETCH(QString, archivo);
    Entorno e;
    // One row of the current layout and one of the earlier card layout.
    gConexion.exec(
        "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, NroDosis, Edad, TipoEdad, "
        "Sexo, CCod_Ubi, CCod_INS, CCod_GRi, CCod_CoMor) VALUES "
        "(1102, '000010', '2010-05-10', 1, '01234567', '00', 1, 30, 'A', 'F', '010101', '01', 6, 1)");
    gConexion.exec(
        "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, NroDosis, Edad, TipoEdad, "
        "Sexo, CCod_Ubi, CCod_INS, CCod_GRi, CCod_CoMor, NroCarnet, Nombre, Apellidos, Fecha, NJornada, CFormato, "
        "NGrp1h, NGrp1m) VALUES "
        "(1104, '000011', '2010-05-11', 1, '', '00', 'P', 8, 'M', 'M', '010102', '01', 6, 1, 'DSZ0000001', 'ANA', "
        "'RIOS', '2010-05-11', 1, 1, 2, 3)");
    try {
        report::Run run(gConexion, report::Definition::load(appfolder::file(archivo)), QString(), {});
        QVERIFY(run.pageCount() >= 1);
        for (int p = 0; p < run.pageCount(); ++p) run.page(p);
    } catch (const report::ReportError& err) {
        QFAIL(qPrintable(archivo + ": " + err.message()));
    }
}

void tst_archivosreporte::paginasImpresas_data() { cadaArchivoCorre_data(); }

void tst_archivosreporte::paginasImpresas() {
    QFETCH(QString, archivo);
    QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(),
             "pdftotext (poppler-utils) is missing: scripts/dependencias.sh installs it");
    Entorno e;
    siembraLarga();
    const report::Definition def = report::Definition::load(appfolder::file(archivo));
    report::Parameters par;
    for (int i = 0; i < def.parameters.size(); ++i)
        par.set(i, def.parameters[i] + " ; " + valorDe(def.parameters[i]) + "; TRUE");
    const QString pdf = QDir(e.temporal()).filePath(archivo + ".pdf");
    report::renderPdf(gConexion, appfolder::file(archivo), QString(), par, pdf);
    if (const QString carpeta = qEnvironmentVariable("KELTO_CAPTURAS"); !carpeta.isEmpty())
        QFile::copy(pdf, QDir(carpeta).filePath(archivo + ".pdf"));
    const QStringList paginas = paginasDe(pdf);
    QVERIFY(!paginas.isEmpty());

    // Every heading line and group heading fits the page's width: a line
    // that does not is cut at the margin on paper, whatever the PDF's text
    // layer still holds.
    report::Run run(gConexion, def, QString(), par);
    QFont fuente(QStringLiteral("DejaVu Sans"));
    fuente.setPixelSize(9);
    const QFontMetricsF fm(fuente);
    fuente.setBold(true);
    const QFontMetricsF fmNegrita(fuente);
    const double ancho = run.pageSizePoints().width() - 2 * def.margin;
    // The columns stand within the margins: a column past them is cut on paper.
    double columnas = 0;
    for (const report::Column& c : def.columns) columnas += c.width;
    QVERIFY2(columnas <= ancho, qPrintable(QStringLiteral("%1 puntos de columnas en %2").arg(columnas).arg(ancho)));
    for (int p = 0; p < run.pageCount(); ++p)
        for (const report::Band& b : run.page(p).bands) {
            if (b.kind != report::Band::HeaderLine && b.kind != report::Band::GroupHeader) continue;
            const QFontMetricsF& m = b.kind == report::Band::GroupHeader ? fmNegrita : fm;
            for (const QString& linea : b.text.split('\n'))
                QVERIFY2(m.horizontalAdvance(linea) <= ancho, qPrintable(linea));
        }

    // A page that goes on inside a group names it first: no detail line
    // stands at the top of a page without its group's heading.
    if (!def.groups.isEmpty())
        for (int p = 1; p < run.pageCount(); ++p)
            for (const report::Band& b : run.page(p).bands) {
                if (b.kind == report::Band::Title || b.kind == report::Band::HeaderLine ||
                    b.kind == report::Band::ColumnTitles)
                    continue;
                QVERIFY2(b.kind != report::Band::Detail,
                         qPrintable(QStringLiteral("página %1 empieza sin su grupo").arg(p + 1)));
                break;
            }

    // Columns do not run together: on every line of column titles and of
    // detail, the texts of two neighbouring columns stand at least a digit's
    // width apart (a number aligned to the right against a text aligned to
    // the left read as one, "3 12626301"), and no printed word runs from one
    // column into the next.
    {
        QFont detalle(QStringLiteral("DejaVu Sans"));
        detalle.setPixelSize(8);
        const double digito = QFontMetricsF(detalle).horizontalAdvance(QLatin1Char('0'));
        QList<double> bordes{def.margin};
        for (const report::Column& c : def.columns) bordes << bordes.last() + c.width;
        auto columna = [&](double x) {
            int k = 0;
            while (k + 1 < bordes.size() - 1 && x >= bordes[k + 1]) ++k;
            return k;
        };
        const QList<QList<Palabra>> impresas = palabrasDe(pdf);
        QCOMPARE(impresas.size(), run.pageCount());
        QStringList juntas;
        for (int p = 0; p < run.pageCount(); ++p) {
            for (const report::Band& b : run.page(p).bands) {
                if (b.kind != report::Band::Detail && b.kind != report::Band::ColumnTitles) continue;
                // the band's words, line by line
                QMap<int, QList<Palabra>> lineas;
                for (const Palabra& w : impresas[p]) {
                    const double medio = (w.y0 + w.y1) / 2;
                    if (medio > b.y && medio < b.y + b.height) lineas[qRound(w.y0 * 4)] << w;
                }
                for (QList<Palabra>& l : lineas) {
                    std::sort(l.begin(), l.end(), [](const Palabra& a, const Palabra& c) { return a.x0 < c.x0; });
                    for (int i = 0; i < l.size(); ++i) {
                        if (columna(l[i].x0 + 0.5) != columna(l[i].x1 - 0.5))
                            juntas << QStringLiteral("página %1: '%2' cruza columnas").arg(p + 1).arg(l[i].texto);
                        if (i == 0 || columna(l[i - 1].x1 - 0.5) == columna(l[i].x0 + 0.5)) continue;
                        if (l[i].x0 - l[i - 1].x1 < digito - 0.05)
                            juntas << QStringLiteral("página %1: '%2' y '%3' a %4 puntos")
                                          .arg(p + 1)
                                          .arg(l[i - 1].texto, l[i].texto)
                                          .arg(l[i].x0 - l[i - 1].x1, 0, 'f', 2);
                    }
                }
            }
        }
        QVERIFY2(juntas.isEmpty(), qPrintable(archivo + ":\n" + juntas.mid(0, 8).join('\n')));
    }

    // The chosen establishment and the program's description, whole, on page 1.
    const QString encabezado = def.header.join('\n');
    const bool conEstablecimiento = encabezado.contains("{descestabled}") || encabezado.contains("{descriestable}") ||
                                    encabezado.contains("{ESTB}");
    if (conEstablecimiento) QVERIFY2(paginas[0].contains(kEstablecimiento), qPrintable(paginas[0]));
    if (def.parameters.contains("descrireporte"))
        QVERIFY2(paginas[0].contains(DescripcionPrograma()), qPrintable(paginas[0]));

    // No name, district or formulario number is cut.
    QStringList cortadas;
    for (const QString& p : paginas)
        for (const QString& linea : p.split('\n'))
            if (linea.contains(QChar(0x2026))) cortadas << linea.trimmed();
    QVERIFY2(cortadas.isEmpty(), qPrintable(archivo + ":\n" + cortadas.mid(0, 5).join('\n')));
}

QTEST_MAIN(tst_archivosreporte)
#include "tst_archivosreporte.moc"
