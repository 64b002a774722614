// entorno.h — a test's installation: a temporary data folder installed from
// the build's assets (the real encrypted database), the connection open, and
// the person and the clock scripted through the seams.
#pragma once
#include "platform/seams.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

class QDialog;

class Entorno {
public:
    explicit Entorno(bool abrirConexion = true);
    ~Entorno();
    Entorno(const Entorno&) = delete;
    Entorno& operator=(const Entorno&) = delete;

    QString carpeta() const;           // the data folder
    QString temporal() const;          // a scratch folder beside it

    // Message boxes: every box shown is recorded; answers are taken from the
    // queue, and when it is empty Yes (for a question) or Ok.
    QList<seams::Message> mensajes;
    QList<QMessageBox::StandardButton> respuestas;
    std::function<void(const seams::Message&)> alMensaje;     // called as each box shows
    QStringList textos() const;        // the texts shown, in order
    QString ultimoTexto() const;
    void limpiaMensajes() { mensajes.clear(); }

    // File dialogs: answered from this queue; an empty queue cancels.
    QList<seams::FileRequest> dialogos;
    QStringList rutas;

    // Modal screens: their names are recorded; by default the screen is shown
    // without blocking and 0 returned, so the test can drive it.
    QStringList modales;
    std::function<int(QDialog*)> alModal;

    // The clock stands at this moment (2010-05-10 10:00:00 unless set).
    QDateTime ahora;

    // A configured installation: the T_Sistema row and the point's values.
    void configuraPunto(int tipo, int disa, const QString& red = "00", const QString& mred = "00",
                        qint64 est = 0);
    // A user of the installation logged in (the row is created when missing).
    void ingresaUsuario(const QString& login, const QString& dni, const QString& clave = "clave");

private:
    QTemporaryDir m_dir;
};
