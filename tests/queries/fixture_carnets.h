// fixture_carnets.h — registrations of the card layout for the card screens'
// tests. Each row's address (CDireccion) names it; rows that share a name
// are identical in every column the screens show.
#pragma once
#include "core/globales.h"

#include <QAbstractButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <QWidget>

namespace fixture {

// Clicks an option on its round mark, as a person does.
inline void elige(QAbstractButton* opcion) {
    QTest::mouseClick(opcion, Qt::LeftButton, {}, QPoint(8, opcion->height() / 2));
}

// Types each character as a key carrying that text (accented letters too).
inline void teclea(QWidget* w, const QString& texto) {
    for (const QChar c : texto) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

struct FilaCarnet {
    const char* id;         // CDireccion
    int jornada;
    const char* carnet;
    QVariant dosis;
    const char* nombre;
    const char* apellidos;
    QVariant est;           // CCod_Est
    const char* ubi = "010101";
    const char* formula = "000001";
    QVariant formato = 1;
    const char* fecha = "2009-05-10";
};

inline void inserta(const QList<FilaCarnet>& filas) {
    auto ins = gConexion.prepare(
        "INSERT INTO Registro (CDireccion, NJornada, NroCarnet, NroDosis, Nombre, Apellidos, CCod_Est, CCod_Ubi, "
        "NroFormula, CFormato, Fecha, Sexo, CCod_GpoE, CCod_GRi, NCod_Reg) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'F', '05', 6, ?)");
    int n = 0;
    for (const FilaCarnet& f : filas)
        ins.run({f.id, f.jornada, f.carnet, f.dosis, QString::fromUtf8(f.nombre), f.apellidos, f.est, f.ubi,
                 f.formula, f.formato, f.fecha, ++n});
}

// The consult and duplicate rows:
// - A*: one card, first jornada doses 1 and 2, second jornada dose 3 at an
//   institution outside the ministry;
// - B*: a card whose dose 1 is twice in the second jornada (B1 twice) and
//   once in the first, under longer surnames (B2);
// - C*: names with the characters that a LIKE pattern treats as wildcards;
// - E1: twice at an establishment of a type outside "00" to "04";
// - X*: an establishment in neither catalog, a district without its row:
//   never listed, though the duplicate views count them.
inline void siembraConsultas() {
    gConexion.exec("INSERT INTO T_Establec (CCod_Est, CNom_EST, CCodTEst, CCOD_DISA, ESTCEST) "
                   "VALUES (1199, 'POSTA MOVIL', '07', 11, '1')");
    inserta({
        {"A1", 1, "DVV0000012", 1, "ANA MARIA", "PEREZ LOPEZ", 1102},
        {"A2", 1, "DVV0000012", 2, "ANA MARIA", "PEREZ LOPEZ", 1102},
        {"A3", 2, "DVV0000012", 3, "ANA MARIA", "PEREZ LOPEZ", "ESS0001"},
        {"B1", 2, "DSZ0000500", 1, "MARIANA", "ROJAS", 1105, "010102"},
        {"B1", 2, "DSZ0000500", 1, "MARIANA", "ROJAS", 1105, "010102"},
        {"B2", 1, "DSZ0000500", 1, "MARIANA", "ROJAS DIAZ", 1105, "010102"},
        {"C1", 3, "DVV0000077", 1, "JUAN_CARLOS", "QUISPE", 1102},
        {"C2", 3, "DVV0000078", 1, "JUANACARLOS", "QUISPE", 1102},
        {"C3", 3, "DVV0000079", 1, "JUAN\\CARLOS", "QUISPE", 1102},
        {"E1", 3, "DVV0000080", 1, "ROSA", "TORRES", 1199},
        {"E1", 3, "DVV0000080", 1, "ROSA", "TORRES", 1199},
        {"X1", 1, "DVV0000012", 1, "ANA MARIA", "PEREZ LOPEZ", 9999},
        {"X2", 1, "DVV0000012", 1, "ANA MARIA", "PEREZ LOPEZ", 1102, "999999"},
    });
}

}  // namespace fixture
