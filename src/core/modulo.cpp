#include "core/modulo.h"

#include "core/apertura.h"
#include "core/globales.h"
#include "platform/appfolder.h"
#include "platform/datasources.h"
#include "platform/formats.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "platform/vb.h"

#include <QApplication>
#include <QSysInfo>
#include <QtGlobal>

QString CodEstTexto() { return QString::number(gCodEst).rightJustified(10, '0'); }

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

QString DameUsuarioWindows() {
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty()) u = qEnvironmentVariable("LOGNAME");
    return u;
}

bool SeteaConfiguracionRegional(QString& mensaje) {
    mensaje.clear();
    return true;
}

void AbreConexion() {
    gUsuarioWindows = DameUsuarioWindows();
    gNombrePC = DameNombrePC();
    gConexion.close();
    AbreBaseInstalacion(gConexion, appfolder::file(kArchivoBaseDatos), InstallationSettings::current().databasePassword);
    CreaIndicesAgregados(gConexion);
}

namespace {

// The same statements as in the schema file, so that the stored definition
// is the schema's.
const char* const kIndicesAgregados[][2] = {
    {"IX_Registro_ConteoEst",
     "CREATE INDEX IF NOT EXISTS IX_Registro_ConteoEst ON Registro (CCod_Est, Sexo, TipoEdad, Edad, DFechaVac, "
     "NroDosis, MesGes, CCod_GRi, CCod_CoMor, CCod_Ubi, CCod_INS, CCod_GpoE)"},
    {"IX_Registro_ConteoUbi",
     "CREATE INDEX IF NOT EXISTS IX_Registro_ConteoUbi ON Registro (CCod_Ubi, Sexo, TipoEdad, Edad, DFechaVac, "
     "MesGes, CCod_GRi, CCod_CoMor, CCod_INS, CCod_Est)"},
};

}  // namespace

QStringList IndicesAgregados() {
    QStringList nombres;
    for (const auto& i : kIndicesAgregados) nombres << QString::fromLatin1(i[0]);
    return nombres;
}

void CreaIndicesAgregados(Database& db) {
    for (const auto& i : kIndicesAgregados) db.execScript(QString::fromLatin1(i[1]));
}

QVariant DevuelveValor(const QString& CampoClave, const QString& CampoDevolver, const QString& Tabla,
                       const QString& Valor, int Tipo) {
    return DevuelveValor(gConexion, CampoClave, CampoDevolver, Tabla, Valor, Tipo);
}

QVariant DevuelveValor(Database& db, const QString& CampoClave, const QString& CampoDevolver, const QString& Tabla,
                       const QString& Valor, int Tipo) {
    QString sql = "Select " + CampoDevolver + " as Devolver From " + Tabla + " Where " + CampoClave + " = ?";
    QVariant clave;
    if (Tipo == 2) {
        const double d = vb::Val(Valor);
        if (d == double(qint64(d))) clave = qlonglong(d);
        else clave = d;
    } else {
        clave = Valor;
    }
    auto fila = db.queryOne(sql + " LIMIT 1", {clave});
    if (!fila) return QVariant(0);
    const QVariant v = (*fila)[0];
    if (!v.isValid() || v.isNull()) return QVariant(QString(""));
    return v;
}

bool SinFila(const QVariant& r) {
    return r.typeId() == QMetaType::Int && r.toInt() == 0;
}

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

void ValidaDosis(const QString& carnet, const QString& dosis, const QDate& fechaVac, QWidget* parent) {
    gDosisErrada = false;
    const qint64 d = qint64(vb::Val(dosis));
    int desde = 0, hasta = 0;
    if (d == 3) { desde = 30; hasta = 720; }
    else if (d == 2) { desde = 30; hasta = 360; }

    const ResultSet ultimas = gConexion.query(
        "SELECT NroDosis, MAX(Fecha) AS UltFecha FROM Registro WHERE NroCarnet = ? "
        "GROUP BY NroDosis ORDER BY NroDosis DESC",
        {carnet});
    if (ultimas.isEmpty()) return;
    const QVariant ultimaDosis = ultimas[0]["NroDosis"];
    const QDate ultimaFecha = formats::dateFromDb(ultimas[0]["UltFecha"]);
    const qint64 ultima = qint64(vb::Val(ultimaDosis.toString()));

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
