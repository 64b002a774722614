// busqueda.h — stands in for the search dialog in the catalog screens' tests:
// runs the search block's statement as the dialog does and accepts the row
// whose column k holds the given value (or cancels when none does).
#pragma once
#include "core/globales.h"

#include <QDialog>
#include <functional>

struct Busqueda {
    QString sql;          // the last statement run
    ResultSet filas;      // its rows
    int veces = 0;

    std::function<int(QDialog*)> elige(int k, const QString& valor) {
        return [this, k, valor](QDialog* d) {
            if (d->objectName() != "frmbuscar") {
                d->show();
                return 0;
            }
            ++veces;
            const QVariant campos[] = {gCampo1, gCampo2, gCampo3, gCampo4, gCampo5, gCampo6, gCampo7, gCampo8};
            const int n = gNroCampos.toInt();
            QStringList items;
            for (int i = 0; i < n; ++i) items << campos[i].toString();
            sql = "SELECT " + items.join(" , ") + " FROM " + gTablas;
            filas = gConexion.query(sql);
            for (const Row& r : filas)
                if (r[k].toString() == valor) {
                    gResultado = r.values();
                    return 1;
                }
            gResultado = QVariantList(n);
            return 0;
        };
    }
};
