#include "reports/controlesproduccion.h"

#include "core/habitosreporte.h"
#include "platform/widgets.h"
#include "reports/produccion.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace produccion {

QPushButton* Boton(QWidget* parent, const char* nombre, const QString& texto, const QRect& lugar) {
    auto* b = Control<QPushButton>(parent, nombre, texto, lugar);
    b->setAutoDefault(false);
    return b;
}

QDateEdit* Fecha(QWidget* parent, const char* nombre, const QRect& lugar) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(nombre));
    d->setGeometry(lugar);
    d->setCalendarPopup(true);
    d->setDisplayFormat("dd/MM/yyyy");
    return d;
}

void Resalta(QWidget* w) {
    QPalette p = w->palette();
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
    for (int i = 0; i < s.parametros.size(); ++i) parametros.set(i, s.parametros[i]);
    struct Habilita {
        QPushButton* b;
        ~Habilita() { b->setEnabled(true); }
    } habilita{boton};
    boton->setEnabled(false);
    EjecutaReporte(pantalla, s.archivo, s.formula, parametros);
}

}  // namespace produccion
