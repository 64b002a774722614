// tst_frmprodu_comun.h — what the tests of the two production screens share:
// a fixture of registrations written in the current columns and in the
// earlier card layout's, its vaccinators and users, the screen opened over a
// configured installation, and the detail rows of a report run.
#pragma once
#include "core/globales.h"
#include "platform/report.h"
#include "platform/reportpreview.h"
#include "support/entorno.h"
#include "support/pantallaabierta.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace produ_prueba {

// Current layout: vaccination date, vaccinator's document and creating user's
// document. Earlier layout: Fecha, NJornada, VacuDNI, CUsuario, a dose as
// text and, for an institution outside the ministry, its code in CCod_Est.
inline void siembra() {
    gConexion.exec(
        "INSERT INTO T_Vacunador (DNI, CNombre, CCod_Est) VALUES "
        "('45678912', 'PEREZ GOMEZ JUAN', '1102'), ('45678913', 'ROJAS DIAZ ANA', '1101'), "
        "('45678914', 'LUNA SOTO RAUL', 'ESS0001'), ('45678915', 'QUISPE MAMANI ROSA', 'FAP0001')");
    gConexion.exec(
        "INSERT INTO T_Usuario (CUsuario, CApP_Usu, CApM_Usu, CNombre, CNom_Usu, DNI, Activo) VALUES "
        "('ltorres', 'TORRES', 'VEGA', 'LUIS', 'TORRES VEGA LUIS', '40000001', 1), "
        "('mchavez', 'CHAVEZ', 'RIOS', 'MARTA', 'CHAVEZ RIOS MARTA', '40000002', 1)");
    gConexion.exec(
        "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, NroDosis, Edad, "
        "TipoEdad, Sexo, CCod_INS, CVacuDNI, FecReg, CUsuCreaDNI) VALUES "
        "(1102, '000010', '2010-05-10', 1, '01234567', '00', 1, 30, 'A', 'F', '01', '45678912', '2010-05-10', '40000001'),"
        "(1102, '000010', '2010-05-10', 2, '01234568', '00', 1, 31, 'A', 'M', '01', '45678912', '2010-05-10', '40000001'),"
        "(1104, '000011', '2010-05-11', 1, '07654321', '00', 2, 8, 'M', 'M', '01', '45678912', '2010-05-12', '40000001'),"
        "(1101, '000012', '2010-05-12', 1, '11111111', '00', 1, 40, 'A', 'M', '01', '45678913', '2010-05-12', '40000001'),"
        "(1201, '000013', '2010-07-05', 1, '22222222', '00', 1, 40, 'A', 'M', '01', '45678913', '2010-07-05', '40000001'),"
        "(1302, '000014', '2010-05-20', 1, '33333333', '00', 1, 50, 'A', 'F', '03', '45678915', '2010-05-20', '40000001')");
    gConexion.exec(
        "INSERT INTO Registro (CCod_Est, NroFormula, NCod_Reg, NroCarnet, Nombre, Apellidos, Fecha, NJornada, CFormato, "
        "VacuDNI, CUsuario, NroDosis, FecReg) VALUES "
        "(1102, '000500', 1, 'DVV0000001', 'ROSA', 'PAREDES', '2010-05-10', 1, 1, '45678912', 'mchavez', '3', '2010-05-11'),"
        "('ESS0001', '000501', 1, 'DVV0000002', 'JOSE', 'LINARES', '2010-05-15', 1, 2, '45678914', 'mchavez', 'P', "
        "'2010-05-15'),"
        "('ESS0001', '000502', 1, 'DVV0000003', 'EVA', 'SALAS', '2010-08-02', 2, 2, '45678914', 'mchavez', '1', "
        "'2010-08-02')");
}

// The detail rows of a whole report, each as its cells joined by "|", and the
// report's total line.
struct Filas {
    QStringList detalle;
    QString total;
};
inline Filas leeFilas(report::Run& run) {
    Filas f;
    const int n = run.pageCount();
    for (int p = 0; p < n; ++p)
        for (const report::Band& b : run.page(p).bands) {
            if (b.kind == report::Band::Detail) f.detalle << b.cells.join("|");
            if (b.kind == report::Band::Total) f.total = b.cells.join("|");
        }
    return f;
}

// A screen opened as the main window opens it: its load, then shown.
template <class Pantalla>
struct Abierta : PantallaAbierta<Pantalla> {
    explicit Abierta(int disa = 11, bool conDatos = true)
        : PantallaAbierta<Pantalla>(disa, [conDatos] {
              if (conDatos) siembra();
          }) {}
};

// The controls shown whose text does not fit them, or that stand out of the
// window; the screen's picture is saved into $KELTO_CAPTURAS when it is set.
inline QStringList textosCortados(QWidget* pantalla, const QString& nombre) {
    QCoreApplication::processEvents();
    if (const QString carpeta = qEnvironmentVariable("KELTO_CAPTURAS"); !carpeta.isEmpty()) {
        QDir().mkpath(carpeta);
        pantalla->grab().save(QDir(carpeta).filePath(nombre + ".png"));
    }
    QStringList cortados;
    for (QWidget* w : pantalla->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(pantalla) || w->isWindow()) continue;
        if (!pantalla->rect().contains(QRect(w->mapTo(pantalla, QPoint(0, 0)), w->size())))
            cortados << w->objectName() + " outside the window";
        QString texto;
        int ancho = w->width();
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap()) texto = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->width() < b->sizeHint().width()) cortados << b->objectName() + ": " + b->text();
            continue;
        }
        if (!texto.isEmpty() && w->fontMetrics().horizontalAdvance(texto) > ancho)
            cortados << w->objectName() + ": " + texto;
    }
    return cortados;
}

}  // namespace produ_prueba
