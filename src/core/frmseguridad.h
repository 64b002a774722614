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

    // The login check of the accept button: a configured installation opens
    // the main window; a new one goes on with the first-run chain.
    void inicio();
    void chameleonButton2_Click();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;          // the window's close acts as the exit button
    void hideEvent(QHideEvent* event) override;

private:
    void FaltaConfigurar();
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
};
