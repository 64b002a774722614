/*
 * Wraps an extraction in the dialogue with the user: each pass runs extrae under a fresh ui::Reloj
 * and returns Hecho when it succeeds. A wrong password, or a refused or damaged archive, is shown
 * once and ends with Fallido. Any other failure offers a retry, looping again on Yes and ending
 * with Cierra on No.
 */
#include "exchange/desempaque.h"

#include "platform/reloj.h"
#include "platform/seams.h"
#include "platform/zip.h"

#include <QLabel>
#include <QMessageBox>

namespace {

bool reintenta(QWidget* pantalla, const QString& texto) {
    return seams::message(pantalla, texto, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon) ==
           QMessageBox::Yes;
}

}  // namespace

Desempaque DesempaquetaConAvisos(QWidget* pantalla, QLabel* estado, const std::function<void()>& extrae) {
    for (;;) {
        ui::Reloj reloj;
        try {
            extrae();
            return Desempaque::Hecho;
        } catch (const ZipError& e) {
            // The Reloj is let go and the status label emptied before any message box appears.
            reloj.suelta();
            estado->clear();
            if (e.kind() == ZipError::Kind::WrongPassword) {
                seams::message(pantalla, "Password Invalido del archivo ha desempaquetar", QMessageBox::Ok,
                               QMessageBox::Critical, "Aviso");
                return Desempaque::Fallido;
            }
            if (e.kind() == ZipError::Kind::Refused || e.kind() == ZipError::Kind::Damaged) {
                seams::message(pantalla, e.message(), QMessageBox::Ok, QMessageBox::Critical, "Aviso de Error");
                return Desempaque::Fallido;
            }
            if (!reintenta(pantalla, e.message())) return Desempaque::Cierra;
        } catch (const std::exception& e) {
            reloj.suelta();
            estado->clear();
            if (!reintenta(pantalla, QString::fromUtf8(e.what()))) return Desempaque::Cierra;
        }
    }
}
