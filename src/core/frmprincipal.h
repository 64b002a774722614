// frmprincipal.h — the main window: the hub of menus, toolbar and status bar
// from which every screen opens modally, from the login to the end of the run.
#pragma once
#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;

class frmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit frmPrincipal(QWidget* parent = nullptr);
    // Reads the directorate's names and its seat, writes the user's panel,
    // and offers only the items whose screens the program has.
    void load();

    void EscribePanel(int panel, const QString& texto);
    QString Panel(int panel) const;
    // Hides the window without the question and without ending the program
    // a second time (the end of the program itself calls it).
    void Cierra();

    // Opens a screen of a menu item or toolbar key by its name.
    void AbrePantalla(const QString& nombre);
    // The items guarded by the administrator test.
    void mnu11_Click();
    void mnu12_Click();
    void mnu14_Click();
    void Toolbar1_ButtonClick(const QString& key);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* item(QMenu* menu, const char* name, const QString& caption, const QString& pantalla);
    QAction* separador(QMenu* menu, const char* name);
    QAction* boton(const char* key, const QString& tip, int icono);
    void RefrescaReloj();
    void HabilitaItems();

    QToolBar* Toolbar1;
    QLabel* paneles[4];
    QTimer* reloj;
    // Each action and the name of the screen it opens.
    QList<QPair<QAction*, QString>> m_items;
    bool m_cerrando = false;
};
