// widgets.h — the forms' conventions on Qt widgets: colours given as
// &H00BBGGRR& values (blue, green and red bytes), twips, the field behaviour
// of text boxes, and the Windows virtual-key codes that the key rules name.
#pragma once
#include <QColor>
#include <QString>
#include <functional>

class QDialog;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QStyle;
class QWidget;

namespace ui {

QColor colorBgr(quint32 bgr);                 // &H00BBGGRR& -> QColor
inline int twips(int t) { return t / 15; }    // twips -> pixels

inline constexpr quint32 kFondoPantalla = 0x00FDFDE6;   // screens' background
inline constexpr quint32 kBloqueado = 0x00E0E0E0;       // locked or disabled boxes

// The focus colour RGB(127,255,212).
QColor focusColor();

// The Windows virtual-key code of a key event (48-57 top-row digits, 96-105
// keypad digits, 109 keypad minus, 65-90 letters, 13 Enter, 8 Backspace,
// 45 Insert, 113 F2, 27 Esc, 9 Tab, 46 Delete, 37-40 arrows, 32 space), 0 when none.
int virtualKey(const QKeyEvent* event);

// ---- the look and keys of every screen's controls ----
// The program's style: the desktop's own, with the control that holds the
// focus framed in the highlight colour however it got the focus (the mouse,
// Tab, or a screen's own move after Enter): a command button, a text box, a
// drop-down list or a date picker; check boxes and option buttons show their
// focus mark. A new instance at each call, for a widget whose own style
// wraps it (QProxyStyle takes it over).
QStyle* estiloDelPrograma();
// Sets the program's style on the application and makes Enter press a
// focused command button, as the space bar does. The buttons never take
// Enter as the screen's default button (autoDefault off), so Enter in a
// field still goes to the next field. Once per run; desktop::setUp calls it.
void instalaEstiloYTeclas();

enum class Filtro {
    Ninguno,      // every key passes
    Digitos,      // digits and Backspace
    Letras,       // letters, blank, Backspace, ñ and Ñ
    Alfanumerico  // letters, digits, blank and Backspace
};

struct Campo {
    Filtro filtro = Filtro::Ninguno;
    bool mayusculasAlEnter = false;     // names are upper-cased on Enter
    // Called on Enter after the upper-casing; return true when it handled the
    // key (moved the focus itself). Without it, Enter moves to the next field.
    std::function<bool()> alEnter;
    // A box's own key rule in place of the filter (true: the character passes).
    std::function<bool(QChar)> aceptaTecla;
    // Screens whose boxes take other colours on getting and losing the focus;
    // invalid colours keep the shared ones.
    QColor colorFoco;
    QColor colorSalida;
    // Every letter typed goes in as a capital, whatever the key's text says
    // (a Shift whose key event still carries the small letter, Caps Lock).
    bool mayusculas = false;
};

// Installs the shared behaviour on a box: focus colour and selection, the
// key filter with a beep for a refused key, Enter to the next field, and
// the locked colour while read-only or disabled. Input methods and
// middle-click paste are turned off on filtered boxes.
void instalaCampo(QLineEdit* box, const Campo& campo);
// Nothing reaches a filtered box but its typed keys: paste keys (Ctrl+V,
// Shift+Insert), middle-click paste, drops, input methods and the context
// menu are turned off. instalaCampo does it for filtered boxes; the grid's
// cell editor calls it itself.
void bloqueaPegado(QLineEdit* box);
// Repaints a box for its state: locked grey, or the window colour.
void pintaEstado(QLineEdit* box);
// Enter's default: the focus goes to the next enabled field of the window.
void siguienteCampo(QWidget* from);
void pinta(QWidget* w, const QColor& background);

// The screens' common window settings: fixed size, no minimise or maximise
// button, the background colour, centred on the screen when shown.
void preparaPantalla(QDialog* screen, const QString& caption, int widthTwips, int heightTwips);
void centra(QWidget* w);

// A window designed with a fixed border: its present size is its only size,
// and the title bar offers no minimise or maximise button (the close button
// stays as the flags have it). preparaPantalla calls it; a screen that
// changes its size later calls it again.
void bordeFijo(QWidget* window);

// A wrapped label whose lines do not all fit its box takes a smaller font
// (down to 7 points) until they do; its box does not move.
void ajustaEtiqueta(QLabel* label);
// True when a wrapped label's lines do not all fit its box.
bool etiquetaCortada(const QLabel* label);
// A label for texts set while the screen works (a file's path, a state): the
// text wraps, takes a smaller font (down to 7 points) when its lines do not
// fit the box, and is cut in the middle with its whole text as tooltip only
// when even that does not fit.
QLabel* etiquetaAjustada(QWidget* parent);

// A read-only box for a folder or file path: the path stays its text (and
// tooltip), and when it is wider than the box it is drawn cut in the middle
// ("/home/…/Kelto/VacunaKelto/Envio"), so both its start and its end show.
QLineEdit* cajaRuta(QWidget* parent);
// What such a box draws: its text, or the text cut in the middle.
QString rutaMostrada(const QLineEdit* box);

}  // namespace ui
