// tst_frmreporte_siembra.h — the registrations that the report screens of the
// earlier card layout are tested over, and choosing a list's row by its code.
#pragma once
#include "core/globales.h"
#include "platform/appfolder.h"
#include "platform/report.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QComboBox>
#include <QtTest>

namespace {

// Registrations of the earlier card layout (Fecha, NJornada, CFormato, VacuDNI,
// card and names, tally columns; doses as text) and of the current one.
inline void siembra() {
    gConexion.exec(
        "INSERT INTO Registro (CCod_Est, NroFormula, Fecha, NJornada, CFormato, VacuDNI, NroCarnet, Nombre, Apellidos, "
        "CDireccion, Edad, TipoEdad, Sexo, NroDosis, CCod_Ubi, CCod_INS, NCod_Reg, CCod_DisaPunto, NGrp1h, NGrp1m) VALUES "
        "(1102, '000010', '2010-05-03', 1, 1, '40000001', 'DVV0000001', 'ANA', 'QUISPE MAMANI', 'JR. LIMA 100', 8, 'M', "
        " 'F', 'P', '010101', '01', 1, 11, NULL, NULL),"
        "(1104, '000011', '2010-05-04', 1, 1, '40000002', 'DVV0000002', 'LUIS', 'CONDORI', 'CALLE REAL 2', 5, 'A', 'M', "
        " 3, '010102', '01', 1, 11, NULL, NULL),"
        "('ESS0001', '000012', '2010-05-05', 1, 2, '40000001', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'P', "
        " '010201', '02', 1, 11, 2, 3),"
        "(1101, '000013', '2010-05-06', 1, 1, '40000002', 'DVV0000003', 'MARIA', 'ROJAS', 'AV. SOL 5', 30, 'A', 'F', "
        " '3', '010101', '01', 1, 11, NULL, NULL),"
        "('PNP0001', '000015', '2010-05-07', 1, 1, '40000002', 'DVV0000005', 'PEDRO', 'SALAS', 'AV. POLICIA 1', 40, "
        " 'A', 'M', 'P', '010101', '03', 1, 11, NULL, NULL),"
        "(1102, '000014', '2010-07-06', 2, 1, '40000001', 'DVV0000004', 'ROSA', 'HUAMAN', 'JR. PUNO 8', 7, 'A', 'F', "
        " 'P', '010101', '01', 1, 11, NULL, NULL)");
    gConexion.exec(
        "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, NroDosis, Edad, TipoEdad, "
        "Sexo, CCod_Ubi, CCod_INS, CCod_GRi, CCod_CoMor, CCod_GpoE, CVacuDNI) VALUES "
        "(1102, '000020', '2010-05-10', 1, '01234567', '00', 1, 30, 'A', 'F', '010101', '01', 1, 1, '06', '40000001'),"
        "(1201, '000021', '2010-05-10', 1, '07654321', '00', 2, 8, 'M', 'M', '010201', '01', 6, 1, '01', '40000002')");
}

// The rows that mean "all" where a catalog may hold them, and two vaccinators.
inline void siembraCatalogos() {
    gConexion.exec("INSERT INTO T_Red (CCod_DISA, CCod_RED, CDes_RED, REDCEST) VALUES (11, '00', 'TODAS', '1')");
    gConexion.exec("INSERT INTO T_MicroRed (CCod_DISA, CCod_RED, CCod_MREC, CDes_MRed, MRECEST) VALUES "
                   "(11, '01', '00', 'TODAS', '1')");
    gConexion.exec("INSERT INTO Institucion (CCod_INS, CUnionIns, CDesIns) VALUES ('00', '00', 'TODAS')");
    gConexion.exec("INSERT INTO T_Vacunador (DNI, CNombre) VALUES ('40000001', 'PEREZ SOTO JUAN'), "
                   "('40000002', 'DIAZ LUNA ROSA')");
}

inline void eligeCodigo(QComboBox* c, const QString& codigo) {
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toString() == codigo) {
            c->setCurrentIndex(i);
            return;
        }
    QFAIL(qPrintable("no row " + codigo + " in " + c->objectName()));
}

// Every field that a report file declares says in its note where it comes
// from (a column of either layout, or a value derived from the current one),
// and a formula naming it runs over the registrations of both layouts.
inline void compruebaCampos(const QString& archivo) {
    QFile f(appfolder::file(archivo));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonArray campos = QJsonDocument::fromJson(f.readAll()).object().value("fields").toArray();
    QVERIFY(campos.size() >= 15);
    const report::Definition def = report::Definition::load(appfolder::file(archivo));
    for (const auto c : campos) {
        const QJsonObject o = c.toObject();
        const QString nombre = o.value("name").toString();
        QVERIFY2(!o.value("note").toString().isEmpty(), qPrintable(nombre));
        const QString tipo = o.value("type").toString();
        const QString literal =
            tipo == "date" ? "#05/03/2010#" : tipo == "boolean" ? "True" : tipo == "number" ? "1" : "'1'";
        const QString formula = "{" + nombre + "} = " + literal + " or {" + nombre + "} <> " + literal;
        report::Run run(gConexion, def, formula, {});
        QVERIFY2(run.pageCount() >= 1, qPrintable(formula));
    }
}

}  // namespace
