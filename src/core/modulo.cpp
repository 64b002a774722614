/*
 * Holds the shared procedures over the program-wide values: clearing them, reading the machine and
 * user names, opening the installation database behind a progress window, looking up one value by
 * key, registering the report data source and checking a vaccine dose against a card's earlier
 * doses. Most of them leave their outcome in globals (gConexion, gDsnCreado, gConectado,
 * gDosisErrada) rather than returning it, so callers read those afterwards. DevuelveValor and
 * SinFila work as a pair: the lookup gives an int 0 for no row, and SinFila tells that apart from
 * a found or empty value.
 */
#include "core/modulo.h"

#include "core/apertura.h"
#include "core/globales.h"
#include "platform/appfolder.h"
#include "platform/datasources.h"
#include "platform/formats.h"
#include "platform/reloj.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "platform/textnumber.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <QSysInfo>
#include <QtGlobal>

// gConexion, the search block except gResultado, gConectado, gCodEstElegido, gRespuesta,
// gUsuarioWindows and gNombrePC are left as they are.
void LimpiaGlobales() {
    gUsuario = gDniUsuario = gNomUsuario = QVariant();
    gClave.clear();
    gApePaterno = gApeMaterno = gNombres = QVariant();
    gPrimeraVez = "0";
    gTipo = gCodDisa = gAcroDisa = gCodRed = gCodMRed = gPuntoDigitacion = gTipoCopia = QVariant();
    gCodEst = 0;
    gNomDisa.clear();
    gDesDpto = gDesProv = gDesDist = gCodDpto = gCodProv = QVariant();
    gCodDist.clear();
    gResultado.clear();
    gDsnCreado = 0;
    gDosisErrada = false;
}

QString DameNombrePC() { return QSysInfo::machineHostName(); }

// Reads USER, then LOGNAME, and returns an empty string when neither is set.
QString DameUsuarioWindows() {
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty()) u = qEnvironmentVariable("LOGNAME");
    return u;
}

// Always succeeds, with an empty message.
bool SeteaConfiguracionRegional(QString& mensaje) {
    mensaje.clear();
    return true;
}

namespace {
// The window of the one-time preparation of a database of an earlier
// version: the notice, a bar that moves as the indexes are built, and the
// hourglass. It is painted, and the program's timers tick, while the engine
// works: the engine's progress calls let the event loop run, without what
// the user types (it waits until the end) and never inside itself.
class AvisoPreparacion {
public:
    // Without a QApplication (a console run) nothing is shown. The window is created on the first
    // progress call, so a fraction of 0.437 sets the bar to 44. m_pintando stops re-entry: if
    // processEvents leads back here, that call only moves the bar.
    void avance(double fraccion) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        if (!m_ventana) muestra();
        m_barra->setValue(qRound(fraccion * 100));
        if (m_pintando) return;
        m_pintando = true;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_pintando = false;
    }

private:
    // Five rounds of event processing let the new window show and paint before the engine resumes;
    // user input stays queued. The Reloj lives as long as the notice.
    void muestra() {
        m_ventana = std::make_unique<QWidget>();
        m_ventana->setObjectName(QStringLiteral("AvisoPreparacion"));
        m_ventana->setWindowTitle(QStringLiteral("Sistema"));
        m_ventana->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        auto* texto = new QLabel(QString::fromUtf8("Preparando la base de datos para esta versión del sistema.\n"
                                                   "En una base de datos grande puede tardar unos minutos; espere, "
                                                   "por favor."),
                                 m_ventana.get());
        m_barra = new QProgressBar(m_ventana.get());
        m_barra->setObjectName(QStringLiteral("barraPreparacion"));
        m_barra->setRange(0, 100);
        m_barra->setValue(0);
        auto* capa = new QVBoxLayout(m_ventana.get());
        capa->setContentsMargins(24, 24, 24, 24);
        capa->setSpacing(12);
        capa->addWidget(texto);
        capa->addWidget(m_barra);
        m_ventana->show();
        m_reloj.emplace();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    std::unique_ptr<QWidget> m_ventana;
    QProgressBar* m_barra = nullptr;
    std::optional<ui::Reloj> m_reloj;
    bool m_pintando = false;
};
}  // namespace

// The notice is a local, so its window and Reloj go away when the open returns or throws. A window
// appears only if the opener reports progress.
void AbreConexion() {
    gUsuarioWindows = DameUsuarioWindows();
    gNombrePC = DameNombrePC();
    gConexion.close();
    // Building the indexes an older database lacks takes minutes on a large
    // one: a window shows how far it is meanwhile.
    AvisoPreparacion aviso;
    AbreBaseInstalacion(gConexion, appfolder::file(kArchivoBaseDatos), InstallationSettings::current().databasePassword,
                        [&](double fraccion) { aviso.avance(fraccion); });
}

QVariant DevuelveValor(const QString& CampoClave, const QString& CampoDevolver, const QString& Tabla,
                       const QString& Valor, int Tipo) {
    return DevuelveValor(gConexion, CampoClave, CampoDevolver, Tabla, Valor, Tipo);
}

// Only Valor is bound; the field and table names are joined into the text. Under Tipo 2, a Val of
// 12.0 is bound as the integer 12 and 12.5 as a double. The result is int 0 when no row matches,
// an empty string for a Null column, and the value otherwise.
QVariant DevuelveValor(Database& db, const QString& CampoClave, const QString& CampoDevolver, const QString& Tabla,
                       const QString& Valor, int Tipo) {
    QString sql = "Select " + CampoDevolver + " as Devolver From " + Tabla + " Where " + CampoClave + " = ?";
    QVariant clave;
    if (Tipo == 2) {
        const double d = textnumber::Val(Valor);
        if (d == double(qint64(d))) clave = qlonglong(d);
        else clave = d;
    } else {
        clave = Valor;
    }
    // LIMIT 1 takes the first matching row when the key repeats.
    auto fila = db.queryOne(sql + " LIMIT 1", {clave});
    if (!fila) return QVariant(0);
    const QVariant v = (*fila)[0];
    if (!v.isValid() || v.isNull()) return QVariant(QString(""));
    return v;
}

// Only an Int-typed 0 counts, so a stored 0 that arrives as another metatype, such as LongLong, is
// not taken as missing.
bool SinFila(const QVariant& r) {
    return r.typeId() == QMetaType::Int && r.toInt() == 0;
}

// Once gDsnCreado is 1, the source is not registered again. gConectado is set to 1 on a successful
// open and never reset here. The error box depends on gConexion, not on the data source.
void CreaDSN(QWidget* parent) {
    gUsuarioWindows = DameUsuarioWindows();
    gNombrePC = DameNombrePC();
    if (gDsnCreado != 1)
        gDsnCreado = datasources::registerSource("RUZOZUV", appfolder::file(kArchivoBaseDatos)) ? 1 : 0;
    try {
        auto prueba = datasources::open("RUZOZUV");
        gConectado = 1;
    } catch (const std::exception&) {
        // A source that does not open shows nothing here; the report fails later.
    }
    if (!gConexion.isOpen()) {
        QApplication::beep();
        seams::sistema(parent, QString::fromUtf8("Error en la Conexión !!!"), QMessageBox::Critical);
    }
}

// Dose 3 needs the last dose 30 to 720 days before the vaccination day, and dose 2 needs it 30 to
// 360 days before. Any other dose leaves both bounds 0, so the window is the vaccination day
// itself.
void ValidaDosis(const QString& carnet, const QString& dosis, const QDate& fechaVac, QWidget* parent) {
    gDosisErrada = false;
    const qint64 d = qint64(textnumber::Val(dosis));
    int desde = 0, hasta = 0;
    if (d == 3) { desde = 30; hasta = 720; }
    else if (d == 2) { desde = 30; hasta = 360; }

    const ResultSet ultimas = gConexion.query(
        "SELECT NroDosis, MAX(Fecha) AS UltFecha FROM Registro WHERE NroCarnet = ? "
        "GROUP BY NroDosis ORDER BY NroDosis DESC",
        {carnet});
    // A card with no earlier doses is accepted, with gDosisErrada left false.
    if (ultimas.isEmpty()) return;
    const QVariant ultimaDosis = ultimas[0]["NroDosis"];
    const QDate ultimaFecha = formats::dateFromDb(ultimas[0]["UltFecha"]);
    const qint64 ultima = qint64(textnumber::Val(ultimaDosis.toString()));

    // After a last dose of 1, an entered 2 passes and an entered 4 fails; an entered 3 always
    // passes this check.
    if (d != ultima + 1 && d != 3) {
        seams::sistema(parent,
                       QString::fromUtf8("La Dosis ingresada no corresponde, ya que la última registra es la : ") +
                           ultimaDosis.toString() + "  del carnet " + carnet + ", Verificar la Dosis...!!! ",
                       QMessageBox::Critical);
        gDosisErrada = true;
        return;
    }
    const QVariant hay = gConexion.scalar(
        "SELECT count(*) FROM Registro WHERE NroCarnet = ? AND CAST(NroDosis AS TEXT) = ? "
        "AND Fecha BETWEEN ? AND ?",
        {carnet, ultimaDosis.toString(), formats::dbDate(fechaVac.addDays(-hasta)),
         formats::dbDate(fechaVac.addDays(-desde))});
    // Any record of the last dose inside the window accepts the entry.
    if (hay.toLongLong() > 0) return;
    seams::sistema(parent,
                   QString::fromUtf8("La diferencia entre la dosis ingresada y la registrada no es mayor a los ") +
                       QString::number(desde) + QString::fromUtf8(" días o menor a los ") + QString::number(hasta) +
                       QString::fromUtf8(" días según lo definido, La fecha de la última dosis registrada es: ") +
                       formats::shortDate(ultimaFecha) + " del carnet " + carnet +
                       QString::fromUtf8(", Verificar la fecha de vacunación...!!!"),
                   QMessageBox::Critical);
    gDosisErrada = true;
}
