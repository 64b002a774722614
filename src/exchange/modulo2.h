// modulo2.h — what the exchange screens share: the screen's side of a run of
// the exchange layer (its status line, its retry question, the hourglass),
// the import of one dBase file with them, and the outcome in the status
// line. The folders and the data path are in toma.h.
#pragma once
#include "exchange/tabladbf.h"
#include "exchange/toma.h"
#include "platform/reloj.h"

#include <QMessageBox>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// Answers a run of the exchange layer for a screen: the status line gets the
// texts (repainted at once), a failure that may pass is asked with Yes and
// No, the error's description as its text, with the hourglass released
// meanwhile. The hourglass is held from construction to destruction.
class AvisosPantalla : public archivozip::Avisos {
public:
    AvisosPantalla(QWidget* pantalla, QLabel* estado) : m_pantalla(pantalla), m_estado(estado) {}
    void estado(const QString& texto) override;
    bool reintenta(const QString& error) override;
    // Any other question of the run, with Yes and No: true for Yes.
    bool pregunta(const QString& texto, QMessageBox::Icon icono);
    // Releases the hourglass before the outcome is shown.
    void suelta() { m_reloj.suelta(); }

protected:
    QWidget* m_pantalla;
    QLabel* m_estado;

private:
    ui::Reloj m_reloj;
};

// Imports the file of the listed table from the folder as a table of the
// same name (archivozip::ImportaConReintento on the program's database),
// the label as its status line: after a first import it reads "Se esta
// importando: " and the table's name. Any failure asks the error's
// description with Yes and No: Yes tries again, No gives this table up and
// returns false.
bool ImportaTablaDbf(const TablaDbf& tabla, QLabel* etiqueta, const QString& carpeta);

// A file clicked in an exchange screen's picker: whether its name is an
// archive's ("Formato Válido" / "NO es Formato Válido" in the status line)
// and, in `raiz`, the name before its first dot.
bool MuestraNombreArchivo(const QString& nombre, QLabel* estado, QLineEdit* raiz);

// What a run of the exchange layer takes from an exchange screen: the
// picked archive, the working folder, the password, and the archive as the
// status line names it (the chosen folder with the name before its dot).
archivozip::Pedido PedidoDePantalla(const QString& archivo, const QString& trabajo, const QByteArray& clave,
                                    const QLineEdit* carpeta, const QLineEdit* raiz);

// Writes the outcome of a receive or a catalog update into its status line:
// the first line of the text (ending in "…" when wider than the line), the
// whole of it as the line's tooltip.
void MuestraResultado(QLabel* estado, const QString& texto);

// The outcomes of taking an archive that the receive and the catalog update
// show alike (a wrong password, a refused archive, an incomplete one, a
// working folder that is not the user's own): shown
// on `pantalla` and its status line, and true; false for any other outcome,
// which each screen shows its own way.
bool MuestraFallaDeToma(QWidget* pantalla, QLabel* estado, const archivozip::Toma& t);
