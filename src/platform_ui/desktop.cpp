#include "platform/desktop.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QFont>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QTranslator>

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

}  // namespace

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

void setUp() {
    static bool hecho = false;
    if (hecho || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    hecho = true;
    installSpanishTranslations();
    installFontSubstitutes();
    qApp->installEventFilter(new CalendarioEspanol(qApp));
}

}  // namespace desktop
