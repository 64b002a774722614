// formulario_guardado.cpp — reading a stored formulario.
#include "registration/formulario_guardado.h"

#include "core/modulo.h"
#include "platform/formats.h"

namespace registro {

std::optional<FormularioGuardado> LeeFormularioGuardado(Database& db, const QVariant& nro, const QVariant& codEst,
                                                        const QDate& fecha, const QString& columnaDistrito) {
    FormularioGuardado f;
    const Row* ultima = nullptr;
    const ResultSet filas = db.query("SELECT * FROM Registro WHERE CCod_Est = ? AND DFechaVac = ? "
                                     "AND val(NroFormula) = ? ORDER BY NCod_Reg",
                                     {codEst, formats::dbDate(fecha), nro});
    if (filas.isEmpty()) return std::nullopt;
    for (const Row& r : filas) {
        FilaGuardada g;
        g.dni = r.text("CNroDNI");
        g.orden = r.text("CNroDNIOrd");
        g.ubigeo = r.text("CCod_Ubi");
        g.distrito = DevuelveValor(db, "CCodUbi", columnaDistrito, "T_Ubigeo", g.ubigeo, 1).toString();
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

}  // namespace registro
