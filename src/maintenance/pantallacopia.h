// pantallacopia.h — what the backup and restore screens share: the database
// line at the top with the progress panel under it, the remembered location
// of the last backup (read at the load, written back once when the screen
// closes), Esc that does nothing, and the copy into a .bak file chosen in a
// save dialog after the sibling's database has been compacted.
#pragma once
#include "core/pantallas.h"
#include "maintenance/archivos.h"
#include "maintenance/panel.h"

#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;

class PantallaCopia : public QDialog, public Cargable {
    Q_OBJECT
public:
    // The screen's settings folder, where its config.ini lives (ends in "/").
    virtual QString DameDirectorioAplicacion() const = 0;

    void CmdSalir_Click();

    QLabel* Label1;
    QLineEdit* Text2;
    QFrame* Mensaje;
    QLabel* Label14;

protected:
    // Names and captions the screen and builds its top line (Label1 with
    // etiqueta, the read-only Text2) and the hidden progress panel.
    PantallaCopia(QWidget* parent, const QString& nombre, const QString& titulo, const QString& etiqueta);

    // The part of the load that both screens do: centred, the panel hidden,
    // Text2 showing texto, the remembered location read.
    void cargaComun(const QString& texto);
    // Writes the remembered location back, once per load.
    void Unload();

    // Compacts the sibling's database, showing the steps in the panel; a
    // failure is shown and the caller goes on.
    void CompactaBaseDatos();
    // Compacts, asks for the .bak file and hands it to copia (which throws on
    // failure). A copy made is remembered; a cancel or a failure (shown)
    // returns false. The panel is hidden again either way.
    bool EligeYCopia(const std::function<void(const QString& ruta)>& copia);

    void done(int r) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

    PanelProgreso m_panel;
    UbicacionRecordada m_ubicacion;

private:
    bool m_cargada = false;
};
