/*
 * Routes message boxes, file dialogs, modal display, desktop opening and clock reads through one
 * function each. Each function calls the handler installed by its setter when one is set, and
 * otherwise the real Qt or desktop call. The handlers are file-level globals shared by every
 * caller, so a test installs them before the code under test runs. Setting an empty function
 * restores real behaviour. A box's title falls back from the given title, to the program's title,
 * to the application's display name.
 */
#include "platform/seams.h"

#include "platform/desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>

namespace seams {
namespace {
// Each handler is empty until its setter installs one. While empty, every call reaches the real
// box, dialog, desktop or clock.
MessageHandler gMessages;
FileDialogHandler gFiles;
ModalHandler gModal;
DesktopHandler gDesktop;
std::function<QDateTime()> gClock;
QString gApplicationTitle;
}  // namespace

void setApplicationTitle(const QString& title) { gApplicationTitle = title; }

QMessageBox::StandardButton message(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::Icon icon, const QString& title) {
    // For example, message(p, t) with no title and no program title set shows
    // QApplication::applicationDisplayName().
    const QString shownTitle = !title.isEmpty()              ? title
                               : !gApplicationTitle.isEmpty() ? gApplicationTitle
                                                              : QApplication::applicationDisplayName();
    // The handler receives the already-chosen title, so a test sees the same title a person would.
    if (gMessages) return gMessages(Message{text, shownTitle, icon, buttons});
    QMessageBox box(icon, shownTitle, text, buttons, parent);
    // Yes becomes the default whenever it is offered, so Enter answers Yes in pregunta and
    // confirmsReplace.
    if (buttons.testFlag(QMessageBox::Yes)) box.setDefaultButton(QMessageBox::Yes);
    return QMessageBox::StandardButton(box.exec());
}

void setMessageHandler(MessageHandler handler) { gMessages = std::move(handler); }

void sistema(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    message(parent, text, QMessageBox::Ok, icon, QStringLiteral("Sistema"));
}

// NoticeIcon converts by its integer value, so its values must line up with QMessageBox::Icon's.
void sistema(QWidget* parent, const QString& text, NoticeIcon icon) { sistema(parent, text, seams::icon(icon)); }

bool pregunta(QWidget* parent, const QString& text, const QString& title) {
    return message(parent, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, title) ==
           QMessageBox::Yes;
}

namespace {
// Qt's own dialog, made Spanish (see desktop::prepareFileDialog); the
// directory may name a proposed file, which the dialog selects.
QString runFileDialog(QWidget* parent, FileDialogKind kind, const QString& caption, const QString& directory,
                      const QString& filter) {
    QFileDialog dialog(parent, caption, directory, filter);
    desktop::prepareFileDialog(&dialog);
    switch (kind) {
    case FileDialogKind::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogKind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    case FileDialogKind::Folder:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    // A dialog that is cancelled or closed gives an empty string, which every caller reads as a
    // cancel.
    if (dialog.exec() != QDialog::Accepted) return QString();
    // value(0) yields an empty string rather than reading past an empty selection.
    return dialog.selectedFiles().value(0);
}
}  // namespace

QString openFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter) {
    // The request carries the kind, so one test handler can answer open, save and folder requests
    // differently. The parent widget is not passed to the handler.
    if (gFiles) return gFiles({FileDialogKind::Open, caption, directory, filter});
    return runFileDialog(parent, FileDialogKind::Open, caption, directory, filter);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter) {
    if (gFiles) return gFiles({FileDialogKind::Save, caption, directory, filter});
    return runFileDialog(parent, FileDialogKind::Save, caption, directory, filter);
}

QString existingDirectory(QWidget* parent, const QString& caption, const QString& directory) {
    if (gFiles) return gFiles({FileDialogKind::Folder, caption, directory, QString()});
    return runFileDialog(parent, FileDialogKind::Folder, caption, directory, QString());
}

void setFileDialogHandler(FileDialogHandler handler) { gFiles = std::move(handler); }

int showModal(QDialog* dialog) {
    if (gModal) return gModal(dialog);
    return dialog->exec();
}

void setModalHandler(ModalHandler handler) { gModal = std::move(handler); }

desktop::Opening openWithDesktop(const QUrl& url, std::function<void(bool opened)> later) {
    using desktop::Opening;
    // A test's handler answers synchronously, so `later` is never called on this path.
    if (gDesktop) return gDesktop(url) ? Opening::Opened : Opening::Failed;
    // A local file is opened through the opener whose verdict is awaited;
    // Qt's own call reports success as soon as the opener has started.
    if (url.isLocalFile()) return desktop::openFile(url.toLocalFile(), std::move(later));
    return QDesktopServices::openUrl(url) ? Opening::Opened : Opening::Failed;
}

void setDesktopHandler(DesktopHandler handler) { gDesktop = std::move(handler); }

// today() and timeOfDay() read through here too, so one set clock fixes all three.
QDateTime now() { return gClock ? gClock() : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
QTime timeOfDay() {
    const QTime t = now().time();
    // Milliseconds are dropped, so 10:15:30.750 becomes 10:15:30 and times compare to the second.
    return QTime(t.hour(), t.minute(), t.second());
}
void setClock(std::function<QDateTime()> clock) { gClock = std::move(clock); }

}  // namespace seams
