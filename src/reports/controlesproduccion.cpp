/*
 * Builds the parts that the production report screens share, at fixed positions: a header, a date
 * range with two pickers, the shift options, a person filter with a document box and a search
 * button, and the exit and preview buttons. ArmaComunes must run before RangoEnOrden, which reads
 * the two pickers that ArmaComunes creates. ArmaBotones takes its vertical position from the
 * screen. The free helpers style single fields and run a report with its button disabled for the
 * run.
 */
#include "reports/controlesproduccion.h"

#include "platform/campofecha.h"
#include "platform/seams.h"
#include "platform/widgets.h"
#include "reporting/habitosreporte.h"
#include "reports/produccion.h"

#include <QApplication>
#include <QDialog>
#include <QStyle>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace produccion {

void Comunes::ArmaComunes(QDialog* pantalla, const QString& rotuloFecha, const QString& persona) {
    Label5 = Control<QLabel>(pantalla, "Label5", QString(), QRect(10, 8, 660, 40));
    Encabezado(Label5);

    Label11 = Control<QLabel>(pantalla, "Label11", rotuloFecha, QRect(20, 60, 130, 22));
    QFont negrita = Label11->font();
    negrita.setBold(true);
    Label11->setFont(negrita);
    Label4 = Control<QLabel>(pantalla, "Label4", "desde :", QRect(160, 60, 50, 22));
    // The pickers' labels come from the date caption without its colon; for example, "Fecha:"
    // gives "Fecha desde" and "Fecha hasta".
    const QString fecha = rotuloFecha.trimmed().remove(QLatin1Char(':'));
    DTPicker1 = Fecha(pantalla, "DTPicker1", QRect(212, 58, 130, 26), fecha + " desde");
    Label3 = Control<QLabel>(pantalla, "Label3", "hasta :", QRect(380, 60, 50, 22));
    DTPicker2 = Fecha(pantalla, "DTPicker2", QRect(432, 58, 130, 26), fecha + " hasta");

    Frame1 = Control<QGroupBox>(pantalla, "Frame1", "Jornada", QRect(15, 96, 170, 116));
    Option1 = Control<QRadioButton>(Frame1, "Option1", "1ra Jornada", QRect(14, 26, 140, 22));
    Option2 = Control<QRadioButton>(Frame1, "Option2", "2da Jornada", QRect(14, 54, 140, 22));
    Option3 = Control<QRadioButton>(Frame1, "Option3", "3ra Jornada", QRect(14, 82, 140, 22));

    Frame2 = Control<QGroupBox>(pantalla, "Frame2", persona, QRect(195, 96, 470, 116));
    Option4 = Control<QRadioButton>(Frame2, "Option4", "Todos", QRect(14, 26, 80, 22));
    Option5 = Control<QRadioButton>(Frame2, "Option5", "Buscar", QRect(14, 54, 80, 22));
    Label1 = Control<QLabel>(Frame2, "Label1", "D.N.I.", QRect(100, 26, 40, 22));
    Text1 = Control<QLineEdit>(Frame2, "Text1", QString(), QRect(145, 24, 110, 26));
    chameleonButton3 = Boton(Frame2, "chameleonButton3", QString(), QRect(260, 24, 30, 26));
    chameleonButton3->setIcon(pantalla->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    chameleonButton3->setToolTip("Buscar " + persona);
}

void Comunes::ArmaBotones(QDialog* pantalla, int arriba) {
    chameleonButton1 = Boton(pantalla, "chameleonButton1", "&Salir", QRect(400, arriba, 120, 36));
    chameleonButton2 = Boton(pantalla, "chameleonButton2", "&Vista Previa", QRect(540, arriba, 120, 36));
    chameleonButton2->setToolTip("Muestra el Reporte");
}

bool Comunes::RangoEnOrden(QWidget* pantalla, const char* mensaje) {
    // Equal dates pass; a reversed range shows the message, puts the focus on the end date and
    // returns false.
    if (DTPicker1->date() <= DTPicker2->date()) return true;
    seams::sistema(pantalla, QString::fromUtf8(mensaje));
    DTPicker2->setFocus();
    return false;
}

QDateEdit* Fecha(QWidget* parent, const char* nombre, const QRect& lugar, const QString& rotulo) {
    // The field is created under the given parent, which owns it as Qt owns children, and is
    // returned through its QDateEdit base.
    auto* d = new ui::CampoFecha(parent, rotulo);
    d->setObjectName(QString::fromLatin1(nombre));
    d->setGeometry(lugar);
    return d;
}

void Resalta(QWidget* w) {
    QPalette p = w->palette();
    // Only this widget's palette changes: its text takes the application's highlight color.
    p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Highlight));
    w->setPalette(p);
}

void Encabezado(QLabel* l) {
    QFont f = l->font();
    f.setPointSizeF(11.25);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
}

void CajaDocumento(QLineEdit* caja, std::function<bool()> alEnter) {
    // Allows eight characters, limited to digits by the installed filter; alEnter is passed on to
    // ui::instalaCampo.
    caja->setMaxLength(8);
    caja->setAlignment(Qt::AlignCenter);
    QFont f = caja->font();
    f.setBold(true);
    caja->setFont(f);
    ui::instalaCampo(caja, {ui::Filtro::Digitos, false, std::move(alEnter)});
}

void CajaBloqueada(QLineEdit* caja, bool centrada) {
    caja->setReadOnly(true);
    QFont f = caja->font();
    f.setBold(true);
    caja->setFont(f);
    if (centrada) caja->setAlignment(Qt::AlignCenter);
    ui::pintaEstado(caja);
}

void CorreReporte(QWidget* pantalla, QPushButton* boton, const Seleccion& s) {
    report::Parameters parametros;
    // Parameters go in by position, the i-th entry at index i, so the Seleccion's order is what
    // the report file receives.
    for (int i = 0; i < s.parametros.size(); ++i) parametros.set(i, s.parametros[i]);
    // Habilita's destructor enables the button again when the function leaves, also when
    // EjecutaReporte throws, so the button stays disabled only for the load and the preview.
    struct Habilita {
        QPushButton* b;
        ~Habilita() { b->setEnabled(true); }
    } habilita{boton};
    boton->setEnabled(false);
    EjecutaReporte(pantalla, s.archivo, s.formula, parametros);
}

}  // namespace produccion
