// frmseguridad.h — the login screen, the first screen of every run.
#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmseguridad : public QDialog {
    Q_OBJECT
public:
    explicit frmseguridad(QWidget* parent = nullptr);
    // The start of the program: formats, the connection, "admin" proposed.
    // Returns false when the database could not be opened (already reported).
    bool load();

    QLineEdit* txtusuario;
    QLineEdit* txtclave;
    QPushButton* chameleonButton1;    // accept
    QPushButton* chameleonButton2;    // exit

private:
    void chameleonButton2_Click();
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
};
