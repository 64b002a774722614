// saveas.h — the screens' side of a file written for the user: the save
// dialog with the extension the program adds, and the failure shown.
#pragma once
#include <QString>
#include <exception>

class QWidget;

namespace ui {

// The save dialog. A name typed without `extension` (".pdf") gets it; when
// that makes the name of an existing file, the replace question is asked, as
// the dialog asked it for the typed name. "" when cancelled or not replaced.
QString askSavePath(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter,
                    const QString& extension);

// The replace question for a name the program completed ("Ya existe el
// archivo X. ¿Desea reemplazarlo?"); true to go on.
bool confirmsReplace(QWidget* parent, const QString& path);

// A failed write (FileError or any other) in the "Sistema" box.
void showWriteFailure(QWidget* parent, const std::exception& e);

}  // namespace ui
