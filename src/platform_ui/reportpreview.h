// reportpreview.h — the report engine's preview window: the pages of a run
// drawn as they are shown, page navigation, zoom, printing and PDF export.
// The first page shows as soon as its rows are read; the rest are read from
// the event loop behind it, a slice at a time, and the page count reads
// "…" until it is known. Printing and the PDF wait for the whole read. When
// the rows cannot be read after the first page showed, or a page cannot be
// drawn, the window says so in the "Sistema" box and closes: a report is
// never shown, printed or exported with rows missing. A print job is all or
// nothing: every page of it is laid out before the first is handed to the
// printer; printed to a file, the file is written as the PDF export's is
// (whole or not at all, owner-only, an older file kept on a failure). The
// window opens no larger than the screen's free area, its page zoomed to
// the window's width ("Ancho de página"), which it keeps as the window
// resizes until another zoom is chosen.
#pragma once
#include "platform/report.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class QTimer;

namespace report {

class PageView;

class Preview : public QDialog {
    Q_OBJECT
public:
    Preview(std::unique_ptr<Run> run, QWidget* parent = nullptr);
    ~Preview() override;

    int currentPage() const { return m_page; }
    void goTo(int index);           // clamped to the pages there are
    void goToLast();                // lays out the whole report, one page at a time
    void setZoom(double zoom);      // 1.0 = the page's size in points at the screen's resolution
    void fitWidth();                // the page's whole width in the window, kept as it resizes
    bool fitsWidth() const { return m_fitWidth; }
    double zoom() const;
    Run& run() { return *m_run; }

    void print();                   // through QPrintDialog, shown through the modal seam
    void exportPdf();               // to a file chosen in the save dialog

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PageView;
    void refresh();
    void refreshControls();
    void readBehind();                          // one slice of the reading behind the page shown
    bool failedRows(const ReportError& error);  // the rows could not be read: told, window closed
    void failedPage(const ReportError& error);  // a page could not be drawn: told, window closed
    void printPages(QPrinter& printer, int from, int to);
    void applyFitWidth();

    std::unique_ptr<Run> m_run;
    int m_page = 0;
    PageView* m_view;
    QScrollArea* m_scroll;
    QPushButton* m_first;
    QPushButton* m_prev;
    QPushButton* m_next;
    QPushButton* m_last;
    QLabel* m_pageLabel;
    QComboBox* m_zoom;
    QPushButton* m_print;
    QPushButton* m_pdf;
    QPushButton* m_close;
    QTimer* m_reading;
    bool m_closing = false;         // a failure is being told; the window goes next
    bool m_fitWidth = false;        // the zoom follows the window's width
};

// Shows a run in its preview window, modally through the modal seam; the run
// (and the connection's read-only state) ends when the window closes. A run
// whose rows could not be read opens no window: its error is shown in the
// "Sistema" box instead.
void showPreview(std::unique_ptr<Run> run, QWidget* parent = nullptr);

}  // namespace report
