/*
 * Gives each test a fresh installation and scripts the user's side of it. The constructor first
 * clears what an earlier test may have left in the process: the connection, the globals, the data
 * sources and the settings. It then installs a data folder inside a temporary directory and points
 * the seams at lambdas that record each message box, file dialog and modal screen and answer it
 * from the object's queues, with the clock fixed at ahora. The destructor clears the same state
 * and empties the seams, so no handler keeps a pointer to a destroyed Entorno.
 */
#include "support/entorno.h"

#include "core/globales.h"
#include "core/modulo.h"
#include "core/pantallas.h"
#include "platform/appfolder.h"
#include "platform/datasources.h"
#include "platform/desktop.h"
#include "platform/formats.h"
#include "platform/passwords.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QTest>

// The tests see the program's desktop: Qt's texts in Spanish, the fonts'
// mapping and the calendars, set up as main() does.
static void preparaEscritorio() { desktop::setUp(); }
// Runs as the application object is built, so the desktop setup holds even for code that runs
// before the first Entorno. The constructor repeats it for each test.
Q_COREAPP_STARTUP_FUNCTION(preparaEscritorio)

Entorno::Entorno(bool abrirConexion) : ahora(QDate(2010, 5, 10), QTime(10, 0, 0)) {
    if (!m_dir.isValid()) qFatal("no temporary folder");
    desktop::setUp();
    gConexion.close();
    LimpiaGlobales();
    datasources::clear();
    InstallationSettings::forget();
    // The data folder is datos inside m_dir, so it goes away with the temporary directory when the
    // Entorno is destroyed.
    appfolder::set(QDir(m_dir.path()).filePath("datos"));
    appfolder::installIfMissing(KELTO_ASSETS_DIR);
    QDir().mkpath(temporal());

    // Each box is recorded before alMensaje runs, so the callback already finds it in mensajes.
    // With respuestas = {No}, the first box gets No and a later question gets Yes.
    seams::setMessageHandler([this](const seams::Message& m) {
        mensajes << m;
        if (alMensaje) alMensaje(m);
        if (!respuestas.isEmpty()) return respuestas.takeFirst();
        if (m.buttons.testFlag(QMessageBox::Yes)) return QMessageBox::Yes;
        return QMessageBox::Ok;
    });
    seams::setFileDialogHandler([this](const seams::FileRequest& r) {
        dialogos << r;
        return rutas.isEmpty() ? QString() : rutas.takeFirst();
    });
    seams::setModalHandler([this](QDialog* d) {
        modales << d->objectName();
        if (alModal) return alModal(d);
        d->show();
        return 0;
    });
    seams::setClock([this] { return ahora; });
    if (abrirConexion) AbreConexion();
}

Entorno::~Entorno() {
    pantallas::olvidaInstancias();
    gConexion.close();
    LimpiaGlobales();
    datasources::clear();
    InstallationSettings::forget();
    seams::setMessageHandler({});
    seams::setFileDialogHandler({});
    seams::setModalHandler({});
    seams::setClock({});
}

QString Entorno::carpeta() const { return appfolder::path(); }
QString Entorno::temporal() const { return QDir(m_dir.path()).filePath("tmp"); }

QStringList Entorno::textos() const {
    QStringList t;
    for (const auto& m : mensajes) t << m.text;
    return t;
}

QString Entorno::ultimoTexto() const { return mensajes.isEmpty() ? QString() : mensajes.last().text; }

// Keeps a single T_Sistema row. The directorate's acronym is read from T_DISAS first, so the row
// and gAcroDisa carry the same value.
void Entorno::configuraPunto(int tipo, int disa, const QString& red, const QString& mred, qint64 est) {
    gConexion.exec("DELETE FROM T_Sistema");
    const QVariant acro = gConexion.scalar("SELECT CAcro_DISA FROM T_DISAS WHERE CCod_DISA = ?", {disa});
    gConexion.exec("INSERT INTO T_Sistema (CCod_Disa, CAcro_DISA, CCod_RED, CCod_MREC, CTipo, CCOD_EST, CCOD_EST1, "
                   "Fecha, Activo, NNro_Formulario) VALUES (?, ?, ?, ?, ?, ?, '', ?, '1', 0)",
                   {disa, acro, red, mred, QString::number(tipo), est, formats::shortDate(ahora.date())});
    gTipo = QString::number(tipo);
    gCodDisa = disa;
    gAcroDisa = acro;
    gCodRed = red;
    gCodMRed = mred;
    gCodEst = est;
    gTipoCopia = gTipo;
    // Type 4 names the point after the establishment est; every other type names it after the
    // directorate.
    if (tipo == 4) gPuntoDigitacion = DevuelveValor("CCod_Est", "CNom_EST", "T_Establec", QString::number(est), 2);
    else gPuntoDigitacion = DevuelveValor("CCod_DISA", "CNom_DISA", "T_DISAS", QString::number(disa), 2);
}

// Inserts the user only when no row has that login, so an existing row keeps its own password and
// names while the globals are still set.
void Entorno::ingresaUsuario(const QString& login, const QString& dni, const QString& clave) {
    if (!gConexion.queryOne("SELECT 1 FROM T_Usuario WHERE CUsuario = ?", {login})) {
        gConexion.exec("INSERT INTO T_Usuario (CUsuario, CCla_Usu, CApP_Usu, CApM_Usu, CNombre, CNom_Usu, DNI, "
                       "DFecha, Activo) VALUES (?, ?, 'PEREZ', 'LOPEZ', 'ANA', 'PEREZ LOPEZ ANA', ?, ?, 1)",
                       {login, passwords::hash(clave), dni, formats::dbDate(ahora.date())});
    }
    gUsuario = login;
    gDniUsuario = dni;
    gNomUsuario = "ANA PEREZ";
}
