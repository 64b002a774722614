// filtranivel.h — the level filter of the report screens: the options "RED",
// "HOSPITAL" and "Establecimiento  (No DORVA)" with the network →
// micro-network → establishment lists, and what the choice means to a
// report.
//
// "RED" narrows through the three lists, each refilled when the list above
// changes; "HOSPITAL" offers the row of code 0, which stands for all the
// directorate's hospitals and institutes, and each of them by name; the
// third option, which a screen may lack, offers the institutions outside
// the ministry. A list left without a choice, or at its all-code ("00" for
// networks and micro-networks, 0 for establishments), means all of its
// level. Every fill runs on gConexion with its values bound, and a failing
// list query is shown in the "Sistema" box. The establishment list is
// emptied before an option's fill, so that it never keeps another option's
// rows; after the fill of "HOSPITAL" or of the institutions it is enabled
// when it holds rows, and under "RED" it is enabled, empty or not.
//
// The screens differ in two ways, set by Opciones: whether a refilled list
// keeps its first row chosen, and whether the establishment list under
// "RED" offers the row of code 0 ("all") among the micro-network's.
#pragma once
#include "platform/database.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

class QComboBox;
class QLabel;
class QRadioButton;
class QWidget;

class FiltraNivel : public QObject {
    Q_OBJECT
public:
    struct Controles {
        QRadioButton* red = nullptr;            // "RED"
        QRadioButton* hospital = nullptr;       // "HOSPITAL"
        QRadioButton* otros = nullptr;          // "Establecimiento  (No DORVA)"; may be null
        QComboBox* redes = nullptr;
        QComboBox* microredes = nullptr;
        QLabel* etiquetaMicrored = nullptr;     // "Microred :"
        QComboBox* establecimientos = nullptr;
    };
    struct Opciones {
        bool eligePrimera = false;           // a refill keeps its first row chosen; otherwise none
        bool establecimientoTodos = false;   // under "RED" the establishments include the row of code 0
    };
    explicit FiltraNivel(const Controles& c, QObject* parent = nullptr);
    FiltraNivel(const Controles& c, const Opciones& o, QObject* parent);

    // The level's handling when its option is chosen (connected to the options).
    void EligeRed();            // shows the network lists, empties the establishment list
    void EligeHospital();       // the establishment of code 0 and the directorate's types "01" and "04"
    void EligeOtros();          // every institution outside the ministry
    // The directorate's networks.
    void LlenaRedes();
    // The cascade (connected to the lists' change).
    void CambiaRed();           // the chosen network's micro-networks
    void CambiaMicroRed();      // under "RED", the chosen micro-network's establishments

    // The option and the lists' chosen codes and shown texts, as they stand.
    enum class Opcion { Red, Hospital, Otros };
    struct Lectura {
        Opcion opcion = Opcion::Red;
        QString red, microred, establecimiento;            // bound codes; "" when nothing is chosen
        QString textoRed, textoMicroRed, textoEstablecimiento;
    };
    Lectura lectura() const;

    // Hospital: one hospital or institute; Hospitales: all of them (the row
    // of code 0, or no choice, under "HOSPITAL").
    enum class Nivel { Directorate, Red, MicroRed, Establecimiento, Hospital, Otros, Hospitales };
    // The deepest level that counts: under "RED" a choice counts only below a
    // chosen level; an unchosen list means all.
    Nivel nivel() const;

    // The level with the codes that count for it ("" for the others).
    struct Eleccion {
        Nivel nivel = Nivel::Directorate;
        QString red, microred;
        QString establecimiento;    // an establishment's code, or an institution's CUnionIns
    };
    Eleccion eleccion() const;

    // The pieces that the level adds to a selection formula after
    // "{TEstablec.CCod_Disa} = " and the directorate. All hospitals and
    // institutes name the field {TEstablec.CCodTEst}.
    static QString piezaFormula(const Eleccion& e);
    QString piezaFormula() const { return piezaFormula(eleccion()); }
    // The level's condition for a listing over T_Establec, with its values:
    // the directorate `disa` (bound as given) and the level's codes. An
    // institution is known by its code alone.
    static QString condicionListado(const Eleccion& e, const QVariant& disa, QVariantList& valores);
    QString condicionListado(QVariantList& valores) const;
    // The network, micro-network and establishment headings of a report: the
    // lists' shown texts down to the level that counts and `todos` below it;
    // " Ninguna " for the network and micro-network under "HOSPITAL".
    QStringList encabezados(const QString& todos = QStringLiteral("Todos")) const;

private:
    QWidget* pantalla() const;
    void muestraRedes(bool visibles);
    void eligeSinRedes(QRadioButton* opcion, const std::function<ResultSet()>& filas);
    Controles m_c;
    Opciones m_o;
};

// The level's controls as the report screens name them: the options Option1
// "RED", Option2 "HOSPITAL" and Option3 "Establecimiento  (No DORVA)", the
// lists DataCombo3 (networks), DataCombo1 (micro-networks) and DataCombo2
// (establishments), with Label10 "Microred :" and Label1 "Establecimiento :".
// Each screen builds them in its own places.
struct NivelDePantalla {
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QComboBox* DataCombo3;
    QLabel* Label10;
    QComboBox* DataCombo1;
    QLabel* Label1;
    QComboBox* DataCombo2;

    FiltraNivel::Controles ControlesNivel() const {
        return {Option1, Option2, Option3, DataCombo3, DataCombo1, Label10, DataCombo2};
    }
};
