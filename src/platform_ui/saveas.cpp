/*
 * Wraps the save dialog so that a typed name gets the program's extension and, if that completed
 * name already exists, asks before replacing it. Also shows write failures in the "Sistema" box.
 * Every question and dialog goes through the seams functions.
 */
#include "platform/saveas.h"

#include "platform/seams.h"

#include <QFileInfo>

namespace ui {

bool confirmsReplace(QWidget* parent, const QString& path) {
    return seams::message(parent,
                          QString::fromUtf8("Ya existe el archivo ") + QFileInfo(path).fileName() +
                              QString::fromUtf8(". ¿Desea reemplazarlo?"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                          QStringLiteral("Pregunta...")) == QMessageBox::Yes;
}

QString askSavePath(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter,
                    const QString& extension) {
    const QString typed = seams::saveFileName(parent, caption, proposed, filter);
    // An empty result is a cancel and passes through unchanged. The match ignores case, so a typed
    // "A.PDF" is kept as it is.
    if (typed.isEmpty() || extension.isEmpty() || typed.endsWith(extension, Qt::CaseInsensitive)) return typed;
    const QString path = typed + extension;
    // The dialog asked about the name typed; the name really written is another file.
    QFileInfo fi(path);
    // A broken symlink reports exists() as false, so isSymLink is checked too. For example, typing
    // "informe" tests "informe.pdf".
    if ((fi.exists() || fi.isSymLink()) && !confirmsReplace(parent, path)) return QString();
    return path;
}

void showWriteFailure(QWidget* parent, const std::exception& e) {
    seams::sistema(parent, QString::fromUtf8(e.what()), QMessageBox::Critical);
}

}  // namespace ui
