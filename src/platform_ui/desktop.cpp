#include "platform/desktop.h"

#include "platform/formats.h"
#include "platform/reloj.h"
#include "platform/safefile.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QSplitter>
#include <QTreeView>
#include <QFont>
#include <QFontInfo>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QProcess>
#include <QTimer>
#include <QTranslator>

#include <algorithm>

namespace desktop {
namespace {

// Each face that the screens name, and the installed families that draw it,
// best first. Liberation's faces have the widths of the Windows faces they
// stand for, so the texts fill their boxes as designed. The faces without
// such a twin get a plain, clear sans of about their widths: the faces that
// a bare system falls back to read "i" as "l" and "rn" as "m". Century
// Gothic's texts were laid out in places only a narrow face fills whole.
struct Cara {
    const char* face;
    QStringList families;
};
const Cara kCaras[] = {
    {"Arial", {"Liberation Sans", "DejaVu Sans"}},
    {"Arial Unicode MS", {"Liberation Sans", "DejaVu Sans"}},
    {"Arial Narrow", {"Liberation Sans Narrow", "Liberation Sans", "DejaVu Sans"}},
    {"Helvetica", {"Liberation Sans", "DejaVu Sans"}},
    {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
    {"Microsoft Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
    {"MS Shell Dlg", {"Liberation Sans", "DejaVu Sans"}},
    {"Tahoma", {"Liberation Sans", "DejaVu Sans"}},
    {"Verdana", {"DejaVu Sans", "Liberation Sans"}},
    {"Century Gothic", {"Liberation Sans Narrow", "Liberation Sans", "DejaVu Sans"}},
    {"Berlin Sans FB", {"Liberation Sans Narrow", "Liberation Sans", "DejaVu Sans"}},
    {"Times New Roman", {"Liberation Serif", "DejaVu Serif"}},
    {"Courier New", {"Liberation Mono", "DejaVu Sans Mono"}},
    {"Lucida Console", {"DejaVu Sans Mono", "Liberation Mono"}},
};

// Calendars take the Spanish names and the program's plain font when they
// are first polished: a date picker's pop-up would otherwise inherit the
// picker's own large bold face.
class CalendarioEspanol : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() == QEvent::Polish) {
            if (auto* calendario = qobject_cast<QCalendarWidget*>(obj)) {
                calendario->setLocale(calendarLocale());
                // Each attribute set on its own: a font that sets none would
                // still take the picker's.
                QFont simple(QApplication::font().family());
                simple.setPointSizeF(QApplication::font().pointSizeF());
                simple.setBold(false);
                simple.setItalic(false);
                calendario->setFont(simple);
            }
        }
        return false;
    }
};

// The file list of a file dialog, in Spanish: its column titles, the kind
// of each entry and its date in the program's own format. Qt writes the
// kind of a folder from a text its translations lack ("Folder"), the kind of
// a file from the desktop's description in the default locale's language,
// and the dates in the system locale (English month names under C or an
// English session). Names and sizes pass as Qt gives them.
class ListaEnEspanol : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    enum Columna { Nombre, Tamano, Tipo, Fecha };

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        const QStringList titulos = fileListHeadings();
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titulos.size())
            return titulos.at(section);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        auto* sistema = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!sistema || !index.isValid() || role != Qt::DisplayRole ||
            (index.column() != Tipo && index.column() != Fecha))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex fuente = mapToSource(index);
        const QFileInfo info = sistema->fileInfo(fuente);
        if (index.column() == Fecha) {
            const QDateTime cuando = sistema->lastModified(fuente);
            if (!cuando.isValid()) return QString();
            return formats::shortDate(cuando.date()) + ' ' + cuando.time().toString(QStringLiteral("HH:mm"));
        }
        if (info.isRoot()) return QStringLiteral("Unidad");
        if (info.isDir()) return QStringLiteral("Carpeta");
        const QString extension = info.suffix();
        return extension.isEmpty() ? QStringLiteral("Archivo") : QStringLiteral("Archivo ") + extension.toUpper();
    }
};

}  // namespace

QStringList fileListHeadings() {
    return {QStringLiteral("Nombre"), QString::fromUtf8("Tamaño"), QStringLiteral("Tipo"),
            QString::fromUtf8("Fecha de modificación")};
}

void prepareFileDialog(QFileDialog* dialog) {
    // Qt's own dialog: a desktop's native one would speak the session's language.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setLocale(calendarLocale());
    dialog->setProxyModel(new ListaEnEspanol(dialog));
    // Room for the kinds and dates whole: Qt's first size cuts them.
    dialog->resize(std::max(dialog->width(), 820), std::max(dialog->height(), 500));
    if (auto* lista = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        const QFontMetrics fm = lista->fontMetrics();
        lista->header()->resizeSection(ListaEnEspanol::Nombre, 300);
        lista->header()->resizeSection(ListaEnEspanol::Tamano, fm.horizontalAdvance(QStringLiteral("000,0 KiB")) + 24);
        lista->header()->resizeSection(ListaEnEspanol::Tipo, fm.horizontalAdvance(QStringLiteral("Archivo XLSX")) + 24);
        lista->header()->resizeSection(ListaEnEspanol::Fecha,
                                       fm.horizontalAdvance(QString::fromUtf8("Fecha de modificación")) + 24);
    }
    if (auto* lados = dialog->findChild<QSplitter*>(QStringLiteral("splitter"))) lados->setSizes({160, 640});
}

bool installSpanishTranslations() {
    auto* traductor = new QTranslator(QCoreApplication::instance());
    if (!traductor->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traductor;
        qWarning("Qt's Spanish translation (qtbase_es) is not installed");
        return false;
    }
    return QCoreApplication::installTranslator(traductor);
}

void installFontSubstitutes() {
    for (const Cara& c : kCaras) {
        QFont::removeSubstitutions(QString::fromLatin1(c.face));
        QFont::insertSubstitutions(QString::fromLatin1(c.face), c.families);
    }
}

QString drawnFamily(const QString& face) { return QFontInfo(QFont(face)).family(); }

QLocale calendarLocale() { return QLocale(QLocale::Spanish, QLocale::Peru); }

namespace {
int gEspera = kOpenerWaitMs;
int gPendientes = 0;
}  // namespace

void setOpenerWaitMs(int ms) { gEspera = ms > 0 ? ms : kOpenerWaitMs; }
int openersRunning() { return gPendientes; }

Opening openFile(const QString& path, std::function<void(bool opened)> later) {
    ui::Reloj espera;
    auto* opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({path});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    opener->start();
    // A shortened wait for the verdict does not shorten the start.
    if (!opener->waitForStarted(std::max(gEspera, kOpenerWaitMs))) {
        delete opener;
        return Opening::Failed;
    }
    const QString carpeta = QFileInfo(path).absolutePath();
    const qint64 pid = opener->processId();
    const bool retiene = SafeFile::removedAtExit(carpeta);
    if (retiene) SafeFile::holdFolder(carpeta, pid);
    const auto abrio = [opener] {
        return opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
    };

    {
        QEventLoop bucle;
        QTimer limite;
        limite.setSingleShot(true);
        QObject::connect(&limite, &QTimer::timeout, &bucle, &QEventLoop::quit);
        QObject::connect(opener, &QProcess::finished, &bucle, &QEventLoop::quit);
        limite.start(gEspera);
        bucle.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (opener->state() == QProcess::NotRunning) {
        if (retiene) SafeFile::releaseFolder(carpeta, pid);
        const bool abierto = abrio();
        delete opener;
        return abierto ? Opening::Opened : Opening::Failed;
    }
    // Still at work: listened to until it ends, and never destroyed before
    // (destroying a QProcess kills its process, and with it the program
    // that may be showing the file).
    ++gPendientes;
    QObject::connect(opener, &QProcess::finished, opener, [=, later = std::move(later)] {
        --gPendientes;
        if (retiene) SafeFile::releaseFolder(carpeta, pid);
        const bool abierto = abrio();
        opener->deleteLater();
        // Told once the process's own handling of its end is over: the
        // caller may show a box or a dialog.
        if (later)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [later, abierto] { later(abierto); }, Qt::QueuedConnection);
    });
    return Opening::Pending;
}

void setUp() {
    static bool hecho = false;
    if (hecho || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    hecho = true;
    installSpanishTranslations();
    installFontSubstitutes();
    qApp->installEventFilter(new CalendarioEspanol(qApp));
    ui::instalaEstiloYTeclas();
}

}  // namespace desktop
