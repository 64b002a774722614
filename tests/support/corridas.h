// corridas.h — reading a report file's run in a test: the parameter set of a
// selection's fields and every text the run prints.
#pragma once
#include "platform/report.h"

#include <QStringList>

// The fields in their order, as a screen hands them to a fresh set.
inline report::Parameters parametrosDe(const QStringList& campos) {
    report::Parameters p;
    for (int i = 0; i < campos.size(); ++i) p.set(i, campos[i]);
    return p;
}

// The band texts and cells of every page, page after page.
inline QStringList textosDe(report::Run& run) {
    QStringList textos;
    for (int i = 0; i < run.pageCount(); ++i)
        for (const report::Band& b : run.page(i).bands) textos << b.text << b.cells;
    return textos;
}
