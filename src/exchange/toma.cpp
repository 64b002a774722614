/*
 * Takes an exchange archive into the local database. TomaArchivo makes the run's own folder in the
 * working folder, extracts the archive there and checks that the expected files are present. It
 * may first drop earlier temporary tables, then imports each listed table. A step that fails for a
 * reason that may pass asks, through Avisos::reintenta, whether to try again; a no ends the run as
 * Fin::Abandonado. The outcome comes back as a Toma carrying the Fin, a message and, for a failed
 * import, the file's name.
 */
#include "exchange/toma.h"

#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/workfolder.h"
#include "platform/zip.h"

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <stdexcept>

// Nothing is made when anything already has that name, including a dangling link, which exists()
// reports as absent. The new folder is for the owner only. Any failure throws a runtime_error
// naming the path.
void CreaCarpeta(const QString& carpeta) {
    const QFileInfo nombre(carpeta);
    if (nombre.exists() || nombre.isSymLink()) return;
    if (!QDir().mkdir(carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw std::runtime_error(QStringLiteral("No se puede crear la carpeta %1").arg(QDir::toNativeSeparators(carpeta)).toStdString());
}

// An existing folder whose name is "Trabajo" in any letter case is reused. Otherwise the path of
// "Trabajo" in the data folder is returned, whether or not that folder exists.
QString CarpetaTrabajo() {
    const QDir app(appfolder::path());
    for (const QString& d : app.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (d.compare(QLatin1String("Trabajo"), Qt::CaseInsensitive) == 0) return app.filePath(d);
    return app.filePath("Trabajo");
}

// Example: expecting {"REGIS.DBF", "USUARIO.DBF"} with only "regis.dbf" present gives the base
// sentence plus "\n(falta USUARIO.DBF)". With every file found, the base sentence stands alone.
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
            // Checked before the import, because ImportaTabla drops and recreates the table. So
            // the status line appears only for a table that did not exist before.
            const bool existia = intercambio::ExisteTabla(db, tabla.tabla);
            intercambio::ImportaTabla(db, tabla, carpeta);
            if (!existia) avisos.estado("Se esta importando: " + tabla.tabla);
            return true;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // Any std::exception from the check or the import is offered for a retry. Only the user's
        // refusal ends the loop with false.
        if (!avisos.reintenta(error)) return false;
    }
}

namespace {

// The run's own folder in the working folder, made again while the user asks
// for it. A working folder that is not the user's own ends the run at once.
Toma HazCorrida(const Pedido& p, const ArchivoIntercambio& a, Avisos& avisos, std::optional<RunFolder>& corrida) {
    for (;;) {
        QString error;
        try {
            const WorkFolder trabajo(p.trabajo, WorkFolder::AnyCase);
            corrida.emplace(trabajo, a.corrida);
            return {};
        } catch (const WorkFolderError& e) {
            avisos.estado({});
            // Only Kind::Failed is worth asking about. Any other kind means the folder is not the
            // user's own and ends the run with Fin::CarpetaInvalida and its message.
            if (e.kind() != WorkFolderError::Kind::Failed) return {Fin::CarpetaInvalida, e.message(), {}};
            error = e.message();
        }
        if (!avisos.reintenta(error)) return {Fin::Abandonado, {}, {}};
    }
}

// The extraction into the run's folder, tried again while the user asks for it.
Toma Extrae(const Pedido& p, const ArchivoIntercambio& a, const RunFolder& corrida, Avisos& avisos) {
    for (;;) {
        QString error;
        try {
            Desempaqueta(p.zip, corrida.path(), a, p.clave);
            avisos.estado("Se Desempaqueto el archivo: " + p.mostrado + a.finEstado);
            return {};
        } catch (const ZipError& e) {
            avisos.estado({});
            // A wrong password, a refused archive and a damaged archive end the run without
            // asking. Any other zip error or exception is offered for a retry.
            if (e.kind() == ZipError::Kind::WrongPassword) return {Fin::ClaveInvalida, {}, {}};
            if (e.kind() == ZipError::Kind::Refused || e.kind() == ZipError::Kind::Damaged)
                return {Fin::Rechazado, corrida.shown(e.message()), {}};
            error = corrida.shown(e.message());
        } catch (const std::exception& e) {
            avisos.estado({});
            error = corrida.shown(QString::fromUtf8(e.what()));
        }
        if (!avisos.reintenta(error)) return {Fin::Abandonado, {}, {}};
    }
}

// The screen's side of a run, told the run's folder as the user knows it.
class AvisosMostrados : public Avisos {
public:
    // Holds references only. In TomaArchivo, both avisos and the run's folder outlive it.
    AvisosMostrados(Avisos& a, const RunFolder& corrida) : m_a(a), m_corrida(corrida) {}
    void estado(const QString& texto) override { m_a.estado(m_corrida.shown(texto)); }
    bool reintenta(const QString& error) override { return m_a.reintenta(m_corrida.shown(error)); }
    void fusion() override { m_a.fusion(); }
    void etapa(const QString& e) override { m_a.etapa(e); }
    void progreso(int p) override { m_a.progreso(p); }

private:
    Avisos& m_a;
    const RunFolder& m_corrida;
};

}  // namespace

Toma TomaArchivo(Database& db, const Pedido& p, const ArchivoIntercambio& a, Avisos& avisos) {
    avisos.estado(QString::fromUtf8("Desempaquetando su Información..."));
    // Declared first, the run's folder goes last, with what was extracted.
    std::optional<RunFolder> corrida;
    Toma t = HazCorrida(p, a, avisos, corrida);
    // Extraction is attempted only when the run's folder exists.
    if (t.fin != Fin::Hecho) return t;
    t = Extrae(p, a, *corrida, avisos);
    t.extraido = true;
    if (t.fin != Fin::Hecho) return t;
    const QString carpeta = corrida->path();
    if (!VerificaArchivos(carpeta, a)) {
        t.fin = Fin::Incompleto;
        t.texto = TextoArchivosFaltantes(carpeta, a.verificacion);
        return t;
    }
    // Fresh imports need no cleanup, since each ImportaTabla drops its own table.
    if (p.eliminaAntes) {
        try {
            EliminaTablasTemporales(db, a);
        } catch (const std::exception&) {
            // each import drops its table again, and asks when it cannot
        }
    }
    AvisosMostrados mostrados(avisos, *corrida);
    // Tables are imported in list order. The first one the user gives up on stops the run and is
    // named in t.archivo. Tables imported before it remain.
    for (const TablaDbf& tabla : a.importacion)
        if (!ImportaConReintento(db, tabla, carpeta, mostrados)) {
            t.fin = Fin::NoImportado;
            t.archivo = tabla.archivo;
            return t;
        }
    // t still holds Fin::Hecho from the extraction.
    return t;
}

}  // namespace archivozip
