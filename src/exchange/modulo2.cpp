#include "exchange/modulo2.h"

#include "core/globales.h"
#include "platform/appfolder.h"
#include "platform/reloj.h"
#include "platform/seams.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <stdexcept>

void CreaCarpeta(const QString& carpeta) {
    const QDir dir(carpeta);
    if (dir.exists()) return;
    if (!QDir().mkdir(carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw std::runtime_error(QStringLiteral("No se puede crear la carpeta %1").arg(QDir::toNativeSeparators(carpeta)).toStdString());
}

QString CarpetaTrabajo() {
    const QDir app(appfolder::path());
    for (const QString& d : app.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (d.compare(QLatin1String("Trabajo"), Qt::CaseInsensitive) == 0) return app.filePath(d);
    return app.filePath("Trabajo");
}

QString TextoArchivosFaltantes(const QString& carpeta, const QStringList& archivos) {
    QStringList faltan;
    for (const QString& a : archivos)
        if (intercambio::BuscaArchivo(carpeta, a).isEmpty()) faltan << a;
    QString texto = QStringLiteral("El archivo zipeado no contiene los archivos esperados");
    if (!faltan.isEmpty()) texto += QStringLiteral("\n(falta %1)").arg(faltan.join(", "));
    return texto;
}

void MuestraResultado(QLabel* estado, const QString& texto) {
    // A line longer than the label ends in "…": the whole text is the tooltip
    // and the message box.
    const QString linea = texto.section('\n', 0, 0).trimmed();
    estado->setText(estado->fontMetrics().elidedText(linea, Qt::ElideRight, estado->width()));
    estado->setToolTip(texto);
    estado->repaint();
}

bool ImportaTablaDbf(const TablaDbf& tabla, QLabel* etiqueta, const QString& carpeta) {
    for (;;) {
        try {
            ui::Reloj reloj;    // gone, with the try block, before the question
            const bool existia = intercambio::ExisteTabla(gConexion, tabla.tabla);
            intercambio::ImportaTabla(gConexion, tabla, carpeta);
            if (!existia && etiqueta) {
                etiqueta->setText("Se esta importando: " + tabla.tabla);
                etiqueta->repaint();
            }
            return true;
        } catch (const std::exception& e) {
            const auto r = seams::message(nullptr, QString::fromUtf8(e.what()), QMessageBox::Yes | QMessageBox::No,
                                          QMessageBox::NoIcon);
            if (r != QMessageBox::Yes) return false;
        }
    }
}
