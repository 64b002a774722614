// frmacerca.h — the About box.
#pragma once
#include "core/pantallas.h"

#include <QDialog>

class QLabel;
class QPushButton;

class frmAcerca : public QDialog, public Cargable {
    Q_OBJECT
public:
    explicit frmAcerca(QWidget* parent = nullptr);
    void load() override;

    // The title and version labels stay empty until load sets their text.
    QLabel* lblTitle;
    QLabel* lblVersion;
    QPushButton* Command1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* lblDescription;
};
