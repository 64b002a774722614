#include "platform/reportpreview.h"

#include "platform/reloj.h"
#include "platform/safefile.h"
#include "platform/saveas.h"
#include "platform/seams.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace report {

namespace {
// The reading behind the page shown goes on in slices this long, so that
// the window answers between them.
constexpr int kSliceMs = 40;
// The window's size where the screen has room for it.
constexpr int kWidth = 900;
constexpr int kHeight = 720;
// The dark border left beside a page fitted to the window's width.
constexpr int kFitMargin = 8;
}  // namespace

// One page, drawn at the zoom asked for whenever it is painted.
class PageView : public QWidget {
public:
    explicit PageView(Preview* preview) : QWidget(preview), m_preview(preview) {
        setObjectName("paginaReporte");
    }
    double zoom = 1.0;
    double scale() const { return zoom * logicalDpiX() / 72.0; }
    void fit() {
        const QSizeF pts = m_preview->run().pageSizePoints();
        setFixedSize(qRound(pts.width() * scale()), qRound(pts.height() * scale()));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale(), scale());
        try {
            m_preview->run().draw(p, m_preview->currentPage());
        } catch (const ReportError& e) {
            // told once the painting is over: no box is shown from inside it
            m_preview->failedPage(e);
        }
    }

private:
    Preview* m_preview;
};

namespace {
QPushButton* boton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
}  // namespace

Preview::Preview(std::unique_ptr<Run> run, QWidget* parent) : QDialog(parent), m_run(std::move(run)) {
    setObjectName("VistaPreviaReporte");
    setWindowTitle(m_run->definition().title.isEmpty() ? QStringLiteral("Vista Previa") : m_run->definition().title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);

    m_first = boton(this, "cmdPrimera", QStringLiteral("|<"));
    m_prev = boton(this, "cmdAnterior", QStringLiteral("<"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName("lblPagina");
    m_pageLabel->setMinimumWidth(120);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_next = boton(this, "cmdSiguiente", QStringLiteral(">"));
    m_last = boton(this, "cmdUltima", QStringLiteral(">|"));
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName("cboZoom");
    for (int z : {50, 75, 100, 125, 150, 200}) m_zoom->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    m_zoom->addItem(QString::fromUtf8("Ancho de página"), 0.0);      // fitWidth()
    m_print = boton(this, "cmdImprimir", QStringLiteral("&Imprimir"));
    m_pdf = boton(this, "cmdExportarPdf", QStringLiteral("Exportar PDF"));
    m_close = boton(this, "cmdCerrar", QStringLiteral("&Cerrar"));

    auto* barra = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_first, m_prev, m_pageLabel, m_next, m_last, m_zoom})
        barra->addWidget(w);
    barra->addStretch();
    barra->addWidget(m_print);
    barra->addWidget(m_pdf);
    barra->addWidget(m_close);

    m_view = new PageView(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName("areaPaginas");
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(barra);
    layout->addWidget(m_scroll, 1);
    // No larger than the screen's free area, its frame included (the
    // buttons' row keeps its own least width).
    const QSize libre = screen()->availableGeometry().size() - QSize(16, 48);
    resize(QSize(kWidth, kHeight).boundedTo(libre));

    connect(m_first, &QPushButton::clicked, this, [this] { goTo(0); });
    connect(m_prev, &QPushButton::clicked, this, [this] { goTo(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { goTo(m_page + 1); });
    connect(m_last, &QPushButton::clicked, this, &Preview::goToLast);
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this](int i) {
        const double z = m_zoom->itemData(i).toDouble();
        if (z > 0) setZoom(z);
        else fitWidth();
    });
    connect(m_print, &QPushButton::clicked, this, &Preview::print);
    connect(m_pdf, &QPushButton::clicked, this, &Preview::exportPdf);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    m_reading = new QTimer(this);
    m_reading->setInterval(0);
    connect(m_reading, &QTimer::timeout, this, &Preview::readBehind);

    // The page's whole width shows, landscape pages on a small screen too.
    m_zoom->setCurrentIndex(m_zoom->count() - 1);     // fitWidth()
    goTo(0);
    if (!m_run->complete() && !m_run->failed()) m_reading->start();
}

Preview::~Preview() = default;

void Preview::goTo(int index) {
    index = qMax(0, index);
    try {
        while (index > 0 && !m_run->hasPage(index)) --index;
        m_run->hasPage(index);
    } catch (const ReportError& e) {
        if (failedRows(e)) return;
        seams::sistema(this, e.description(), QMessageBox::Critical);
    }
    m_page = index;
    refresh();
}

void Preview::goToLast() {
    int last = m_page;
    try {
        ui::Reloj reloj;
        last = m_run->pageCount() - 1;
    } catch (const ReportError& e) {
        if (failedRows(e)) return;
        seams::sistema(this, e.description(), QMessageBox::Critical);
    }
    goTo(last);
}

void Preview::readBehind() {
    try {
        if (m_run->continueReading(kSliceMs)) m_reading->stop();
    } catch (const ReportError& e) {
        m_reading->stop();
        failedRows(e);
        return;
    }
    refreshControls();
}

bool Preview::failedRows(const ReportError& error) {
    if (!m_run->failed()) return false;
    m_closing = true;
    m_reading->stop();
    seams::sistema(this, error.description(), QMessageBox::Critical);
    reject();
    return true;
}

void Preview::failedPage(const ReportError& error) {
    if (m_closing) return;
    m_closing = true;
    m_reading->stop();
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            seams::sistema(this, error.description(), QMessageBox::Critical);
            reject();
        },
        Qt::QueuedConnection);
}

void Preview::setZoom(double zoom) {
    m_fitWidth = false;
    m_view->zoom = zoom;
    m_view->fit();
}

void Preview::fitWidth() {
    m_fitWidth = true;
    applyFitWidth();
}

// The zoom at which the page's width fills the scroll area's width: its
// room without scroll bars, less the vertical bar's when the page is then
// taller than the room, so that no horizontal bar appears.
void Preview::applyFitWidth() {
    const QSizeF pts = m_run->pageSizePoints();
    const double atOne = m_view->logicalDpiX() / 72.0;      // pixels per point at zoom 1
    const QSize room = m_scroll->maximumViewportSize();
    auto zoomFor = [&](int width) { return qMax(0.1, (width - kFitMargin) / (pts.width() * atOne)); };
    double z = zoomFor(room.width());
    if (pts.height() * atOne * z > room.height())
        z = zoomFor(room.width() - m_scroll->verticalScrollBar()->sizeHint().width());
    m_view->zoom = z;
    m_view->fit();
}

bool Preview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll && event->type() == QEvent::Resize && m_fitWidth) applyFitWidth();
    return QDialog::eventFilter(watched, event);
}

double Preview::zoom() const { return m_view->zoom; }

void Preview::refresh() {
    refreshControls();
    m_view->update();
    m_scroll->ensureVisible(0, 0);
}

void Preview::refreshControls() {
    const bool hayMas = !m_run->complete() || m_page + 1 < m_run->pagesLaidOut();
    m_first->setEnabled(m_page > 0);
    m_prev->setEnabled(m_page > 0);
    m_next->setEnabled(hayMas);
    m_last->setEnabled(hayMas);
    m_pageLabel->setText(m_run->complete()
                             ? QStringLiteral("Página %1 de %2").arg(m_page + 1).arg(m_run->pagesLaidOut())
                             : QStringLiteral("Página %1 de …").arg(m_page + 1));
}

void Preview::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(m_run->definition().pageSize, m_run->definition().orientation, QMarginsF()));
    printer.setDocName(m_run->definition().title);
    // the whole report read and laid out first: what is printed is complete
    int pages = 0;
    try {
        ui::Reloj reloj;
        pages = m_run->pageCount();
    } catch (const ReportError& e) {
        if (!failedRows(e)) seams::sistema(this, e.description(), QMessageBox::Critical);
        return;
    }
    refreshControls();
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName("dialogoImprimir");
    dialog.setMinMax(1, pages);
    if (seams::showModal(&dialog) != QDialog::Accepted) return;
    const int from = qBound(0, printer.fromPage() > 0 ? printer.fromPage() - 1 : 0, pages - 1);
    const int to = qBound(from, printer.toPage() > 0 ? printer.toPage() - 1 : pages - 1, pages - 1);
    // Printed to a file (the dialog's "print to file"): the file the user chose.
    const QString file = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    try {
        ui::Reloj reloj;
        // Every page of the job is laid out again, its rows read from the
        // run's copy, before anything goes to the printer or the disk: rows
        // that can no longer be read stop the job before it starts. Pages
        // are laid out and drawn one at a time, never all held at once.
        for (int i = from; i <= to; ++i) m_run->page(i);
        if (file.isEmpty()) {
            printPages(printer, from, to);
        } else {
            // A printed file is a file written for the user: written whole
            // under a temporary name beside it, owner-only (a listing holds
            // people's documents), and only then given its name; a job that
            // fails leaves the older file as it was and nothing else.
            SafeFile::write(
                file,
                [&](const QString& temporary) {
                    printer.setOutputFileName(temporary);
                    printPages(printer, from, to);
                },
                SafeFile::Check::Pdf);
        }
    } catch (const ReportError& e) {
        if (failedRows(e)) return;
        seams::sistema(this, e.description(), QMessageBox::Critical);
    } catch (const FileError& e) {
        ui::showWriteFailure(this, e);
    }
    refresh();
}

void Preview::printPages(QPrinter& printer, int from, int to) {
    QPainter p;
    if (!p.begin(&printer)) throw ReportError(kErrorEscritura, QStringLiteral("No se puede imprimir"));
    try {
        const QRectF area = printer.pageLayout().fullRectPixels(printer.resolution());
        const QSizeF pts = m_run->pageSizePoints();
        const double s = qMin(area.width() / pts.width(), area.height() / pts.height());
        for (int i = from; i <= to; ++i) {
            if (i > from) printer.newPage();
            p.save();
            p.scale(s, s);
            m_run->draw(p, i);
            p.restore();
        }
    } catch (...) {
        // A job that cannot be finished goes no further: the printer is
        // asked to drop it (ending the painter alone hands the pages drawn
        // so far to the printer). Qt's own engines, the PDF one and the one
        // that feeds the system's printers, cannot drop a job once begun:
        // the layout of every page beforehand is what keeps a printer from a
        // part of the report, and a file printed to is the caller's
        // temporary one, which goes.
        printer.abort();
        p.end();
        throw;
    }
    if (!p.end()) throw ReportError(kErrorEscritura, QStringLiteral("No se puede imprimir"));
}

void Preview::exportPdf() {
    const QString path = ui::askSavePath(this, QStringLiteral("Exportar PDF"), QString(),
                                         QStringLiteral("Documento PDF (*.pdf)"), QStringLiteral(".pdf"));
    if (path.isEmpty()) return;
    try {
        // the PDF waits for the whole read
        ui::Reloj reloj;
        SafeFile::write(path, [this](const QString& temporary) { m_run->writePdf(temporary); }, SafeFile::Check::Pdf);
    } catch (const ReportError& e) {
        if (failedRows(e)) return;
        seams::sistema(this, e.description(), QMessageBox::Critical);
    } catch (const FileError& e) {
        ui::showWriteFailure(this, e);
    }
    refresh();
}

void Preview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown: goTo(m_page + 1); return;
    case Qt::Key_PageUp: goTo(m_page - 1); return;
    case Qt::Key_Home: if (event->modifiers() & Qt::ControlModifier) { goTo(0); return; } break;
    case Qt::Key_End: if (event->modifiers() & Qt::ControlModifier) { goToLast(); return; } break;
    default: break;
    }
    QDialog::keyPressEvent(event);
}

void showPreview(std::unique_ptr<Run> run, QWidget* parent) {
    // A report whose rows could not be read is not shown: its pages would
    // present totals of rows that were never read.
    try {
        run->hasPage(0);
    } catch (const ReportError& e) {
        seams::sistema(parent, e.description(), QMessageBox::Critical);
        return;
    }
    auto* preview = new Preview(std::move(run), parent);
    QObject::connect(preview, &QDialog::finished, preview, &QObject::deleteLater);
    seams::showModal(preview);
    // a test's stand-in for the modal display may leave the window open to
    // drive it; closing it then deletes it
    if (preview->isVisible()) return;
    delete preview;
}

}  // namespace report
