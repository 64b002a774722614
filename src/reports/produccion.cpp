#include "reports/produccion.h"

#include "core/descripcion.h"
#include "core/globales.h"
#include "core/jerarquia.h"
#include "platform/formats.h"
#include "reporting/habitosreporte.h"

namespace produccion {

namespace {

const QString kTodos = QStringLiteral("Todos");
const QString kNinguna = QStringLiteral(" Ninguna ");

// Both ends are inclusive, and each date goes through FechaFormula.
QString rangoFechas(const QString& campo, const QDate& desde, const QDate& hasta) {
    return " and {" + campo + "} >= " + FechaFormula(desde) + " and {" + campo + "} <= " + FechaFormula(hasta);
}

QString numero(qint64 n) { return QString::number(n); }

}  // namespace

QString Parametro(const QString& nombre, const QString& valor) { return nombre + " ; " + valor + "; TRUE"; }

bool TodosLosEstablecimientos(const QString& codigo) {
    // the all-establishments row is code 0, however the list writes it
    bool ok = false;
    const qint64 n = codigo.trimmed().toLongLong(&ok);
    return codigo.trimmed().isEmpty() || (ok && n == 0);
}

bool TodosLosCodigos(const QString& codigo) {
    // The code is trimmed, so " 00 " also means "all", unlike the exact match in nivel::Resuelve.
    const QString c = codigo.trimmed();
    return c.isEmpty() || c == QLatin1String("00");
}

Alcance AlcanceRed(const EleccionVacunador& e) {
    // The levels are checked top-down, and the first "all" decides. Red "03" with micro-network
    // "00" gives Red, whatever the establishment holds.
    if (TodosLosCodigos(e.red)) return Alcance::Directorate;
    if (TodosLosCodigos(e.microred)) return Alcance::Red;
    if (TodosLosEstablecimientos(e.establecimiento)) return Alcance::MicroRed;
    return Alcance::Establecimiento;
}

Seleccion ArmaSeleccionVacunador(const EleccionVacunador& e) {
    Seleccion s;
    QString red = kNinguna, microred = kNinguna, establecimiento = kTodos;
    QString nivel;
    // The directorate is compared as a bare number, while network and micro-network codes go
    // through TextoFormula.
    const QString disa = " and {T_Establec.CCod_DISA} = " + numero(e.disa);
    switch (e.nivel) {
    case Nivel::Red:
        switch (AlcanceRed(e)) {
        case Alcance::Directorate:
            red = microred = establecimiento = kTodos;
            nivel = disa;
            break;
        case Alcance::Red:
            red = e.textoRed;
            microred = establecimiento = kTodos;
            nivel = disa + " and {T_Establec.CCod_RED} = " + TextoFormula(e.red);
            break;
        case Alcance::MicroRed:
            red = e.textoRed;
            microred = e.textoMicroRed;
            establecimiento = kTodos;
            nivel = disa + " and {T_Establec.CCod_RED} = " + TextoFormula(e.red) +
                    " and {T_Establec.CCod_MRED} = " + TextoFormula(e.microred);
            break;
        case Alcance::Establecimiento:
            red = e.textoRed;
            microred = e.textoMicroRed;
            establecimiento = e.textoEstablecimiento;
            // The code is turned into a number: text that does not parse gives 0.
            nivel = disa + " and {T_Establec.CCod_Est} = " + numero(e.establecimiento.toLongLong());
            break;
        }
        s.archivo = "ProdVacu.rpt";
        break;
    case Nivel::Hospital:
        // Under Hospital the network and micro-network texts stay " Ninguna ".
        if (TodosLosEstablecimientos(e.establecimiento)) {
            // the all-establishments row: every hospital and institute of the directorate
            nivel = disa + " and ({T_Establec.CCodTEst} = '01' or {T_Establec.CCodTEst} = '04')";
        } else {
            establecimiento = e.textoEstablecimiento;
            nivel = disa + " and {T_Establec.CCod_Est} = " + numero(e.establecimiento.toLongLong());
        }
        s.archivo = "ProdVacu.rpt";
        break;
    case Nivel::Otros:
        // Institutions carry no directorate clause. A blank or "00" code selects every institution
        // whose code is not '01'.
        if (TodosLosCodigos(e.establecimiento)) {
            nivel = " and {Institucion.CCod_INS} <> '01'";
        } else {
            establecimiento = e.textoEstablecimiento;
            nivel = " and {Institucion.CUnionIns} = " + TextoFormula(e.establecimiento);
        }
        s.archivo = "ProdVacuNoDORVA.rpt";
        break;
    // The level clause stays empty, so the formula holds only the vaccinator, campaign day and
    // dates.
    case Nivel::Todos:
        s.archivo = "ProdVacuTotal.rpt";
        break;
    }

    const QString jornada = "{Registro.NJornada} = " + numero(e.jornada);
    // With no DNI the formula starts at the campaign day. With a DNI, the vaccinator clause comes
    // first.
    s.formula = e.dni.isEmpty() ? jornada : "{Registro.VacuDNI} = " + TextoFormula(e.dni) + " and " + jornada;
    s.formula += nivel + rangoFechas("Registro.Fecha", e.desde, e.hasta);

    // Eight parameters at indices 0 to 7, in this order.
    s.parametros << Parametro("descrireporte", DescripcionPrograma()) << Parametro("descridisa", e.nomDisa)
                 << Parametro("descrired", red) << Parametro("descrimicrored", microred)
                 << Parametro("descriestable", establecimiento)
                 << Parametro("fechaini", formats::shortDate(e.desde))
                 << Parametro("fechafin", formats::shortDate(e.hasta)) << Parametro("njornada", e.textoJornada);
    return s;
}

// No level and no establishment texts here: five parameters, and the dates filter on FecReg
// instead of Fecha.
Seleccion ArmaSeleccionDigitador(const EleccionDigitador& e) {
    Seleccion s;
    s.parametros << Parametro("descrireporte", DescripcionPrograma()) << Parametro("descridisa", e.nomDisa)
                 << Parametro("fechaini", formats::shortDate(e.desde))
                 << Parametro("fechafin", formats::shortDate(e.hasta)) << Parametro("njornada", e.textoJornada);
    const QString jornada = "{Registro.NJornada} = " + numero(e.jornada);
    s.formula = e.usuario.isEmpty() ? jornada : "{Registro.CUsuario} = " + TextoFormula(e.usuario) + " and " + jornada;
    // Applies the date range to FecReg, the registration date, instead of Fecha.
    s.formula += rangoFechas("Registro.FecReg", e.desde, e.hasta);
    s.archivo = "ProdDig.rpt";
    return s;
}

// ---------------------------------------------------------------------------

ResultSet Redes() {
    return gConexion.query("SELECT CCod_RED, " + ArmaEtiquetaCombo(NivelLista::Red) +
                               " FROM T_Red WHERE CCod_DISA = ? ORDER BY CCod_RED",
                           {gCodDisa});
}

ResultSet MicroRedes(const QString& red) {
    return gConexion.query("SELECT CCod_MREC, " + ArmaEtiquetaCombo(NivelLista::MicroRed) +
                               " FROM T_MicroRed WHERE CCod_DISA = ? AND CCod_RED = ? ORDER BY CCod_MREC",
                           {gCodDisa, red});
}

ResultSet Establecimientos(const QString& red, const QString& microred) {
    // Row 0 matches whatever the network, so it is always offered. It is ordered by name, so it
    // sits where its name sorts.
    return gConexion.query("SELECT CCod_Est, " + ArmaEtiquetaCombo(NivelLista::Establecimiento) +
                               " FROM T_Establec WHERE CCod_Est = 0 OR "
                               "(CCOD_DISA = ? AND CCOD_RED = ? AND CCOD_MRED = ?) ORDER BY CNom_EST",
                           {gCodDisa, red, microred});
}

ResultSet Hospitales() {
    // As with Establecimientos, row 0 is included beside the directorate's establishments of type
    // '01' or '04'.
    return gConexion.query("SELECT CCod_Est, CNom_EST FROM T_Establec WHERE CCod_Est = 0 OR "
                           "(CCOD_DISA = ? AND (CCodTEst = '01' OR CCodTEst = '04')) ORDER BY CNom_EST",
                           {gCodDisa});
}

ResultSet Instituciones() { return gConexion.query("SELECT CUnionIns, CDesIns FROM Institucion ORDER BY CDesIns"); }

ResultSet RedesSinEstado() {
    // The description comes as stored, with no label builder applied.
    return gConexion.query("SELECT CCod_RED, CDes_RED FROM T_Red WHERE CCod_DISA = ? ORDER BY CCod_RED", {gCodDisa});
}

ResultSet MicroRedesSinEstado(const QString& red) {
    // Also returns the directorate's micro-networks whose network code is "00".
    return gConexion.query("SELECT CCod_MREC, CDes_MRed FROM T_MicroRed WHERE CCod_DISA = ? AND "
                           "(CCod_RED = ? OR CCod_RED = '00') ORDER BY CCod_MREC",
                           {gCodDisa, red});
}

ResultSet EstablecimientosConTipo(const QString& red, const QString& microred) {
    return gConexion.query("SELECT CCod_Est, " +
                               jerarquia::EtiquetaEstablecimiento(jerarquia::Etiqueta::NombreSiempre) +
                               " FROM T_Establec WHERE CCod_Est = 0 OR (CCOD_DISA = ? AND CCOD_RED = ? AND "
                               "CCOD_MRED = ?) ORDER BY CNom_EST",
                           {gCodDisa, red, microred});
}

namespace {
// The column name is spliced into the SQL text, while the value is bound. Only the first match by
// rowid is kept. With no match, encontrado stays false and every text stays empty.
Usuario usuario(const char* columna, const QString& valor) {
    Usuario u;
    const ResultSet r = gConexion.query(QStringLiteral("SELECT DNI, CNom_Usu, CUsuario FROM T_Usuario WHERE %1 = ? "
                                                       "ORDER BY rowid LIMIT 1")
                                            .arg(QLatin1String(columna)),
                                        {valor});
    if (r.isEmpty()) return u;
    u.encontrado = true;
    u.dni = r[0].text("DNI");
    u.nombreCompleto = r[0].text("CNom_Usu");
    u.login = r[0].text("CUsuario");
    return u;
}
}  // namespace

Usuario UsuarioPorDni(const QString& dni) { return usuario("DNI", dni); }
Usuario UsuarioPorLogin(const QString& login) { return usuario("CUsuario", login); }

bool ExisteVacunador(const QString& dni) {
    // Only existence is asked; no vaccinator data is read.
    return !gConexion.query("SELECT 1 FROM T_Vacunador WHERE DNI = ? LIMIT 1", {dni}).isEmpty();
}

}  // namespace produccion
