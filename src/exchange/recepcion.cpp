#include "exchange/recepcion.h"

#include "core/globales.h"
#include "core/modulo.h"
#include "exchange/anchos.h"
#include "exchange/paquete.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/scopeguard.h"

#include <QDate>
#include <QRegularExpression>
#include <functional>
#include <limits>

namespace recepcion {

const ArchivoIntercambio& Paquete() {
    static const ArchivoIntercambio a = [] {
        ArchivoIntercambio p;
        // Temporary tables of the connection: nothing of a receive but its
        // merge ever reaches the database file.
        for (const char* t : {"INTEGRAN", "VACUNA", "REGIS", "ELIMINA", "USUARIO", "SISTEMA"}) {
            TablaDbf tabla = paquete::Tabla(QLatin1String(t));
            tabla.temporal = true;
            p.importacion << tabla;
        }
        p.verificacion = {"INTEGRAN.DBF", "USUARIO.DBF", "REGIS.DBF", "VACUNA.DBF", "ELIMINA.DBF", "SISTEMA.DBF"};
        p.borrado = {"INTEGRAN.DBF", "USUARIO.DBF", "REGIS.DBF", "VACUNA.DBF", "SISTEMA.DBF", "ELIMINA.DBF"};
        p.eliminacion = {"INTEGRAN", "USUARIO", "REGIS", "VACUNA", "ELIMINA", "SISTEMA"};
        p.finEstado = ".zip ";
        p.corrida = "recepcion";
        return p;
    }();
    return a;
}

Punto PuntoActual() {
    return {gTipo.toString().trimmed(), gCodDisa.toLongLong(), gCodRed.toString().trimmed(),
            gCodMRed.toString().trimmed(), gCodEst};
}

namespace {

const QString kOtraDisa = QStringLiteral(" No se puede recibir el archivo, por que pertenece a la DISA/DIRESA ");

// ---- The check of every received value ------------------------------------

// What a field must hold. Widths and ranges of the column it is written
// into come on top, from anchos.h.
enum class Clase {
    Digitos,      // exactly `ancho` digits (blanks around ignored)
    Texto,        // any text
    Entero,       // a whole number from `minimo` to `maximo`
    Fecha,        // a valid day, "yyyy-MM-dd" as imported
    Hora,         // "hh:mm:ss"
    Opcion        // one of the characters of `opciones`
};

struct Regla {
    const char* campo;
    Clase clase;
    bool requerido = true;
    int ancho = 0;
    qint64 minimo = 0;
    qint64 maximo = 0;
    const char* opciones = "";
};

Regla digitos(const char* c, int n, bool req = true) { return {c, Clase::Digitos, req, n}; }
Regla texto(const char* c, bool req = false) { return {c, Clase::Texto, req}; }
Regla entero(const char* c, qint64 a, qint64 b, bool req = true) { return {c, Clase::Entero, req, 0, a, b}; }
Regla fecha(const char* c, bool req = true) { return {c, Clase::Fecha, req}; }
Regla hora(const char* c, bool req = true) { return {c, Clase::Hora, req}; }
Regla opcion(const char* c, const char* o) { return {c, Clase::Opcion, true, 1, 0, 0, o}; }

constexpr qint64 kCodigoMaximo = std::numeric_limits<qint32>::max();

QList<Regla> reglasPersonal() {
    return {digitos("DNI", 8), texto("CApP_Int"), texto("CApM_Int"), texto("CNom_Int"),
            texto("CCod_Est"), entero("BChkEnvio", -1, 1, false), entero("codenviado", -1, 1, false)};
}

struct ReglasTabla {
    const char* tabla;
    QList<Regla> reglas;
};

const QList<ReglasTabla>& Reglas() {
    static const QList<ReglasTabla> r = {
        {"SISTEMA",
         {entero("CCod_Disa", 1, 999999), texto("CCod_RED"), texto("CCod_MREC"), opcion("CTipo", "1234"),
          entero("CCOD_EST", 0, kCodigoMaximo, false), entero("NNro_Formu", 0, 999999, false)}},
        {"ELIMINA", {entero("CCod_Est", 0, kCodigoMaximo), digitos("NroFormula", 6), fecha("DFechaVac")}},
        {"INTEGRAN", reglasPersonal()},
        {"VACUNA", reglasPersonal()},
        {"USUARIO",
         {digitos("DNI", 8), texto("CUsuario", true), texto("CCla_Usu"), texto("CApP_Usu"),
          texto("CApM_Usu"), texto("CNombre"), texto("CNom_Usu"), fecha("DFecha", false),
          entero("Activo", 0, 1, false)}},
        {"REGIS",
         {entero("CCod_Est", 0, kCodigoMaximo), digitos("NroFormula", 6), fecha("DFechaVac"),
          // A person without a document is written with the empty text and
          // the child order "00"; a document that is there has eight digits.
          entero("NCod_Reg", 1, 9999), digitos("CNroDNI", 8, false), digitos("CNroDNIOrd", 2, false),
          texto("CCod_INS"), texto("CCod_Ubi"), entero("NroDosis", 1, 2), texto("CCod_GpoE"),
          entero("Edad", 0, 150), opcion("TipoEdad", "AM"), opcion("Sexo", "MF"), entero("MesGes", 0, 10),
          entero("CCod_GRi", 0, 9999), entero("CCod_CoMor", 0, 9999), texto("CVacuDNI"),
          texto("CSuperDNI"), fecha("FecReg"), hora("HoraReg"), texto("CUsuCreaDN"),
          texto("CUsuModDNI"), fecha("FecMod", false), hora("HoraMod", false), opcion("CTipo_Punt", "1234"),
          entero("CCod_DisaP", 0, 999999), texto("CCod_REDPu"), texto("CCod_MREDP"),
          entero("CCod_EstPu", 0, kCodigoMaximo)}},
    };
    return r;
}

bool todosDigitos(const QString& t) {
    for (QChar c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

bool esEntero(const QVariant& v, qint64* n) {
    bool ok = false;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        *n = v.toLongLong();
        return true;
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (d != double(qint64(d))) return false;
        *n = qint64(d);
        return true;
    }
    default:
        *n = v.toString().trimmed().toLongLong(&ok);
        return ok;
    }
}

bool horaValida(const QString& t) {
    static const QRegularExpression forma(QStringLiteral("^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$"));
    return forma.match(t).hasMatch() && t.left(2).toInt() < 24;
}

// True when the value passes; an absent (Null) value passes only when not required.
bool cumple(const Regla& r, const QVariant& v) {
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return !r.requerido;
    const QString t = v.toString().trimmed();
    switch (r.clase) {
    case Clase::Digitos:
        return t.size() == r.ancho && todosDigitos(t);
    case Clase::Texto:
        return true;
    case Clase::Entero: {
        qint64 n = 0;
        return esEntero(v, &n) && n >= r.minimo && n <= r.maximo;
    }
    case Clase::Fecha:
        return t.size() == 10 && QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid();
    case Clase::Hora:
        return horaValida(t);
    case Clase::Opcion:
        return t.size() == 1 && QByteArray(r.opciones).contains(t.at(0).toUpper().toLatin1()) &&
               t == t.toUpper();
    }
    return false;
}

// The value as the file holds it: "vacío" only for a field left blank.
QString muestra(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("vacío");
    return '"' + v.toString() + '"';
}

QString archivoDe(const char* tabla) { return paquete::Tabla(QLatin1String(tabla)).archivo; }

// The width or range of the local column a field of the package is written
// into: REGIS goes into Registro, every other file into the table it was
// made from.
const anchos::Ancho* anchoDe(const char* tabla, const char* campo) {
    const TablaDbf& t = paquete::Tabla(QLatin1String(tabla));
    const QString destino = t.tabla == QLatin1String("REGIS") ? QStringLiteral("Registro") : t.origen;
    for (const CampoDbf& c : t.campos)
        if (c.campo.compare(QLatin1String(campo), Qt::CaseInsensitive) == 0) return anchos::De(destino, c.columna);
    return nullptr;
}

// Fields that the merge writes with their blanks trimmed.
bool seRecorta(const char* tabla, const char* campo) {
    static const QStringList regis{"CNroDNI", "CNroDNIOrd", "CCod_GpoE", "CUsuModDNI", "HoraMod"};
    return qstrcmp(tabla, "SISTEMA") != 0 && qstrcmp(tabla, "ELIMINA") != 0 &&
           (qstrcmp(campo, "DNI") == 0 || (qstrcmp(tabla, "REGIS") == 0 && regis.contains(QLatin1String(campo))));
}

[[noreturn]] void rechaza(const char* tabla, qint64 fila, const char* campo, const QString& detalle) {
    throw PaqueteRechazado(
        QStringLiteral("No se puede recibir el archivo: %1, fila %2, campo %3, tiene un dato no válido (%4).")
            .arg(archivoDe(tabla))
            .arg(fila)
            .arg(QLatin1String(campo), detalle));
}

void validaTabla(Database& db, const ReglasTabla& rt) {
    QStringList columnas;
    for (const Regla& r : rt.reglas) columnas << '"' + QLatin1String(r.campo) + '"';
    const QString tabla = QLatin1String(rt.tabla);
    const bool regis = tabla == QLatin1String("REGIS");
    const int modificador = regis ? int(columnas.indexOf("\"CUsuModDNI\"")) : -1;
    QList<const anchos::Ancho*> anchosDe;
    QList<bool> recortes;
    for (const Regla& r : rt.reglas) {
        anchosDe << anchoDe(rt.tabla, r.campo);
        recortes << seRecorta(rt.tabla, r.campo);
    }
    qint64 fila = 0;
    db.forEachRow("SELECT " + columnas.join(", ") + " FROM \"" + tabla + "\" ORDER BY rowid", {}, [&](const Row& row) {
        ++fila;
        const bool modificada = modificador >= 0 && !row[modificador].toString().trimmed().isEmpty();
        for (int i = 0; i < rt.reglas.size(); ++i) {
            const Regla& r = rt.reglas[i];
            // FecMod and HoraMod of a row never modified are not read.
            if (regis && !modificada && (qstrcmp(r.campo, "FecMod") == 0 || qstrcmp(r.campo, "HoraMod") == 0))
                continue;
            if (!cumple(r, row[i])) rechaza(rt.tabla, fila, r.campo, muestra(row[i]));
            if (!anchosDe[i]) continue;
            // Never cut: a value its column cannot hold refuses the package.
            const QVariant& v = row[i];
            const QVariant guardado = recortes[i] && v.typeId() == QMetaType::QString ? QVariant(v.toString().trimmed()) : v;
            const QString por = anchos::Excede(*anchosDe[i], guardado);
            if (!por.isEmpty()) rechaza(rt.tabla, fila, r.campo, muestra(v) + ": " + por);
        }
    });
    // A package without its sender's row is nobody's: refused as another directorate's.
    if (tabla == QLatin1String("SISTEMA") && fila == 0) throw PaqueteRechazado(kOtraDisa);
}

// ---- Rows that the merge takes by a key ------------------------------------

// A key that may not repeat within a file: a formulario's row by its
// establishment, number, day and row number. A received formulario replaces
// the local one whole, so two rows under one key would both be written and
// the person counted twice. Supervisors, vaccinators and accounts have no
// such key here: they are added or updated by document one row at a time,
// so a document repeated in the package is simply overwritten by its later
// rows and the last one wins (a login held twice is settled by the accounts'
// own rule).
struct ClaveUnica {
    const char* tabla;
    QStringList valores;   // the key, as the merge compares it
    std::function<QString(const Row&)> nombra;    // what the repeated key is, in words
};

const QList<ClaveUnica>& ClavesUnicas() {
    static const QList<ClaveUnica> c = {
        {"REGIS", {"CCod_Est", "trim(NroFormula)", "DFechaVac", "NCod_Reg"},
         [](const Row& f) {
             return QStringLiteral("la fila %1 del formulario %2 (establecimiento %3, día %4)")
                 .arg(f[3].toString(), f[1].toString(), f[0].toString(), formats::shortDateFromDb(f[2]));
         }},
    };
    return c;
}

// One grouping of the whole file: the repeated key met first in the file
// refuses the package, naming the first two rows that carry it.
void rechazaRepetidos(Database& db, const ClaveUnica& clave) {
    const QString tabla = '"' + QLatin1String(clave.tabla) + '"';
    const QString lista = clave.valores.join(", ");
    const auto repetida = db.queryOne("SELECT " + lista + ", min(rowid) FROM " + tabla + " GROUP BY " + lista +
                                      " HAVING count(*) > 1 ORDER BY min(rowid) LIMIT 1");
    if (!repetida) return;
    const int n = int(clave.valores.size());
    const qint64 primera = (*repetida)[n].toLongLong();
    QStringList iguales;
    QVariantList valores;
    for (int i = 0; i < n; ++i) {
        iguales << clave.valores[i] + " IS ?";
        valores << (*repetida)[i];
    }
    const qint64 segunda = db.scalar("SELECT min(rowid) FROM " + tabla + " WHERE rowid > ? AND " + iguales.join(" AND "),
                                     QVariantList{primera} + valores)
                               .toLongLong();
    throw PaqueteRechazado(QStringLiteral("No se puede recibir el archivo: %1, filas %2 y %3, repiten %4.")
                               .arg(archivoDe(clave.tabla))
                               .arg(primera)
                               .arg(segunda)
                               .arg(clave.nombra(*repetida)));
}

// ---- The upserts ----------------------------------------------------------

// "A B C" from the three parts, an absent part as the empty text.
QString nombreCompleto(const Row& f) {
    return f.text("CApP_Int") + ' ' + f.text("CApM_Int") + ' ' + f.text("CNom_Int");
}

void actualizaPersonal(Database& db, const QString& origen, const QString& destino) {
    Statement actualiza(db, "UPDATE " + destino +
                                " SET CApP_Int = ?, CApM_Int = ?, CNom_Int = ?, CNombre = ?, CCod_Est = ?, "
                                "BChkEnvio = ?, codenviado = ? WHERE rowid = (SELECT min(rowid) FROM " +
                                destino + " WHERE DNI = ?)");
    Statement inserta = db.prepareInsert(
        destino, {"DNI", "CApP_Int", "CApM_Int", "CNom_Int", "CNombre", "CCod_Est", "BChkEnvio", "codenviado"});
    const ResultSet filas = db.query("SELECT DNI, CApP_Int, CApM_Int, CNom_Int, CCod_Est, BChkEnvio, codenviado FROM " +
                                     origen + " ORDER BY rowid");
    for (const Row& f : filas) {
        const QVariantList datos{f.value("CApP_Int"), f.value("CApM_Int"), f.value("CNom_Int"), nombreCompleto(f),
                                 f.value("CCod_Est"), f.value("BChkEnvio"), f.value("codenviado")};
        const QString dni = f.text("DNI").trimmed();
        if (actualiza.run(QVariantList(datos) << dni) == 0) inserta.run(QVariantList{dni} + datos);
    }
}

}  // namespace

void ValidaPaquete(Database& db) {
    for (const ReglasTabla& rt : Reglas()) validaTabla(db, rt);
    for (const ClaveUnica& c : ClavesUnicas()) rechazaRepetidos(db, c);
}

void VerificaRemitente(Database& db, const Punto& receptor) {
    const auto s = db.queryOne("SELECT CCod_Disa, CCod_RED, CCod_MREC, CTipo, CCOD_EST FROM SISTEMA ORDER BY rowid LIMIT 1");
    if (!s) throw PaqueteRechazado(kOtraDisa);
    const qint64 disa = s->number("CCod_Disa");
    if (disa != receptor.codDisa) {
        const QString codigo = QString::number(disa);
        const QVariant nombre = DevuelveValor(db, "CCod_DISA", "CNom_DISA", "T_DISAS", codigo, 2);
        const QString texto = SinFila(nombre) || nombre.toString().trimmed().isEmpty() ? codigo : nombre.toString();
        throw PaqueteRechazado(kOtraDisa + texto);
    }
    const QString red = s->text("CCod_RED").trimmed();
    const QString mred = s->text("CCod_MREC").trimmed();
    const int nivel = receptor.tipo.toInt();
    bool dentro = true;
    if (nivel >= 2 && red != receptor.codRed) dentro = false;
    if (nivel >= 3 && mred != receptor.codMRed) dentro = false;
    if (nivel >= 4 && s->number("CCOD_EST") != receptor.codEst) dentro = false;
    if (!dentro)
        throw PaqueteRechazado(
            QStringLiteral(" No se puede recibir el archivo, por que pertenece a otro punto de digitación "
                           "(Red %1, Microred %2, Establecimiento %3)")
                .arg(red.isEmpty() ? QStringLiteral("--") : red, mred.isEmpty() ? QStringLiteral("--") : mred)
                .arg(s->number("CCOD_EST")));
}

void ActualizaVacunadores(Database& db) { actualizaPersonal(db, "VACUNA", "T_Vacunador"); }

void ActualizaIntegrantes(Database& db) { actualizaPersonal(db, "INTEGRAN", "Integrante"); }

QStringList ActualizaUsuarios(Database& db) {
    const QString dniAdmin = db.scalar("SELECT DNI FROM T_Usuario WHERE CUsuario = 'ADMIN' ORDER BY rowid LIMIT 1")
                                 .toString()
                                 .trimmed();
    Statement choca(db, "SELECT 1 FROM T_Usuario WHERE CUsuario = ? AND (DNI IS NULL OR DNI <> ?) LIMIT 1");
    Statement actualiza(db, "UPDATE T_Usuario SET CUsuario = ?, CCla_Usu = ?, CNom_Usu = ?, CApP_Usu = ?, "
                            "CApM_Usu = ?, CNombre = ?, DFecha = ?, Activo = ? "
                            "WHERE rowid = (SELECT min(rowid) FROM T_Usuario WHERE DNI = ?)");
    Statement inserta = db.prepareInsert(
        "T_Usuario", {"DNI", "CUsuario", "CCla_Usu", "CNom_Usu", "CApP_Usu", "CApM_Usu", "CNombre", "DFecha", "Activo"});
    QStringList omitidas;
    const auto omite = [&](const QString& login, const QString& dni, const QString& porque) {
        omitidas << QStringLiteral("- %1 (DNI %2): %3").arg(login.trimmed(), dni.isEmpty() ? QStringLiteral("--") : dni, porque);
    };
    const ResultSet filas = db.query("SELECT DNI, CUsuario, CCla_Usu, CNom_Usu, CApP_Usu, CApM_Usu, CNombre, DFecha, "
                                     "Activo FROM USUARIO ORDER BY rowid");
    for (const Row& f : filas) {
        const QString dni = f.text("DNI").trimmed();
        const QString login = f.text("CUsuario");
        // The local administrator is never created, renamed or changed by a package.
        if (login.trimmed().compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0) {
            omite(login, dni, QStringLiteral("es la cuenta del administrador, que nunca se toma de un paquete"));
            continue;
        }
        if (!dniAdmin.isEmpty() && dni == dniAdmin) {
            omite(login, dni, QStringLiteral("su documento es el del administrador de esta instalación"));
            continue;
        }
        // A login that another person holds here stays theirs.
        if (!choca.query({login, dni}).isEmpty()) {
            omite(login, dni, QStringLiteral("ese usuario ya pertenece a otra persona en esta instalación"));
            continue;
        }
        const QVariantList datos{login,
                                 f.value("CCla_Usu"),
                                 f.value("CNom_Usu"),
                                 f.value("CApP_Usu"),
                                 f.value("CApM_Usu"),
                                 f.value("CNombre"),
                                 f.value("DFecha"),
                                 f.value("Activo")};
        if (actualiza.run(QVariantList(datos) << dni) == 0) inserta.run(QVariantList{dni} + datos);
    }
    return omitidas;
}

qint64 MayorNroFormula(Database& db) {
    // From the top of the index on NroFormula: the six-digit numbers lie
    // between '000000' and '999999' in text order, so the walk down from the
    // top stops at the first one, whatever the number of rows.
    return db.scalar("SELECT NroFormula FROM Registro WHERE NroFormula BETWEEN '000000' AND '999999' "
                     "AND NroFormula GLOB '[0-9][0-9][0-9][0-9][0-9][0-9]' ORDER BY NroFormula DESC LIMIT 1")
        .toString()
        .toLongLong();
}

Resultado adicionar(Database& db, const Punto& receptor, const std::function<void(int)>& avance) {
    const auto paso = [&](int p) {
        if (avance) avance(p);
    };
    paso(0);
    // Whose package, and is every row of it sound: nothing is written before both.
    ValidaPaquete(db);
    VerificaRemitente(db, receptor);
    paso(25);

    Resultado r;
    Transaction t(db);

    // Deletions first, logged so that they travel one level further up.
    r.eliminaciones = db.scalar("SELECT count(*) FROM (SELECT DISTINCT CCod_Est, NroFormula, DFechaVac FROM ELIMINA)").toInt();
    db.exec("INSERT INTO RegisEli (CCod_Est, NroFormula, DFechaVac) "
            "SELECT DISTINCT e.CCod_Est, e.NroFormula, e.DFechaVac FROM ELIMINA e WHERE NOT EXISTS "
            "(SELECT 1 FROM RegisEli l WHERE l.CCod_Est = e.CCod_Est AND l.NroFormula = e.NroFormula "
            "AND l.DFechaVac = e.DFechaVac)");
    db.exec("DELETE FROM Registro WHERE rowid IN (SELECT r.rowid FROM ELIMINA e JOIN Registro r "
            "ON r.CCod_Est = e.CCod_Est AND r.DFechaVac = e.DFechaVac AND r.NroFormula = e.NroFormula)");
    paso(35);

    db.exec("DROP TABLE IF EXISTS temp.RecepcionClaves");
    db.exec("CREATE TEMP TABLE RecepcionClaves (CCod_Est INTEGER, NroFormula TEXT COLLATE NOCASE, "
            "DFechaVac TEXT COLLATE NOCASE)");
    r.formularios = db.exec("INSERT INTO temp.RecepcionClaves SELECT DISTINCT CCod_Est, NroFormula, DFechaVac FROM REGIS");
    if (r.formularios == 0) {
        db.exec("DROP TABLE temp.RecepcionClaves");
        t.commit();
        paso(100);
        r.sinDatos = true;
        r.mensaje = QStringLiteral("NO EXISTE DATOS...\nEliminaciones aplicadas: %1").arg(r.eliminaciones);
        return r;
    }

    ActualizaVacunadores(db);
    ActualizaIntegrantes(db);
    r.cuentasOmitidas = ActualizaUsuarios(db);
    paso(45);

    // Each received formulario replaces the local one whole.
    db.exec("DELETE FROM Registro WHERE rowid IN (SELECT r.rowid FROM temp.RecepcionClaves k JOIN Registro r "
            "ON r.CCod_Est = k.CCod_Est AND r.DFechaVac = k.DFechaVac AND r.NroFormula = k.NroFormula)");
    paso(60);
    r.filas = db.exec(
        "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, CCod_Ubi, "
        "NroDosis, CCod_GpoE, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, CSuperDNI, FecReg, "
        "HoraReg, CUsuCreaDNI, CUsuModDNI, FecMod, HoraMod, CTipo_Punto, CCod_DisaPunto, CCod_REDPunto, "
        "CCod_MREDPunto, CCod_EstPunto) "
        "SELECT CCod_Est, NroFormula, DFechaVac, NCod_Reg, ifnull(trim(CNroDNI), ''), "
        "ifnull(nullif(trim(CNroDNIOrd), ''), '00'), ifnull(CCod_INS, ''), ifnull(CCod_Ubi, ''), NroDosis, "
        "ifnull(trim(CCod_GpoE), ''), Edad, ifnull(TipoEdad, ''), ifnull(Sexo, ''), MesGes, CCod_GRi, CCod_CoMor, "
        "ifnull(CVacuDNI, ''), ifnull(CSuperDNI, ''), FecReg, HoraReg, ifnull(CUsuCreaDN, ''), m, "
        "CASE WHEN m IS NULL THEN NULL ELSE FecMod END, "
        "CASE WHEN m IS NULL THEN NULL ELSE ifnull(trim(HoraMod), '') END, "
        "ifnull(CTipo_Punt, ''), CCod_DisaP, ifnull(CCod_REDPu, ''), ifnull(CCod_MREDP, ''), CCod_EstPu "
        "FROM (SELECT *, nullif(trim(CUsuModDNI), '') AS m FROM REGIS ORDER BY rowid)");
    paso(85);

    // A formulario written again no longer carries an older deletion of its key upward.
    db.exec("DELETE FROM RegisEli WHERE rowid IN (SELECT e.rowid FROM temp.RecepcionClaves k JOIN RegisEli e "
            "ON e.CCod_Est = k.CCod_Est AND e.NroFormula = k.NroFormula AND e.DFechaVac = k.DFechaVac)");
    db.exec("DROP TABLE temp.RecepcionClaves");

    // The counter never goes down.
    const qint64 n = MayorNroFormula(db);
    db.exec("UPDATE T_Sistema SET NNro_Formulario = ? WHERE NNro_Formulario < ?", {n, n});
    t.commit();
    paso(100);

    r.mensaje = QStringLiteral("LA INFORMACION FUE INGRESADA CORRECTAMENTE...\nFormularios recibidos: %1\n"
                               "Eliminaciones aplicadas: %2")
                    .arg(r.formularios)
                    .arg(r.eliminaciones);
    if (!r.cuentasOmitidas.isEmpty())
        r.mensaje += QStringLiteral("\nCuentas de usuario no recibidas: %1\n").arg(r.cuentasOmitidas.size()) +
                     r.cuentasOmitidas.join('\n');
    return r;
}

Recibido Recibe(Database& db, const archivozip::Pedido& p, const Punto& receptor, archivozip::Avisos& avisos) {
    Recibido r;
    // The scratch tables go whatever the outcome; the extracted files went
    // with the run's own folder once they were imported.
    auto limpia = onExit([&] {
        if (r.toma.extraido) archivozip::EliminaTablasTemporales(db, Paquete());
    });
    r.toma = archivozip::TomaArchivo(db, p, Paquete(), avisos);
    if (r.toma.fin != archivozip::Fin::Hecho) return r;
    avisos.fusion();
    try {
        r.resultado = adicionar(db, receptor, [&](int v) { avisos.progreso(v); });
    } catch (const PaqueteRechazado& e) {
        r.toma.fin = archivozip::Fin::FusionFallida;
        r.toma.texto = e.texto();
    } catch (const std::exception& e) {
        r.toma.fin = archivozip::Fin::FusionFallida;
        r.toma.texto = QString::fromUtf8(e.what());
    }
    return r;
}

}  // namespace recepcion
