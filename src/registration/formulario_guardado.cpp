// formulario_guardado.cpp — reading a stored formulario by its indexed key.
#include "registration/formulario_guardado.h"

#include "core/modulo.h"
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

// Each formulario once: an establishment and a type are one row each (their
// codes are their tables' keys), so the distinct rows of the join are the
// distinct formulario keys. The rows come in the day index's order, each
// day's formularios sorted by number and name as that day is reached, so the
// first rows are read without going through the whole table and the list
// can show them while the rest is read as it scrolls.
QStringList CamposFormulariosRegistrados() {
    return {QStringLiteral("DISTINCT Registro.CCod_Est"), QStringLiteral("CDesTEst"), QStringLiteral("CNom_Est"),
            QStringLiteral("NroFormula"), QStringLiteral("DFechaVac")};
}

QString TablasFormulariosRegistrados() {
    return QStringLiteral(
        "Registro INDEXED BY IX_Registro_DFechaVac, T_Establec, T_TipoEst "
        "WHERE Registro.CCod_Est = T_Establec.CCod_Est and T_Establec.CCodTEst = T_TipoEst.CCodTEst "
        "Order by DFechaVac,NroFormula,CNom_Est ");
}

std::optional<FormularioGuardado> LeeFormularioGuardado(Database& db, const QVariant& nro, const QVariant& codEst,
                                                        const QDate& fecha) {
    FormularioGuardado f;
    const Row* ultima = nullptr;
    const ResultSet filas = FilasFormulario(db, codEst.toLongLong(), nro.toDouble(), fecha);
    if (filas.isEmpty()) return std::nullopt;
    for (const Row& r : filas) {
        FilaGuardada g;
        g.dni = r.text("CNroDNI");
        g.orden = r.text("CNroDNIOrd");
        g.ubigeo = r.text("CCod_Ubi");
        g.distrito = NombreDistrito(db, g.ubigeo);
        g.sexo = r.text("Sexo").toUpper();
        g.edad = QString("000" + r.text("Edad")).right(3) + r.text("TipoEdad");
        g.mesGes = r.number("MesGes") == 0 ? QString() : r.text("MesGes");
        g.dosis = r.text("NroDosis");
        g.riesgo = r.text("CCod_GRi");
        g.coMor = r.text("CCod_CoMor");
        f.filas << g;
        ultima = &r;
    }
    const Row& primera = filas[0];
    f.codEst = primera.number("CCod_Est");
    f.nroFormula = primera.text("NroFormula");
    f.fechaVac = formats::dateFromDb(primera["DFechaVac"]);
    f.codIns = ultima->text("CCod_INS");
    f.fecha = formats::dateFromDb((*ultima)["DFechaVac"]);
    f.supervisorDni = ultima->text("CSuperDNI");
    f.supervisor = DevuelveValor(db, "DNI", "CNombre", "Integrante", f.supervisorDni.trimmed(), 1).toString();
    f.vacunadorDni = ultima->text("CVacuDNI");
    f.vacunador = DevuelveValor(db, "DNI", "CNombre", "T_Vacunador", f.vacunadorDni.trimmed(), 1).toString();
    return f;
}

QString NombreDistrito(Database& db, const QString& codUbi) {
    return DevuelveValor(db, "CCodUbi", "CNomUbi1", "T_Ubigeo", codUbi, 1).toString();
}

}  // namespace registro
