// seams.h — the places where the program meets the person, the desktop or
// the clock: message boxes, file and folder dialogs, modal display of a
// screen, handing a file to the desktop's program for it, and the date and
// time of day. Each goes through one function, so that a test can answer in
// the person's place, stand in for the desktop or set the clock.
#pragma once
#include "platform/desktop.h"
#include "platform/notice.h"

#include <QDate>
#include <QDateTime>
#include <QMessageBox>
#include <QString>
#include <QTime>
#include <QUrl>
#include <functional>

class QDialog;
class QWidget;

namespace seams {

// ---- message boxes ----
struct Message {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};
using MessageHandler = std::function<QMessageBox::StandardButton(const Message&)>;

QMessageBox::StandardButton message(QWidget* parent, const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::Icon icon = QMessageBox::Information,
                                    const QString& title = QString());
void setMessageHandler(MessageHandler handler);     // empty handler: real boxes again
// The title of a box shown without one: the program's own title (unset: the
// application's display name).
void setApplicationTitle(const QString& title);

// The system's conventions: notices in a box titled "Sistema", questions
// as Yes/No titled "Pregunta...".
void sistema(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::Information);
bool pregunta(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Pregunta..."));
// A notice stated by a rule, in the box titled "Sistema".
void sistema(QWidget* parent, const QString& text, NoticeIcon icon);
inline QMessageBox::Icon icon(NoticeIcon i) { return QMessageBox::Icon(int(i)); }

// ---- file dialogs; an empty result is a cancel ----
enum class FileDialogKind { Open, Save, Folder };
struct FileRequest {
    FileDialogKind kind;
    QString caption;
    QString directory;      // the initial folder, or folder and proposed name
    QString filter;
};
using FileDialogHandler = std::function<QString(const FileRequest&)>;
QString openFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter);
QString saveFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter);
QString existingDirectory(QWidget* parent, const QString& caption, const QString& directory);
void setFileDialogHandler(FileDialogHandler handler);

// ---- modal display ----
using ModalHandler = std::function<int(QDialog*)>;
int showModal(QDialog* dialog);
void setModalHandler(ModalHandler handler);

// ---- the desktop's handler for a file ----
// Opens the file with the program that the desktop gives its kind (a
// workbook with the spreadsheet program), through desktop::openFile: opened,
// failed (no program, or its program failed), or still pending when the
// opener's wait ended, its verdict then coming later through `later`. A
// test's handler answers at once: true for opened, false for failed.
using DesktopHandler = std::function<bool(const QUrl&)>;
desktop::Opening openWithDesktop(const QUrl& url, std::function<void(bool opened)> later = {});
void setDesktopHandler(DesktopHandler handler);     // empty handler: the real desktop again

// ---- the clock ----
QDate today();
QTime timeOfDay();
QDateTime now();
void setClock(std::function<QDateTime()> clock);    // empty: the system clock

}  // namespace seams
