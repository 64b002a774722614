// filtraubigeo.h — the geography filter of the report screens: the
// department, province and district lists, each refilled when the list above
// it changes, and what the chosen place adds to a report's selection
// formula, to a listing's condition and to the report's parameters.
//
// Every level's code is two characters and "00" means all; a district is
// known only by the three codes together. Each fill offers the level's
// all-row among the others, by name. A list left without a choice counts as
// its all-row.
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QComboBox;

// Where a listing looks for the place: the registration's district of
// residence, or the district where its establishment stands.
enum class LugarUbigeo { Residencia, Vacunacion };

class FiltraUbigeo : public QObject {
    Q_OBJECT
public:
    struct Controles {
        QComboBox* departamentos = nullptr;   // DataCombo4
        QComboBox* provincias = nullptr;      // DataCombo5
        QComboBox* distritos = nullptr;       // DataCombo6
    };
    // Connects the department and province lists' change to their handling.
    explicit FiltraUbigeo(const Controles& c, QObject* parent = nullptr);

    // The screen's load: every department, the all-row included, by name.
    // With eligePrimera the first row stays chosen; without it the list is
    // left without a choice. Either way the lists below follow at once.
    void LlenaDepartamentos(bool eligePrimera);
    // Change of the department list: the chosen department's provinces and
    // the all-row, the first by name chosen (a department left blank offers
    // the all-row alone); the all-code empties both lists below. A refill
    // always replaces the rows, so a list never keeps another place's rows.
    void CambiaDepartamento();
    // Change of the province list: the chosen department and province's
    // districts and the all-row, the first by name chosen; the all-code or
    // no choice empties the district list.
    void CambiaProvincia();

    // The deepest level chosen: a department is read only when chosen and
    // not "00", a province only under a chosen department, a district only
    // under a chosen province.
    enum class Nivel { Todos, Departamento, Provincia, Distrito };
    Nivel nivel() const;
    QString departamento() const;       // the codes that count; "" above nivel()
    QString provincia() const;
    QString distrito() const;

    // The place as a value: the codes that count, "" below the deepest one.
    struct Eleccion {
        QString departamento, provincia, distrito;
        Nivel nivel() const;
    };
    Eleccion eleccion() const { return {departamento(), provincia(), distrito()}; }

    // " and {T_Ubigeo.CCod_Dpto} = '01' and {T_Ubigeo.CCod_Prov} = '02'" ...;
    // empty when no department counts. Codes are formula literals.
    static QString piezaFormula(const Eleccion& e);
    QString piezaFormula() const { return piezaFormula(eleccion()); }
    // The same place as a listing condition over CRegistro joined to
    // T_Establec (" AND ..." with one ? per code, appended to `valores`):
    // under Residencia the registration's district of residence
    // CRegistro.CCod_Ubi, under Vacunacion the establishment's district, as
    // each report relates it.
    static QString condicionListado(const Eleccion& e, LugarUbigeo lugar, QVariantList& valores);
    QString condicionListado(LugarUbigeo lugar, QVariantList& valores) const {
        return condicionListado(eleccion(), lugar, valores);
    }
    // The department's, province's and district's names as the lists show
    // them; `todos` for every level that is not chosen.
    QStringList nombres(const QString& todos) const;

private:
    Controles m_c;
};
