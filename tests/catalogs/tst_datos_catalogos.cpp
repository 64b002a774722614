// The catalog screens' data functions on their own: a person's three kinds
// of save, the read back, and the lookups of the person's checks.
#include "catalogs/datos_catalogos.h"
#include "core/globales.h"
#include "support/entorno.h"

#include <QtTest>

using namespace catalogos;

namespace {

// Builds a person whose paternal surname has spaces around it and whose maternal surname is empty.
// A save then shows whether texts are trimmed and whether an empty one is stored as Null. The
// establishment defaults to "1101".
DatosPersona Supervisor(const QString& dni, const QString& establecimiento = "1101") {
    DatosPersona d;
    d.dni = dni;
    d.paterno = " PEREZ ";
    d.materno = "";
    d.nombres = "ANA";
    d.establecimiento = establecimiento;
    d.palabra = "Supervisor";
    return d;
}

// Returns the first value of the statement's result as an int. The tests use it only for count(*)
// checks.
int filas(const QString& sql, const QVariantList& valores = {}) { return gConexion.scalar(sql, valores).toInt(); }

}  // namespace

// Each slot builds its own Entorno and works through the data functions alone, with no screen
// involved.
class tst_datos_catalogos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void personaNuevaYLeida();
    void cambioDeDocumentoLlevaSusFormularios();
    void cambioDeDocumentoQueFallaNoDejaNada();
    void consultasDeLaRevision();
};

void tst_datos_catalogos::personaNuevaYLeida() {
    Entorno e;
    // The document goes in with spaces around it and GrabaPersona returns it trimmed. Later
    // lookups therefore use "12345678".
    QCOMPARE(GrabaPersona(gConexion, "Integrante", "CSuperDNI", Supervisor(" 12345678 ")), QString("12345678"));
    const FichaPersona f = LeePersona(gConexion, "Integrante", "12345678");
    QCOMPARE(f.paterno, QString("PEREZ"));
    QCOMPARE(f.materno, QString());
    QCOMPARE(f.nombres, QString("ANA"));
    QCOMPARE(f.codEst, QString("1101"));
    QVERIFY(!gConexion.scalar("SELECT CApM_Int FROM Integrante WHERE DNI = '12345678'").isValid());   // Null, not ""
    QCOMPARE(NombreEstablecimientoAsignado(gConexion, f.codEst), QString("REGIONAL DE VALLEVERDE"));
    // An unknown establishment code gives the text "0", not an empty string.
    QCOMPARE(NombreEstablecimientoAsignado(gConexion, "999999"), QString("0"));
    QCOMPARE(LeePersona(gConexion, "Integrante", "87654321").paterno, QString());

    // The same document modified: the row is updated in place.
    DatosPersona d = Supervisor("12345678", "1102");
    // Modifying with dniAnterior equal to dni keeps the same key, so the count below must stay at
    // 1.
    d.modifica = true;
    d.dniAnterior = "12345678";
    GrabaPersona(gConexion, "Integrante", "CSuperDNI", d);
    QCOMPARE(filas("SELECT count(*) FROM Integrante WHERE DNI = '12345678'"), 1);
    QCOMPARE(LeePersona(gConexion, "Integrante", "12345678").codEst, QString("1102"));
}

void tst_datos_catalogos::cambioDeDocumentoLlevaSusFormularios() {
    Entorno e;
    GrabaPersona(gConexion, "Integrante", "CSuperDNI", Supervisor("12345678"));
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CSuperDNI) "
                   "VALUES (1101, '000001', '2010-05-10', 1, '12345678'), (1101, '000001', '2010-05-10', 2, '12345678')");
    DatosPersona d = Supervisor("87654321");
    d.modifica = true;
    d.dniAnterior = "12345678";
    // The test requires CambiaDocumento to report a change when modifica is set and the two
    // documents differ.
    QVERIFY(CambiaDocumento(d));
    GrabaPersona(gConexion, "Integrante", "CSuperDNI", d);
    QCOMPARE(filas("SELECT count(*) FROM Integrante WHERE DNI = '12345678'"), 0);
    QCOMPARE(filas("SELECT count(*) FROM Integrante WHERE DNI = '87654321'"), 1);
    // Both Registro rows that named the old supervisor must now name the new document.
    QCOMPARE(filas("SELECT count(*) FROM Registro WHERE CSuperDNI = '87654321'"), 2);
}

// A failure in the middle of the move leaves the person and the formularios as they were.
void tst_datos_catalogos::cambioDeDocumentoQueFallaNoDejaNada() {
    Entorno e;
    GrabaPersona(gConexion, "Integrante", "CSuperDNI", Supervisor("12345678"));
    gConexion.exec("INSERT INTO Registro (CCod_Est, NroFormula, DFechaVac, NCod_Reg, CSuperDNI) "
                   "VALUES (1101, '000001', '2010-05-10', 1, '12345678')");
    // The trigger makes any delete from Integrante abort. The save must then throw DbError, and
    // neither the new person nor a change to Registro may remain.
    gConexion.execScript("CREATE TRIGGER falla BEFORE DELETE ON Integrante BEGIN SELECT RAISE(ABORT, 'falla'); END");
    DatosPersona d = Supervisor("87654321");
    d.modifica = true;
    d.dniAnterior = "12345678";
    QVERIFY_THROWS_EXCEPTION(DbError, GrabaPersona(gConexion, "Integrante", "CSuperDNI", d));
    QCOMPARE(filas("SELECT count(*) FROM Integrante WHERE DNI = '87654321'"), 0);
    QCOMPARE(filas("SELECT count(*) FROM Registro WHERE CSuperDNI = '12345678'"), 1);
}

void tst_datos_catalogos::consultasDeLaRevision() {
    Entorno e;
    GrabaPersona(gConexion, "Integrante", "CSuperDNI", Supervisor("12345678"));
    // Directorate 11 decides which establishment codes count: "1101" passes and "2401" does not.
    const ConsultasPersona q = ConsultasDePersonas(gConexion, "Integrante", 11);
    QVERIFY(q.dniExiste("12345678"));
    QVERIFY(!q.dniExiste("12345679"));
    QVERIFY(q.establecimientoExiste("1101"));
    QVERIFY(!q.establecimientoExiste("2401"));      // another directorate's
    QVERIFY(!q.establecimientoExiste("11O1"));      // not a number
    QVERIFY(!q.institucionExiste("ZZ"));
    // A person saved in Integrante does not count as a user's DNI.
    QVERIFY(!DniDeUsuarioExiste(gConexion, "12345678"));
    // The point reads as unconfigured until Entorno::configuraPunto writes it.
    QVERIFY(!PuntoConfigurado(gConexion));
    e.configuraPunto(1, 11);
    QVERIFY(PuntoConfigurado(gConexion));
}

QTEST_MAIN(tst_datos_catalogos)
#include "tst_datos_catalogos.moc"
