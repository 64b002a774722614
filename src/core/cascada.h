// cascada.h — the lists of a screen that choose a place in the hierarchy,
// from the directorate down: choosing in one list fills the next with the
// entries under it (jerarquia::Entradas) and empties the ones below. A
// screen gives the lists it has (the first is always the directorate's) and
// reads the chosen codes; a failure of the database empties the list and is
// shown in the "Sistema" box.
#pragma once
#include "core/jerarquia.h"

#include <QList>
#include <QObject>
#include <QVariant>

class QComboBox;
class QWidget;

// A list of codes (data) and names (text), left with nothing chosen.
void LlenaLista(QComboBox* lista, const ResultSet& filas);
void VaciaLista(QComboBox* lista);
// The chosen entry's code; invalid when nothing is chosen.
QVariant CodigoElegido(const QComboBox* lista);

class CascadaJerarquia : public QObject {
public:
    // listas[0] the directorate, [1] the network, [2] the micro-network,
    // [3] the establishment; the cascade ends at the last one given.
    CascadaJerarquia(QWidget* pantalla, const QList<QComboBox*>& listas);

    // The directorates (read once by the screen for all its cascades); every
    // lower list is emptied.
    void LlenaDisas(const ResultSet& disas);
    // Empties every list below the directorate's.
    void VaciaDebajo();
    // Once the list of `nivel` is filled, the entry with this code is chosen
    // in it when it has one, without filling the lists below.
    void Prefiere(jerarquia::Nivel nivel, const QVariant& codigo);

    QVariant Codigo(jerarquia::Nivel nivel) const;

private:
    void Cambia(int nivel);
    QWidget* m_pantalla;
    QList<QComboBox*> m_listas;
    QList<QVariant> m_preferidos;
};
