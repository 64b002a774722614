// desktop.h — what the program sets once on the desktop before its first
// screen: Qt's own texts in Spanish (the standard buttons of message boxes,
// the file and folder dialogs, the calendars of the date pickers), installed
// fonts in place of the Windows faces that the screens name, and the look and
// keys of the screens' controls (platform/widgets.h). main() and the tests'
// start-up call setUp(). Also the desktop's opener of a file.
#pragma once
#include <QLocale>
#include <QString>

class QFileDialog;

namespace desktop {

// Everything below, once per run; later calls do nothing.
void setUp();

// Loads Qt's Spanish translation (qtbase_es) into the application. False
// when it is not installed: Qt's texts then stay in English.
bool installSpanishTranslations();

// Maps each Windows face to an installed one of the same widths where there
// is one (Arial → Liberation Sans), otherwise to a plain sans.
void installFontSubstitutes();
// The installed family that a face is drawn with after the mapping.
QString drawnFamily(const QString& face);

// The locale of every calendar: Spanish day and month names. The program's
// numbers and dates keep their own formats (a Spanish default locale would
// write "," as the decimal separator), so nothing else takes it.
QLocale calendarLocale();

// Makes a file or folder dialog the program's own: Qt's dialog (the same on
// every desktop, its buttons and labels from the Spanish translation) whose
// file list speaks Spanish too. Qt's list takes its column titles, the kind
// of a folder and its dates from untranslated texts and from the system's
// locale; the dialog is given a list that writes them in Spanish, with the
// program's date format, without touching the process's default locale.
void prepareFileDialog(QFileDialog* dialog);

// The texts of the file list's columns, in order: name, size, kind, date.
QStringList fileListHeadings();

// How long the opener is given to say whether it opened a file.
inline constexpr int kOpenerWaitMs = 4000;

// Hands a file to the program that the desktop gives its kind (xdg-open)
// and waits up to `waitMs` for the opener's verdict, with the hourglass
// shown, the windows painted and the user's input held meanwhile. True when
// the opener ended saying it opened the file, or is still at work when the
// wait ends: an opener without a desktop session of its own runs the
// program in its place and returns only when that program ends. False when
// there is no opener or it ended with a failure (no program for the kind,
// or the program failed), so that the caller can offer another way. The
// opener's own lines (in English) are not passed on to the terminal.
bool openFile(const QString& path, int waitMs = kOpenerWaitMs);

}  // namespace desktop
