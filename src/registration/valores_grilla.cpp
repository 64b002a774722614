// valores_grilla.cpp — the form of every value a formulario writes.
#include "registration/valores_grilla.h"

#include "platform/database.h"

#include <QRegularExpression>

namespace registro {

namespace {

bool Coincide(const QString& texto, const char* patron) {
    // Anchored, ASCII classes only: \d would take other scripts' digits.
    const QRegularExpression re(QRegularExpression::anchoredPattern(QString::fromLatin1(patron)));
    return re.match(texto).hasMatch();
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
    Statement ubigeo(db, QStringLiteral("SELECT 1 FROM T_Ubigeo WHERE CCodUbi = ? OR "
                                        "CCod_Dpto||CCod_Prov||CCod_Dist = ? LIMIT 1"));
    Statement riesgo(db, QStringLiteral("SELECT 1 FROM T_GrpoRi WHERE CCod_GRi = ? LIMIT 1"));
    Statement comor(db, QStringLiteral("SELECT 1 FROM T_CoMorbilidad WHERE CCod_CoMor = ? LIMIT 1"));

    struct Forma { int columna; const char* patron; bool vacioValido; };
    static const Forma formas[] = {
        {ColDni, "[0-9]{8}", true},
        {ColOrden, "[0-9]{1,2}", true},
        {ColUbigeo, "[0-9]{6}", false},
        {ColEdadM, "[0-9]{1,3}[AMam]", true},
        {ColEdadF, "[0-9]{1,3}[AMam]", true},
        {ColMesGes, "[0-9]", true},
        {ColDosis, "[12]", false},
        {ColRiesgo, "[0-9]{1,4}", false},
        {ColCoMor, "[0-9]{1,4}", false},
    };

    for (int r = 1; r <= g.size(); ++r) {
        const FilaGrid& f = g[r - 1];
        if (!f.llena()) continue;
        for (const Forma& forma : formas) {
            const QString v = f[forma.columna].trimmed();
            if (v.isEmpty() && forma.vacioValido) continue;
            if (!Coincide(v, forma.patron))
                return EnLaCelda(r, forma.columna,
                                 QStringLiteral("el valor \"%1\" no es válido").arg(Mostrado(f[forma.columna])));
        }
        auto falta = [&](Statement& st, const QVariantList& valores) { return st.query(valores).isEmpty(); };
        const QString ubi = f[ColUbigeo].trimmed();
        if (falta(ubigeo, {ubi, ubi}))
            return EnLaCelda(r, ColUbigeo, QStringLiteral("el distrito \"%1\" no está registrado").arg(ubi));
        if (falta(riesgo, {f[ColRiesgo].trimmed().toLongLong()}))
            return EnLaCelda(r, ColRiesgo,
                             QStringLiteral("el código \"%1\" no está registrado").arg(f[ColRiesgo].trimmed()));
        if (falta(comor, {f[ColCoMor].trimmed().toLongLong()}))
            return EnLaCelda(r, ColCoMor,
                             QStringLiteral("el código \"%1\" no está registrado").arg(f[ColCoMor].trimmed()));
    }
    return std::nullopt;
}

}  // namespace registro
