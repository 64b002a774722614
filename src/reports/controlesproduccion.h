// controlesproduccion.h — the widgets of the two production screens built
// alike: named controls with their captions, picture buttons that leave
// Enter to the fields, captions in the highlight colour, the document box.
#pragma once
#include "core/controles.h"

#include <QString>
#include <functional>
#include <type_traits>

#include <QAbstractButton>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRect>

class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

namespace produccion {

QDateEdit* Fecha(QWidget* parent, const char* nombre, const QRect& lugar, const QString& rotulo);
// Frame, option and label captions drawn in the system highlight colour.
void Resalta(QWidget* w);
// The heading label: 11.25-point bold, centred.
void Encabezado(QLabel* l);
// A document box: at most 8 digits, bold, centred; Enter runs alEnter.
void CajaDocumento(QLineEdit* caja, std::function<bool()> alEnter);
// A box that shows what a look-up found: bold and locked.
void CajaBloqueada(QLineEdit* caja, bool centrada = false);

// The controls both production screens have in the same place: the
// directorate heading, the date range, the campaign-day frame, the top of
// the person frame and the two buttons at the foot.
struct Comunes {
    QLabel* Label5;
    QLabel* Label11;
    QLabel* Label4;
    QDateEdit* DTPicker1;
    QLabel* Label3;
    QDateEdit* DTPicker2;
    QGroupBox* Frame1;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QGroupBox* Frame2;
    QRadioButton* Option4;
    QRadioButton* Option5;
    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* chameleonButton3;
    QPushButton* chameleonButton1;
    QPushButton* chameleonButton2;

    // Builds the controls down to the search button: rotuloFecha captions
    // the date range, persona titles the person frame and names whom the
    // search button looks for.
    void ArmaComunes(QDialog* pantalla, const QString& rotuloFecha, const QString& persona);
    // "&Salir" and "&Vista Previa", their tops at arriba.
    void ArmaBotones(QDialog* pantalla, int arriba);
    // The campaign day, the dates and the heading as the report rules take them.
    template <class Eleccion>
    void PonComunes(Eleccion& e) const {
        QRadioButton* jornada = Option3->isChecked() ? Option3 : Option2->isChecked() ? Option2 : Option1;
        e.jornada = jornada == Option3 ? 3 : jornada == Option2 ? 2 : 1;
        e.textoJornada = jornada->text();
        e.nomDisa = Label5->text();
        e.desde = DTPicker1->date();
        e.hasta = DTPicker2->date();
    }
    // False, with the message shown and the focus on the end date, when the
    // range starts after it ends.
    bool RangoEnOrden(QWidget* pantalla, const char* mensaje);
};

struct Seleccion;
// Runs the selection's report file into the preview from an empty parameter
// set, with the report button disabled until the run returns, whatever its
// end. A failure reaches the caller.
void CorreReporte(QWidget* pantalla, QPushButton* boton, const Seleccion& s);

}  // namespace produccion
