#include "exchange/toma.h"

#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/zip.h"

#include <QDir>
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

namespace archivozip {

bool ImportaConReintento(Database& db, const TablaDbf& tabla, const QString& carpeta, Avisos& avisos) {
    for (;;) {
        QString error;
        try {
            const bool existia = intercambio::ExisteTabla(db, tabla.tabla);
            intercambio::ImportaTabla(db, tabla, carpeta);
            if (!existia) avisos.estado("Se esta importando: " + tabla.tabla);
            return true;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!avisos.reintenta(error)) return false;
    }
}

namespace {

// The extraction, tried again while the user asks for it.
Toma Extrae(const Pedido& p, const ArchivoIntercambio& a, Avisos& avisos, bool& extraido) {
    for (;;) {
        QString error;
        try {
            CreaCarpeta(p.trabajo);
            extraido = true;
            Desempaqueta(p.zip, p.trabajo, a, p.clave);
            avisos.estado("Se Desempaqueto el archivo: " + p.mostrado + a.finEstado);
            return {};
        } catch (const ZipError& e) {
            avisos.estado({});
            if (e.kind() == ZipError::Kind::WrongPassword) return {Fin::ClaveInvalida, {}, {}, extraido};
            if (e.kind() == ZipError::Kind::Refused || e.kind() == ZipError::Kind::Damaged)
                return {Fin::Rechazado, e.message(), {}, extraido};
            error = e.message();
        } catch (const std::exception& e) {
            avisos.estado({});
            error = QString::fromUtf8(e.what());
        }
        if (!avisos.reintenta(error)) return {Fin::Abandonado, {}, {}, extraido};
    }
}

}  // namespace

Toma TomaArchivo(Database& db, const Pedido& p, const ArchivoIntercambio& a, Avisos& avisos) {
    avisos.estado(QString::fromUtf8("Desempaquetando su Información..."));
    bool extraido = false;
    Toma t = Extrae(p, a, avisos, extraido);
    t.extraido = extraido;
    if (t.fin != Fin::Hecho) return t;
    if (!VerificaArchivos(p.trabajo, a)) {
        t.fin = Fin::Incompleto;
        t.texto = TextoArchivosFaltantes(p.trabajo, a.verificacion);
        return t;
    }
    if (p.eliminaAntes) {
        try {
            EliminaTablasTemporales(db, a);
        } catch (const std::exception&) {
            // each import drops its table again, and asks when it cannot
        }
    }
    for (const TablaDbf& tabla : a.importacion)
        if (!ImportaConReintento(db, tabla, p.trabajo, avisos)) {
            t.fin = Fin::NoImportado;
            t.archivo = tabla.archivo;
            return t;
        }
    return t;
}

}  // namespace archivozip
