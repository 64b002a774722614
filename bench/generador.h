// generador.h — what the benchmarks share: realistic random persons and
// formularios valid under every rule of the registration, the plain insert
// of a Registro row, and the median of a series of timings.
#pragma once
#include "platform/database.h"
#include "platform/formats.h"
#include "registration/grabacion.h"
#include "registration/reglas.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QPair>
#include <QStringList>
#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

namespace banco {

using namespace registro;


const QDate kInicio(2010, 4, 1);
const QDate kHoy(2010, 5, 10);
constexpr int kFilas = 20;

inline QString leeArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + ruta.toStdString());
    return QString::fromUtf8(f.readAll());
}

// Documents as real ones are: 8-digit numbers drawn at random, each issued
// once, so that the persons' index is probed at scattered pages as an
// installation's is (numbers in row order would fall on the same page one
// after another and make every lookup by document look cheaper than it is).
class Documentos {
public:
    explicit Documentos(quint32 semilla) : m_rnd(semilla), m_usados(size_t(kCuantos), false) {}
    quint32 numero() {
        for (;;) {
            const quint32 n = std::uniform_int_distribution<quint32>(0, kCuantos - 1)(m_rnd);
            if (m_usados[n]) continue;
            m_usados[n] = true;
            return kPrimero + n;
        }
    }
    QString siguiente() { return QString::number(numero()); }
    // A document that is already issued elsewhere (an installation's own
    // persons): never drawn. Anything but an 8-digit number is ignored.
    void ocupa(const QString& documento) {
        bool ok = false;
        const quint32 n = documento.toUInt(&ok);
        if (ok && n >= kPrimero && n - kPrimero < kCuantos) m_usados[n - kPrimero] = true;
    }
private:
    static constexpr quint32 kPrimero = 10000000, kCuantos = 90000000;
    std::mt19937 m_rnd;
    std::vector<bool> m_usados;     // one bit per 8-digit number: 11 MB
};

inline QString dosDigitos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
inline QString edadTexto(int edad, QChar tipo) { return QStringLiteral("%1").arg(edad, 3, 10, QLatin1Char('0')) + tipo; }

// A child whose first dose is on record, waiting for the second.
struct Nino {
    QString dni, orden, sexo;
    int edad;
    QChar tipo;
    QString ubi;
};

// Realistic random persons: adults of every age, pregnant women, children
// in months and years, the children of a document's holder, districts and
// establishments of the delivered catalog.
class Generador {
public:
    Generador(Database& db, quint32 semilla) : m_rnd(semilla), m_documentos(semilla) {
        for (const Row& r : db.query("SELECT CCodUbi FROM T_Ubigeo WHERE CCodUbi <> '000000'"))
            m_ubigeos << r.text("CCodUbi");
        for (const Row& r : db.query("SELECT CCod_Est, CNom_EST FROM T_Establec WHERE CCod_Est <> 0"))
            m_establec << qMakePair(r.number("CCod_Est"), r.text("CNom_EST"));
    }
    int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(m_rnd); }
    bool prob(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rnd) < p; }
    QString ubigeo() { return m_ubigeos[entre(0, int(m_ubigeos.size()) - 1)]; }
    QPair<qint64, QString> establecimiento() { return m_establec[entre(0, int(m_establec.size()) - 1)]; }
    // Every person is new: each document is issued once, and none that
    // ocupa() was told of.
    QString documento() { return m_documentos.siguiente(); }
    void ocupa(const QString& documento) { m_documentos.ocupa(documento); }

    // A person row valid under every rule; `nino` gets a child's first dose.
    FilaGrid persona(std::optional<Nino>* nino = nullptr) {
        FilaGrid f;
        f[ColDni] = documento();
        f[ColOrden] = QStringLiteral("00");
        f[ColUbigeo] = ubigeo();
        f[ColDistrito] = QStringLiteral("DISTRITO");
        f[ColDosis] = QStringLiteral("1");
        const int tipo = entre(0, 99);
        QString edad;
        bool masculino = prob(0.5);
        if (tipo < 30) {   // a child: months, or 1 to 9 years
            const bool meses = prob(0.3);
            edad = meses ? edadTexto(entre(6, 11), 'M') : edadTexto(entre(1, 9), 'A');
            if (prob(0.4)) f[ColOrden] = dosDigitos(entre(1, 3));
            const int riesgo = std::array<int, 3>{3, 4, 6}[size_t(entre(0, 2))];
            f[ColRiesgo] = QString::number(riesgo);
            f[ColCoMor] = QString::number(riesgo == 3 ? entre(2, 8) : 1);
            if (nino) *nino = Nino{f[ColDni], f[ColOrden], masculino ? "M" : "F", edad.left(3).toInt(), edad[3],
                                   f[ColUbigeo]};
        } else if (tipo < 40) {   // a pregnant woman
            masculino = false;
            edad = edadTexto(entre(16, 44), 'A');
            f[ColMesGes] = QString::number(entre(4, 9));
            f[ColRiesgo] = QStringLiteral("2");
            f[ColCoMor] = QString::number(entre(1, 8));
        } else {   // an adult
            edad = edadTexto(entre(18, 90), 'A');
            const int riesgo = std::array<int, 5>{1, 3, 4, 5, 6}[size_t(entre(0, 4))];
            f[ColRiesgo] = QString::number(riesgo);
            f[ColCoMor] = QString::number(riesgo == 3 ? entre(2, 8) : entre(1, 8));
        }
        f[masculino ? ColEdadM : ColEdadF] = edad;
        return f;
    }

    // The second dose of a child on record.
    FilaGrid segundaDosis(const Nino& n) {
        FilaGrid f;
        f[ColDni] = n.dni;
        f[ColOrden] = n.orden;
        f[ColUbigeo] = n.ubi;
        f[ColDistrito] = QStringLiteral("DISTRITO");
        f[n.sexo == QLatin1String("M") ? ColEdadM : ColEdadF] = edadTexto(n.edad, n.tipo);
        f[ColDosis] = QStringLiteral("2");
        f[ColRiesgo] = QStringLiteral("6");
        f[ColCoMor] = QStringLiteral("1");
        return f;
    }

private:
    std::mt19937 m_rnd;
    QStringList m_ubigeos;
    QList<QPair<qint64, QString>> m_establec;
    Documentos m_documentos;
};

// Districts and establishments beyond the delivered catalog, so that reports
// span many pages: 400 districts in two new departments, the establishments
// spread over them and over the directorate's micro-networks.
inline void ampliaCatalogos(Database& db, int establecimientos, qint64 disa) {
    Transaction t(db);
    Statement ubi = db.prepare("INSERT INTO T_Ubigeo (CCodUbi, CCod_Dpto, CCod_Prov, CCod_Dist, CDesUbi, CNomUbi)"
                               " VALUES (?, ?, ?, ?, ?, ?)");
    for (int d = 5; d <= 6; ++d)
        for (int p = 1; p <= 10; ++p)
            for (int s = 1; s <= 20; ++s) {
                const QString cod = dosDigitos(d) + dosDigitos(p) + dosDigitos(s);
                ubi.run({cod, dosDigitos(d), dosDigitos(p), dosDigitos(s), "DISTRITO " + cod,
                         "DPTO - PROV - DISTRITO " + cod});
            }
    const QList<QStringList> microredes = {{"01", "01"}, {"01", "02"}, {"02", "01"}, {"02", "02"}, {"03", "01"}};
    Statement est = db.prepare("INSERT INTO T_Establec (CCod_Est, CNom_EST, CCodTEst, CCOD_DPTO, CCOD_PROV, CCOD_DIST,"
                               " CCOD_DISA, CCOD_RED, CCOD_MRED, ESTCEST) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '1')");
    for (int i = 0; i < establecimientos; ++i) {
        const QStringList& m = microredes[i % microredes.size()];
        est.run({100000 + i, QString("ESTABLECIMIENTO %1").arg(i), dosDigitos(1 + i % 4), dosDigitos(5 + i % 2),
                 dosDigitos(1 + (i / 2) % 10), dosDigitos(1 + (i / 20) % 20), disa, m[0], m[1]});
    }
    t.commit();
}

inline double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The values of kInsercion for grid row r of a formulario.
inline QVariantList valoresPlanos(qint64 est, const QString& nro, const QDate& fecha, int r, const FilaGrid& f,
                                  const QString& grupo, const QString& vacunador = QStringLiteral("11111111"),
                                  const QString& supervisor = QStringLiteral("22222222")) {
    const EdadGrabada e = LeeEdadGrabada(f);
    return {est, nro, formats::dbDate(fecha), r, f[ColDni], f[ColOrden], QStringLiteral("01"), f[ColUbigeo],
            f[ColDosis].toInt(), e.edad, e.tipo, e.sexo, f[ColMesGes].toInt(), f[ColRiesgo].toInt(),
            f[ColCoMor].toInt(), vacunador, supervisor, formats::dbDate(fecha),
            QStringLiteral("08:00:00"), QStringLiteral("44444444"), QStringLiteral("4"), 11, QStringLiteral("01"),
            QStringLiteral("01"), est, grupo};
}

inline const char* const kInsercion =
    "INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CNroDNI, CNroDNIOrd, CCod_INS, CCod_Ubi, "
    "NroDosis, Edad, TipoEdad, Sexo, MesGes, CCod_GRi, CCod_CoMor, CVacuDNI, CSuperDNI, FecReg, HoraReg, "
    "CUsuCreaDNI, CTipo_Punto, CCod_DisaPunto, CCod_REDPunto, CCod_MREDPunto, CCod_EstPunto, CCod_GpoE) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";


}  // namespace banco
