// formulario_guardado.cpp — a stored formulario by its indexed key.
#include "registration/formulario_guardado.h"

#include "platform/formats.h"

#include <cmath>

namespace registro {

std::optional<QString> NroFormulaGuardado(double valor) {
    if (!(valor >= 0 && valor <= 999999) || std::floor(valor) != valor) return std::nullopt;
    return QStringLiteral("%1").arg(qint64(valor), 6, 10, QLatin1Char('0'));
}

QStringList FormasNroFormula(double valor) {
    const std::optional<QString> seis = NroFormulaGuardado(valor);
    if (!seis) return {};
    QStringList formas{*seis};
    const QString cifras = QString::number(qint64(valor));
    for (qsizetype largo = cifras.size(); largo < 6; ++largo)
        formas << cifras.rightJustified(largo, QLatin1Char('0'));
    while (formas.size() < 6) formas << *seis;
    return formas;
}

QVariantList ValoresClaveGuardada(qint64 codEst, const QDate& fechaVac, double numero) {
    QVariantList v{codEst, formats::dbDate(fechaVac)};
    const QStringList formas = FormasNroFormula(numero);
    for (int i = 0; i < 6; ++i) v << (formas.isEmpty() ? QVariant() : QVariant(formas[i]));
    return v;
}

ResultSet FilasFormulario(Database& db, qint64 codEst, double numero, const QDate& fechaVac) {
    return db.query(QStringLiteral("SELECT * FROM Registro WHERE %1 ORDER BY NCod_Reg")
                        .arg(QLatin1String(kPorClaveGuardada)),
                    ValoresClaveGuardada(codEst, fechaVac, numero));
}

QStringList CamposFormulariosRegistrados() {
    return {QStringLiteral("Registro.CCod_Est"), QStringLiteral("CDesTEst"), QStringLiteral("CNom_Est"),
            QStringLiteral("NroFormula"), QStringLiteral("DFechaVac")};
}

QString TablasFormulariosRegistrados() {
    // The keys stand under the name Registro, so the select list reads as
    // over the table itself.
    return QStringLiteral(
        "(SELECT DISTINCT CCod_Est, DFechaVac, NroFormula FROM Registro) AS Registro, T_Establec, T_TipoEst "
        "WHERE Registro.CCod_Est = T_Establec.CCod_Est and T_Establec.CCodTEst = T_TipoEst.CCodTEst "
        "GROUP BY Registro.CCod_Est , CDesTEst , CNom_Est , NroFormula , DFechaVac "
        "Order by DFechaVac,NroFormula,CNom_Est ");
}

}  // namespace registro
