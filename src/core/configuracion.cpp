// configuracion.cpp — saving the data-entry point.
#include "core/configuracion.h"

#include "core/modulo.h"
#include "platform/database.h"
#include "platform/formats.h"

PuntoElegido GrabaConfiguracion(Database& db, PuntoElegido p, const QDate& fecha) {
    // Only an establishment point ("4") is completed: its network and micro-network are read from
    // T_Establec by the chosen code, while the other levels keep what the screen set, "00" by
    // default.
    if (p.tipo == "4") {
        p.red = DevuelveValor(db, "CCod_Est", "CCod_RED", "T_Establec", p.codEstElegido, 2);
        p.microRed = DevuelveValor(db, "CCod_Est", "CCOD_MRED", "T_Establec", p.codEstElegido, 2);
        p.establecimiento = qint64(p.codEstElegido.toLongLong());
    }
    const QVariant acro = DevuelveValor(db, "CCod_DISA", "CAcro_DISA", "T_DISAS", p.disa.toString(), 2);
    const QVariantList valores{p.disa,           acro, p.red, p.microRed, p.tipo, p.establecimiento,
                               p.codEstElegido, formats::shortDate(fecha)};
    // The count and the write happen in one transaction, and the commit comes only after the write
    // has run without throwing.
    Transaction t(db);
    // The UPDATE has no WHERE, so it rewrites the table's row; either branch sets Activo to '1'.
    if (db.scalar("SELECT count(*) FROM T_Sistema").toInt() > 0)
        db.exec("UPDATE T_Sistema SET CCod_Disa = ?, CAcro_DISA = ?, CCod_RED = ?, CCod_MREC = ?, "
                "CTipo = ?, CCOD_EST = ?, CCOD_EST1 = ?, Fecha = ?, Activo = '1'",
                valores);
    else
        db.exec("INSERT INTO T_Sistema (CCod_Disa, CAcro_DISA, CCod_RED, CCod_MREC, CTipo, CCOD_EST, "
                "CCOD_EST1, Fecha, Activo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '1')",
                valores);
    t.commit();
    return p;
}
