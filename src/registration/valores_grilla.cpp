// valores_grilla.cpp — the form of every value a formulario writes.
#include "registration/valores_grilla.h"

#include "platform/database.h"
#include "registration/sentencias.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace registro {

namespace {

// Anchored, ASCII classes only: \d would take other scripts' digits.
QRegularExpression Patron(const char* patron) {
    QRegularExpression re(QRegularExpression::anchoredPattern(QString::fromLatin1(patron)));
    re.optimize();
    return re;
}

Rechazo EnLaCelda(int fila, int columna, const QString& detalle) {
    Rechazo r;
    r.mensaje = QStringLiteral("Fila %1, columna %2: %3, verifique...!!!")
                    .arg(fila)
                    .arg(NombreColumna(columna), detalle);
    r.icono = NoticeIcon::Critical;
    r.foco = Rechazo::Celda;
    r.fila = fila;
    r.columna = columna;
    return r;
}

// The value as the message shows it: control characters would hide it.
QString Mostrado(const QString& v) {
    QString s;
    for (const QChar c : v) s += (c.unicode() < 32 || c.unicode() == 127) ? QChar(u'?') : c;
    return s;
}

}  // namespace

std::optional<Rechazo> RevisaValoresGrabables(Database& db, const Grilla& g) {
    Sentencias s(db);
    return RevisaValoresGrabables(s, g);
}

std::optional<Rechazo> RevisaValoresGrabables(Sentencias& s, const Grilla& g) {
    struct Forma { int columna; QRegularExpression patron; bool vacioValido; };
    // Compiled once for every save.
    static const Forma formas[] = {
        {ColDni, Patron("[0-9]{8}"), true},
        {ColOrden, Patron("[0-9]{1,2}"), true},
        {ColUbigeo, Patron("[0-9]{6}"), false},
        {ColEdadM, Patron("[0-9]{1,3}[AMam]"), true},
        {ColEdadF, Patron("[0-9]{1,3}[AMam]"), true},
        {ColMesGes, Patron("[0-9]"), true},
        {ColDosis, Patron("[12]"), false},
        {ColRiesgo, Patron("[0-9]{1,4}"), false},
        {ColCoMor, Patron("[0-9]{1,4}"), false},
    };

    // Whether each filled row's district, risk population and co-morbidity
    // codes stand in their tables: one statement for the whole formulario. A
    // district is looked up by its code through the index first; only a code
    // that is not there is sought among the parts of every district.
    struct Codigos { bool ubigeo = false, riesgo = false, comor = false; };
    QList<int> llenas;
    for (int r = 1; r <= g.size(); ++r)
        if (g[r - 1].llena()) llenas << r;
    QHash<int, Codigos> codigos;
    s.porTandas(
        QStringLiteral("WITH x (fila, ubi, riesgo, comor) AS (VALUES %1) SELECT fila, "
                       "CASE WHEN EXISTS (SELECT 1 FROM T_Ubigeo WHERE CCodUbi = x.ubi) THEN 1 "
                       "ELSE EXISTS (SELECT 1 FROM T_Ubigeo WHERE CCod_Dpto||CCod_Prov||CCod_Dist = x.ubi) "
                       "END AS ubigeo, "
                       "EXISTS (SELECT 1 FROM T_GrpoRi WHERE CCod_GRi = x.riesgo) AS riesgo, "
                       "EXISTS (SELECT 1 FROM T_CoMorbilidad WHERE CCod_CoMor = x.comor) AS comor FROM x"),
        llenas.size(), 4, 200,
        [&](qsizetype i, QVariantList& v) {
            const FilaGrid& f = g[llenas[i] - 1];
            v << llenas[i] << f[ColUbigeo].trimmed() << f[ColRiesgo].trimmed().toLongLong()
              << f[ColCoMor].trimmed().toLongLong();
        },
        [&codigos](const Row& r) {
            codigos.insert(int(r.number("fila")),
                           {r.number("ubigeo") != 0, r.number("riesgo") != 0, r.number("comor") != 0});
        });

    for (int r : llenas) {
        const FilaGrid& f = g[r - 1];
        for (const Forma& forma : formas) {
            const QString v = f[forma.columna].trimmed();
            if (v.isEmpty() && forma.vacioValido) continue;
            if (!forma.patron.match(v).hasMatch())
                return EnLaCelda(r, forma.columna,
                                 QStringLiteral("el valor \"%1\" no es válido").arg(Mostrado(f[forma.columna])));
        }
        const Codigos c = codigos.value(r);
        const QString ubi = f[ColUbigeo].trimmed();
        if (!c.ubigeo)
            return EnLaCelda(r, ColUbigeo, QStringLiteral("el distrito \"%1\" no está registrado").arg(ubi));
        if (!c.riesgo)
            return EnLaCelda(r, ColRiesgo,
                             QStringLiteral("el código \"%1\" no está registrado").arg(f[ColRiesgo].trimmed()));
        if (!c.comor)
            return EnLaCelda(r, ColCoMor,
                             QStringLiteral("el código \"%1\" no está registrado").arg(f[ColCoMor].trimmed()));
    }
    return std::nullopt;
}

}  // namespace registro
