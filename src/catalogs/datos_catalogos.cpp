// datos_catalogos.cpp — the catalog screens' reads and writes.
#include "catalogs/datos_catalogos.h"

#include "core/modulo.h"
#include "platform/formats.h"
#include "platform/passwords.h"

namespace catalogos {

namespace {

// A text made only of blanks becomes a null value, so the column is stored as NULL. Any other text
// is kept untrimmed: "  " gives NULL, while " X" stays " X".
QVariant textoONulo(const QString& t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(t); }

// True only for a non-empty text of ASCII digits. An empty code, blanks or a sign all fail, so
// such codes never reach the numeric lookup.
bool soloDigitos(const QString& t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

// rowid is returned as "fila" so that GrabaCuenta can update exactly the row that was found.
std::optional<Row> CuentaDeLogin(Database& db, const QString& login) {
    return db.queryOne("SELECT rowid AS fila, CUsuario, CCla_Usu FROM T_Usuario WHERE CUsuario = ?", {login});
}

bool TieneClave(Database& db, const QString& login) {
    const auto cuenta = CuentaDeLogin(db, login.trimmed());
    // False both when there is no such account and when its stored password counts as empty.
    return cuenta && !passwords::isEmpty((*cuenta)["CCla_Usu"]);
}

bool DniDeUsuarioExiste(Database& db, const QString& dni) {
    return db.queryOne("SELECT 1 FROM T_Usuario WHERE DNI = ?", {dni}).has_value();
}

ConsultasUsuario ConsultasDeUsuarios(Database& db) {
    ConsultasUsuario q;
    // The lambdas hold the connection by reference, so the returned lookups must not outlive db.
    q.loginExiste = [&db](const QString& login) { return CuentaDeLogin(db, login).has_value(); };
    q.dniExiste = [&db](const QString& dni) { return DniDeUsuarioExiste(db, dni); };
    return q;
}

void GrabaCuenta(Database& db, const DatosUsuario& d, bool guardaClave, const QDate& hoy) {
    // The column and value lists are built in step and must stay aligned. CNom_Usu joins the
    // untrimmed parts: ("PEREZ", "", "ANA") gives "PEREZ  ANA". CNombre is stored trimmed and
    // never as NULL, and every save sets Activo to 1.
    const QString P = d.paterno, M = d.materno, N = d.nombre;
    const QString completo = P + " " + M + " " + N;
    QStringList columnas{"CNom_Usu", "CApP_Usu", "CApM_Usu", "CNombre", "DFecha", "Activo"};
    QVariantList valores{textoONulo(completo), textoONulo(P), textoONulo(M), N.trimmed(), formats::dbDate(hoy), 1};
    // Without guardaClave no CCla_Usu column is written, so a modification leaves the stored
    // password untouched.
    if (guardaClave) {
        columnas << "CCla_Usu";
        valores << passwords::hash(d.clave);
    }
    if (d.nuevo) {
        columnas << "CUsuario" << "DNI";
        // The login is stored trimmed and in lower case: " JPerezG" becomes "jperezg".
        valores << d.login.trimmed().toLower() << d.dni;
        db.prepareInsert("T_Usuario", columnas).run(valores);
        return;
    }
    // The document is rewritten on a modification only while the first-run values are in force.
    if (d.primeraVez) {
        columnas << "DNI";
        valores << d.dni;
    }
    // The account is found again by its trimmed login, and its rowid is bound last to match the
    // trailing WHERE. With no such account, a null value is bound in its place.
    const auto cuenta = CuentaDeLogin(db, d.login.trimmed());
    QStringList asignaciones;
    // Builds "CNom_Usu = ?, …" in the same order as valores, so each value lands in its column.
    for (const QString& c : columnas) asignaciones << c + " = ?";
    valores << (cuenta ? (*cuenta)["fila"] : QVariant());
    db.exec("UPDATE T_Usuario SET " + asignaciones.join(", ") + " WHERE rowid = ?", valores);
}

bool PuntoConfigurado(Database& db) {
    // Configured means T_Sistema has a row whose CTipo is not blank.
    const auto sistema = db.queryOne("SELECT CTipo FROM T_Sistema");
    return sistema && !sistema->text("CTipo").trimmed().isEmpty();
}

FichaPersona LeePersona(Database& db, const QString& tabla, const QString& dni) {
    // The table name is pasted into the SQL text; only the document is bound. With no row, every
    // field comes back as "".
    const auto fila = db.queryOne("SELECT CApP_Int, CApM_Int, CNom_Int, CCod_Est FROM " + tabla + " WHERE DNI = ?", {dni});
    if (!fila) return {};
    return {fila->text("CApP_Int"), fila->text("CApM_Int"), fila->text("CNom_Int"), fila->text("CCod_Est")};
}

QString NombreEstablecimientoAsignado(Database& db, const QString& codigo) {
    const QVariant nombre = DevuelveValor(db, "CCOD_EST", "CNOM_EST", "TEstablec", codigo, 2);
    return SinFila(nombre) ? QString("0") : nombre.toString().trimmed();
}

bool DniDePersonaExiste(Database& db, const QString& tabla, const QString& dni) {
    return db.queryOne("SELECT 1 FROM " + tabla + " WHERE DNI = ?", {dni}).has_value();
}

ConsultasPersona ConsultasDePersonas(Database& db, const QString& tabla, qint64 disa) {
    ConsultasPersona q;
    q.dniExiste = [&db, tabla](const QString& dni) { return DniDePersonaExiste(db, tabla, dni); };
    q.establecimientoExiste = [&db, disa](const QString& codigo) {
        // A code with any non-digit is rejected before conversion. The code is then compared as a
        // number, so "0123" matches establishment 123.
        if (!soloDigitos(codigo)) return false;
        return db.queryOne("SELECT 1 FROM T_Establec WHERE CCOD_DISA = ? AND CCod_Est = ?", {disa, codigo.toLongLong()})
            .has_value();
    };
    q.institucionExiste = [&db](const QString& codigo) {
        // The institution exists when the lookup on Institucion finds a row for the code.
        return !SinFila(DevuelveValor(db, "CUnionIns", "CDesIns", "Institucion", codigo, 1));
    };
    return q;
}

QString GrabaPersona(Database& db, const QString& tabla, const QString& columnaRegistro, const DatosPersona& d) {
    const QString dni = d.dni.trimmed();
    const QString P = d.paterno.trimmed(), M = d.materno.trimmed(), N = d.nombres.trimmed();
    // Shared by all three branches, in the order of columnas after DNI. CApM_Int is NULL for a
    // blank maternal surname, and BChkEnvio and codenviado are reset to 0 on every save.
    const QVariantList datos{P + " " + M + " " + N, P, M.isEmpty() ? QVariant() : QVariant(M), N,
                             d.establecimiento.trimmed(), 0, 0};
    const QStringList columnas{"DNI", "CNombre", "CApP_Int", "CApM_Int", "CNom_Int", "CCod_Est", "BChkEnvio", "codenviado"};

    // A new person: a single insert inside a transaction.
    if (!d.modifica) {
        Transaction t(db);
        db.prepareInsert(tabla, columnas).run(QVariantList{dni} + datos);
        t.commit();
    } else if (!CambiaDocumento(d)) {
        // Same document: one update of the existing row, with no transaction.
        db.exec("UPDATE " + tabla +
                    " SET CNombre = ?, CApP_Int = ?, CApM_Int = ?, CNom_Int = ?, CCod_Est = ?, "
                    "BChkEnvio = ?, codenviado = ? WHERE DNI = ?",
                datos + QVariantList{d.dni});
    } else {
        // The person moves to the new document together with every
        // formulario row that names it: all of it or none.
        Transaction t(db);
        // The new row is inserted before the old one is deleted, and Registro is repointed in
        // between. If any step throws, the transaction is not committed.
        db.prepareInsert(tabla, columnas).run(QVariantList{dni} + datos);
        db.exec("UPDATE Registro SET " + columnaRegistro + " = ? WHERE " + columnaRegistro + " = ?",
                {dni, d.dniAnterior});
        db.exec("DELETE FROM " + tabla + " WHERE DNI = ?", {d.dniAnterior});
        t.commit();
    }
    // Returns the trimmed document, which the screen then shows.
    return dni;
}

}  // namespace catalogos
