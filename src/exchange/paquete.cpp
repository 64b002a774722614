/*
 * Describes the exchange package's six dBase tables, the names of their files and their field
 * lists. The lists are built once and shared by the lookups by table name and the list of file
 * names; the sender's code and package name are derived here too. A table added here must also be
 * added to the write order, which is a separate list.
 */
#include "exchange/paquete.h"

#include <stdexcept>

namespace paquete {

QString CodigoRemitente(const QString& tipo, qint64 codDisa, const QString& codRed, const QString& codMRed,
                        qint64 codEst) {
    // Worked example: level "3" with directorate 30, network "07" and micro-network "09" gives
    // "300709"; level "4" ignores every code but the establishment's.
    const QString disa = QString::number(codDisa);
    if (tipo == "1") return disa;
    if (tipo == "2") return disa + codRed;
    if (tipo == "3") return disa + codRed + codMRed;
    if (tipo == "4") return QString::number(codEst);
    return {};
}

QString NombrePaquete(const QString& tipo, const QString& codigoRemitente, const QDate& fin) {
    // Nothing separates the parts, so only their fixed widths mark where one ends; ddMMyyyy always
    // gives eight digits, with leading zeros.
    return tipo + codigoRemitente + fin.toString("ddMMyyyy");
}

namespace {

// Widths are the least ones; text fields grow to their longest value.
QList<CampoDbf> personal() {
    // Shared by INTEGRAN and VACUNA, so a change here alters both files. In each entry the first
    // name is the field in the file and the second is the local column.
    return {{"DNI", "DNI", 'C', 8},          {"CNombre", "CNombre", 'C', 100}, {"CApP_Int", "CApP_Int", 'C', 25},
            {"CApM_Int", "CApM_Int", 'C', 25}, {"CNom_Int", "CNom_Int", 'C', 50}, {"CCod_Est", "CCod_Est", 'C', 15},
            {"BChkEnvio", "BChkEnvio", 'N', 11}, {"codenviado", "codenviado", 'N', 11}};
}

QList<TablaDbf> crea() {
    const TablaDbf integran{"INTEGRAN", "INTEGRAN.DBF", "Integrante", personal()};
    // Where the local column name is longer than dBase's ten-character limit for field names, the
    // file field is shortened, as in CUsuCreaDN for CUsuCreaDNI.
    const TablaDbf regis{"REGIS", "REGIS.DBF", "RegisEn", {
        {"CCod_Est", "CCod_Est", 'N', 11},        {"NroFormula", "NroFormula", 'C', 6},
        {"DFechaVac", "DFechaVac", 'D', 8},       {"NCod_Reg", "NCod_Reg", 'N', 11},
        {"CNroDNI", "CNroDNI", 'C', 8},           {"CNroDNIOrd", "CNroDNIOrd", 'C', 2},
        {"CCod_INS", "CCod_INS", 'C', 2},         {"CCod_Ubi", "CCod_Ubi", 'C', 6},
        {"NroDosis", "NroDosis", 'N', 11},        {"CCod_GpoE", "CCod_GpoE", 'C', 2},
        {"Edad", "Edad", 'N', 11},                {"TipoEdad", "TipoEdad", 'C', 1},
        {"Sexo", "Sexo", 'C', 1},                 {"MesGes", "MesGes", 'N', 11},
        {"CCod_GRi", "CCod_GRi", 'N', 11},        {"CCod_CoMor", "CCod_CoMor", 'N', 11},
        {"CVacuDNI", "CVacuDNI", 'C', 8},         {"CSuperDNI", "CSuperDNI", 'C', 8},
        {"FecReg", "FecReg", 'D', 8},             {"HoraReg", "HoraReg", 'C', 8},
        {"CUsuCreaDN", "CUsuCreaDNI", 'C', 8},    {"CUsuModDNI", "CUsuModDNI", 'C', 8},
        {"FecMod", "FecMod", 'D', 8},             {"HoraMod", "HoraMod", 'C', 8},
        {"CTipo_Punt", "CTipo_Punto", 'C', 1},    {"CCod_DisaP", "CCod_DisaPunto", 'N', 11},
        {"CCod_REDPu", "CCod_REDPunto", 'C', 2},  {"CCod_MREDP", "CCod_MREDPunto", 'C', 2},
        {"CCod_EstPu", "CCod_EstPunto", 'N', 11}}};
    const TablaDbf vacuna{"VACUNA", "VACUNA.DBF", "T_Vacunador", personal()};
    const TablaDbf sistema{"SISTEMA", "SISTEMA.DBF", "T_Sistema", {
        {"CCod_Disa", "CCod_Disa", 'N', 11}, {"CAcro_DISA", "CAcro_DISA", 'C', 10}, {"CCod_RED", "CCod_RED", 'C', 2},
        {"CCod_MREC", "CCod_MREC", 'C', 2},  {"CTipo", "CTipo", 'C', 1},            {"CCOD_EST", "CCOD_EST", 'N', 11},
        {"CCOD_EST1", "CCOD_EST1", 'C', 15}, {"Fecha", "Fecha", 'C', 10},           {"Activo", "Activo", 'C', 1},
        {"NNro_Formu", "NNro_Formulario", 'N', 11}}};
    const TablaDbf elimina{"ELIMINA", "ELIMINA.DBF", "RegisEli", {
        {"CCod_Est", "CCod_Est", 'N', 11}, {"NroFormula", "NroFormula", 'C', 6}, {"DFechaVac", "DFechaVac", 'D', 8}}};
    // CCla_Usu carries the password's hash as stored (about a hundred characters).
    const TablaDbf usuario{"USUARIO", "USUARIO.DBF", "T_Usuario", {
        {"CUsuario", "CUsuario", 'C', 20}, {"CCla_Usu", "CCla_Usu", 'C', 128}, {"CApP_Usu", "CApP_Usu", 'C', 25},
        {"CApM_Usu", "CApM_Usu", 'C', 25}, {"CNombre", "CNombre", 'C', 50},    {"CNom_Usu", "CNom_Usu", 'C', 100},
        {"DNI", "DNI", 'C', 8},            {"DFecha", "DFecha", 'D', 8},       {"Activo", "Activo", 'N', 11}}};
    // This order is the archive order that Archivos() and Tablas() return.
    return {integran, regis, vacuna, sistema, elimina, usuario};
}

}  // namespace

const QList<TablaDbf>& Tablas() {
    // Built on the first call only; the returned references stay valid for the whole run.
    static const QList<TablaDbf> tablas = crea();
    return tablas;
}

QStringList Archivos() {
    QStringList out;
    for (const auto& t : Tablas()) out << t.archivo;
    return out;
}

const TablaDbf& Tabla(const QString& tabla) {
    for (const auto& t : Tablas())
        if (t.tabla.compare(tabla, Qt::CaseInsensitive) == 0) return t;
    throw std::invalid_argument("no such package table");
}

QStringList OrdenEscritura() { return {"SISTEMA", "INTEGRAN", "REGIS", "VACUNA", "USUARIO", "ELIMINA"}; }

}  // namespace paquete
