#include "platform/seams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>

namespace seams {
namespace {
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
    const QString shownTitle = !title.isEmpty()              ? title
                               : !gApplicationTitle.isEmpty() ? gApplicationTitle
                                                              : QApplication::applicationDisplayName();
    if (gMessages) return gMessages(Message{text, shownTitle, icon, buttons});
    QMessageBox box(icon, shownTitle, text, buttons, parent);
    if (buttons.testFlag(QMessageBox::Yes)) box.setDefaultButton(QMessageBox::Yes);
    return QMessageBox::StandardButton(box.exec());
}

void setMessageHandler(MessageHandler handler) { gMessages = std::move(handler); }

void sistema(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    message(parent, text, QMessageBox::Ok, icon, QStringLiteral("Sistema"));
}

void sistema(QWidget* parent, const QString& text, NoticeIcon icon) { sistema(parent, text, seams::icon(icon)); }

bool pregunta(QWidget* parent, const QString& text, const QString& title) {
    return message(parent, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, title) ==
           QMessageBox::Yes;
}

QString openFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter) {
    if (gFiles) return gFiles({FileDialogKind::Open, caption, directory, filter});
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter) {
    if (gFiles) return gFiles({FileDialogKind::Save, caption, directory, filter});
    return QFileDialog::getSaveFileName(parent, caption, directory, filter);
}

QString existingDirectory(QWidget* parent, const QString& caption, const QString& directory) {
    if (gFiles) return gFiles({FileDialogKind::Folder, caption, directory, QString()});
    return QFileDialog::getExistingDirectory(parent, caption, directory);
}

void setFileDialogHandler(FileDialogHandler handler) { gFiles = std::move(handler); }

int showModal(QDialog* dialog) {
    if (gModal) return gModal(dialog);
    return dialog->exec();
}

void setModalHandler(ModalHandler handler) { gModal = std::move(handler); }

bool openWithDesktop(const QUrl& url) {
    if (gDesktop) return gDesktop(url);
    return QDesktopServices::openUrl(url);
}

void setDesktopHandler(DesktopHandler handler) { gDesktop = std::move(handler); }

QDateTime now() { return gClock ? gClock() : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
QTime timeOfDay() {
    const QTime t = now().time();
    return QTime(t.hour(), t.minute(), t.second());
}
void setClock(std::function<QDateTime()> clock) { gClock = std::move(clock); }

}  // namespace seams
