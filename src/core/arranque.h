// arranque.h — the run of the program from the login to its end: the
// first-run chain of screens, the one main window, and the end of the program.
// The chain's screens are shown one after the other through the registry of
// screens; when a step returns and the main window is not up, the user left
// the chain and the program ends.
#pragma once
#include <QString>

class FolderLock;
class frmPrincipal;

// The program's title: the About box names it, and a message box shown
// without a title of its own carries it.
inline constexpr const char* kTituloAplicacion = "KELTO";

// The text that every caption of the main window begins with.
inline constexpr const char* kTituloPrincipal = "VACUNACION CONTRA LA INFLUENZA KELTO 2010";

// Creates the single main window on first use, runs its load, captions it
// titulo + " - " + gPuntoDigitacion, writes status panel 4 and shows it maximised.
void MuestraPrincipal(const QString& titulo = QString::fromLatin1(kTituloPrincipal));
// The main window, or nullptr before MuestraPrincipal.
frmPrincipal* Principal();
bool PrincipalVisible();
// Writes a status panel of the main window (1 to 4), when it exists.
void EscribePanel(int panel, const QString& texto);

// Shows one screen of the first-run chain modally. A screen that the program
// lacks is taken as the user leaving. Returns once the step is over; when
// the main window is not up afterwards, the program ends.
void MuestraPasoCadena(const QString& pantalla);

// Ends the program: the main window goes, every event loop is left.
void TerminaPrograma();
bool ProgramaTerminado();
// Tests: drops the main window and forgets that the program ended.
void OlvidaPrincipal();

// The administrator is the user whose login code is "ADMIN" in any mix of
// upper and lower case; the comparison is ASCII's.
bool EsAdministrador();
// A login code is made of ASCII letters and digits only, at least one.
bool LoginValido(const QString& login);

// Takes the data folder for this run through `bloqueo`, which the caller keeps
// for the whole run. When another running copy of the program holds it, says
// "El sistema ya se está ejecutando con esta base de datos."; when the folder
// cannot be locked for any other reason (missing, not a folder, not readable,
// a disk without locks, a lock file on a network home that is not a plain
// file of the user's), says "No se puede asegurar la carpeta de datos
// <ruta>: <motivo>", the reason in Spanish. Either way it returns false and the program ends without
// opening the database: a start that cannot prove it is alone never works on
// the folder. Nothing is created in the folder.
bool TomaCarpetaDatos(FolderLock& bloqueo);
