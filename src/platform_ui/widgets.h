// widgets.h — the forms' conventions on Qt widgets: colours given as
// &H00BBGGRR& values (blue, green and red bytes), twips, the field behaviour
// of text boxes, and the Windows virtual-key codes that the key rules name.
#pragma once
#include <QColor>
#include <QString>
#include <functional>

class QDialog;
class QKeyEvent;
class QLineEdit;
class QWidget;

namespace ui {

QColor colorBgr(quint32 bgr);                 // &H00BBGGRR& -> QColor
inline QColor vbColor(quint32 bgr) { return colorBgr(bgr); }    // the earlier name; remove once unused
inline int twips(int t) { return t / 15; }    // twips -> pixels

inline constexpr quint32 kFondoPantalla = 0x00FDFDE6;   // screens' background
inline constexpr quint32 kBloqueado = 0x00E0E0E0;       // locked or disabled boxes

// The focus colour RGB(127,255,212).
QColor focusColor();

// The Windows virtual-key code of a key event (48-57 top-row digits, 96-105
// keypad digits, 109 keypad minus, 65-90 letters, 13 Enter, 8 Backspace,
// 45 Insert, 113 F2, 27 Esc, 9 Tab, 46 Delete, 37-40 arrows, 32 space), 0 when none.
int virtualKey(const QKeyEvent* event);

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

}  // namespace ui
