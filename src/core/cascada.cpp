// cascada.cpp — the hierarchy's lists on a screen.
#include "core/cascada.h"

#include "core/globales.h"
#include "platform/seams.h"

#include <QComboBox>
#include <QSignalBlocker>

// Column 0 of each row becomes the entry's code (item data) and column 1 the name shown, e.g. a
// row {11, "Lima"} shows "Lima" and gives back 11; the list ends with nothing chosen, at index -1.
void LlenaLista(QComboBox* lista, const ResultSet& filas) {
    // The blocker keeps clear() and the added rows from emitting currentIndexChanged, so filling
    // or emptying a list never runs Cambia for the lists below it.
    const QSignalBlocker b(lista);
    lista->clear();
    for (const Row& f : filas) lista->addItem(f[1].toString(), f[0]);
    lista->setCurrentIndex(-1);
}

void VaciaLista(QComboBox* lista) {
    const QSignalBlocker b(lista);
    lista->clear();
    lista->setCurrentIndex(-1);
}

QVariant CodigoElegido(const QComboBox* lista) {
    return lista->currentIndex() >= 0 ? lista->currentData() : QVariant();
}

CascadaJerarquia::CascadaJerarquia(QWidget* pantalla, const QList<QComboBox*>& listas)
    : QObject(pantalla), m_pantalla(pantalla), m_listas(listas), m_preferidos(listas.size()) {
    // Only lists that have one below them are connected: with three lists, lists 0 and 1 are, and
    // a choice in the last list fills nothing.
    for (int i = 0; i + 1 < m_listas.size(); ++i)
        connect(m_listas[i], &QComboBox::currentIndexChanged, this, [this, i] { Cambia(i); });
}

void CascadaJerarquia::LlenaDisas(const ResultSet& disas) {
    if (!m_listas.isEmpty()) LlenaLista(m_listas[0], disas);
    VaciaDebajo();
}

void CascadaJerarquia::VaciaDebajo() {
    for (int i = 1; i < m_listas.size(); ++i) VaciaLista(m_listas[i]);
}

void CascadaJerarquia::Prefiere(jerarquia::Nivel nivel, const QVariant& codigo) {
    // A level past the lists given is ignored, since m_preferidos has one slot per list.
    if (nivel < m_preferidos.size()) m_preferidos[nivel] = codigo;
}

QVariant CascadaJerarquia::Codigo(jerarquia::Nivel nivel) const {
    return nivel < m_listas.size() ? CodigoElegido(m_listas[nivel]) : QVariant();
}

// A choice in list `nivel`: the next list shows what lies under every choice
// made so far, and the lists below it are emptied.
void CascadaJerarquia::Cambia(int nivel) {
    const int siguiente = nivel + 1;
    // Cambia is connected only for levels below the last list, so siguiente is always a valid
    // index.
    QComboBox* lista = m_listas[siguiente];
    for (int i = siguiente + 1; i < m_listas.size(); ++i) VaciaLista(m_listas[i]);
    QVariantList elegidos;
    // If any list from the top down to nivel has nothing chosen, the next list is emptied rather
    // than filled from a partial path.
    for (int i = 0; i <= nivel; ++i) {
        if (m_listas[i]->currentIndex() < 0) {
            VaciaLista(lista);
            return;
        }
        // The codes go in top-down order: directorate 11 and network 02 give {11, 02} to fill the
        // micro-network list.
        elegidos << CodigoElegido(m_listas[i]);
    }
    try {
        LlenaLista(lista, jerarquia::Entradas(gConexion, jerarquia::Nivel(siguiente), elegidos));
    } catch (const DbError& e) {
        VaciaLista(lista);
        seams::sistema(m_pantalla, e.message(), QMessageBox::Critical);
        return;
    }
    // A level never given to Prefiere holds an invalid value, so its list is left with nothing
    // chosen.
    const QVariant preferido = m_preferidos.value(siguiente);
    if (preferido.isValid()) {
        // Blocking signals keeps the preferred choice from filling the lists below; findData gives
        // -1 when the code is absent, which leaves nothing chosen.
        const QSignalBlocker b(lista);
        lista->setCurrentIndex(lista->findData(preferido));
    }
}
