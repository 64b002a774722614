// desktop.h — what the program sets once on the desktop before its first
// screen: Qt's own texts in Spanish (the standard buttons of message boxes,
// the file and folder dialogs, the calendars of the date pickers), installed
// fonts in place of the Windows faces that the screens name, and the look and
// keys of the screens' controls (platform/widgets.h). main() and the tests'
// start-up call setUp(). Also the desktop's opener of a file.
#pragma once
#include <QLocale>
#include <QString>
#include <functional>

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

// How long the opener is given to say whether it opened a file. Tests may
// shorten it (setOpenerWaitMs; 0 gives the default back).
inline constexpr int kOpenerWaitMs = 4000;
void setOpenerWaitMs(int ms);

// What the opener said within its wait.
enum class Opening {
    Opened,      // it ended saying it opened the file
    Pending,     // still at work when the wait ended: no verdict yet
    Failed,      // there is no opener, or it ended with a failure
};

// Hands a file to the program that the desktop gives its kind (xdg-open)
// and waits up to the opener's wait (above) for its verdict, with the
// hourglass shown, the windows painted and the user's input held meanwhile.
// Failed means no program for the kind, or the program failed, so that the
// caller can offer another way. The opener's own lines (in English) are not
// passed on to the terminal.
//
// An opener still at work when the wait ends has said nothing yet: one
// without a desktop session of its own runs the program in its place and
// ends only when that program ends (or fails), and one that finds no
// program may take longer than the wait under load. It is kept and
// listened to for the rest of the run, never killed with the program it
// holds; `later` is called once, from the event loop, when it ends: true
// when it ended saying it opened the file. Meanwhile, when the file's folder
// goes at the program's end (SafeFile::removeAtExit), the folder is held
// for the opener (SafeFile::holdFolder): neither the program's end nor a
// later start's sweep removes a file that its program may be showing.
Opening openFile(const QString& path, std::function<void(bool opened)> later = {});

// Openers of openFile still at work after their wait.
int openersRunning();

}  // namespace desktop
