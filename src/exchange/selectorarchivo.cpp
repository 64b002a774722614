/*
 * Picks an archive through three linked lists: the mounted roots in Drive1, the subfolders of the
 * current folder in Dir1 and its files in File1. setCarpeta is the one path that changes the
 * folder. It refills Dir1 and File1, moves Drive1 to the matching root and emits carpetaCambiada.
 * The lists' handlers and iniciaCarpeta all lead into it. The folder of the last picked archive is
 * written to the preferences file, and CarpetaRecordada reads it back.
 */
#include "exchange/selectorarchivo.h"

#include "exchange/archivozip.h"
#include "platform/appfolder.h"
#include "platform/inifile.h"
#include "platform/seams.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStorageInfo>

namespace {

const char* kSubir = "..";
const char* kPreferencias = "preferencias.ini";
const char* kSeccion = "Archivos";
const char* kClave = "CarpetaArchivo";

QString usuario() {
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty()) u = qEnvironmentVariable("LOGNAME");
    // Without USER or LOGNAME, the user's name is taken from the home folder's last part.
    if (u.isEmpty()) u = QDir::home().dirName();
    return u;
}

// An empty user never counts, so "/media//x" cannot match.
bool esRemovible(const QString& raiz, const QString& usuario) {
    return !usuario.isEmpty() &&
           (raiz.startsWith("/media/" + usuario + "/") || raiz.startsWith("/run/media/" + usuario + "/"));
}

void recuerda(const QString& carpeta) {
    inifile::write(appfolder::file(QString::fromLatin1(kPreferencias)), QString::fromLatin1(kSeccion),
                   QString::fromLatin1(kClave), carpeta);
}

}  // namespace

// The drives are filled before the handlers are connected, so no handler runs during construction.
SelectorArchivo::SelectorArchivo(QWidget* parent) : QWidget(parent) {
    setObjectName("SelectorArchivo");
    Drive1 = new QComboBox(this);
    Drive1->setObjectName("Drive1");
    lblCarpeta = new QLabel(this);
    lblCarpeta->setObjectName("lblCarpeta");
    Dir1 = new QListWidget(this);
    Dir1->setObjectName("Dir1");
    File1 = new QListWidget(this);
    File1->setObjectName("File1");
    File1->setStyleSheet("#File1 { background: white; }");
    llenaUnidades();
    connect(Drive1, &QComboBox::activated, this, &SelectorArchivo::Drive1_Change);
    connect(Dir1, &QListWidget::itemActivated, this, &SelectorArchivo::Dir1_Change);
    connect(File1, &QListWidget::itemClicked, this, &SelectorArchivo::File1_Click);
    // A click and an activation (Enter or double click) both pick the file.
    connect(File1, &QListWidget::itemActivated, this, &SelectorArchivo::File1_Click);
}

void SelectorArchivo::colocaListas(const QRect& izquierda, const QRect& derecha) {
    // Example: izquierda (10,20,200,300) and derecha (220,20,300,300) give origin (10,20). Drive1
    // goes to (0,0,200,24), the label to y 26 height 18, Dir1 to y 46 height 254, and File1 to
    // (210,0,300,300).
    setGeometry(izquierda.united(derecha));
    const QPoint o = izquierda.united(derecha).topLeft();
    const QRect i = izquierda.translated(-o);
    Drive1->setGeometry(i.x(), i.y(), i.width(), 24);
    lblCarpeta->setGeometry(i.x(), i.y() + 26, i.width(), 18);
    Dir1->setGeometry(i.x(), i.y() + 46, i.width(), i.height() - 46);
    File1->setGeometry(derecha.translated(-o));
}

void SelectorArchivo::llenaUnidades() {
    const QSignalBlocker b(Drive1);
    Drive1->clear();
    QStringList raices;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || v.rootPath().isEmpty()) continue;
        const QString raiz = QDir::cleanPath(v.rootPath());
        // Only places a person keeps files: the root and the mounted media.
        if (raiz != "/" && !raiz.startsWith("/media") && !raiz.startsWith("/mnt") && !raiz.startsWith("/run/media") &&
            !raiz.startsWith(QDir::homePath()))
            continue;
        // A root mounted more than once is listed once.
        if (!raices.contains(raiz)) raices << raiz;
    }
    // The home folder is always offered, even when it is not a mount point of its own.
    if (!raices.contains(QDir::homePath())) raices << QDir::homePath();
    for (const QString& r : OrdenaUnidades(raices, usuario())) Drive1->addItem(QDir::toNativeSeparators(r), r);
}

// Example with user "u": {"/home/u", "/", "/media/u/USB"} sorts to "/", "/home/u", "/media/u/USB".
// The removable root then moves ahead, giving "/media/u/USB", "/", "/home/u".
QStringList SelectorArchivo::OrdenaUnidades(QStringList raices, const QString& usuario) {
    raices.sort();
    QStringList primero, despues;
    for (const QString& r : raices) (esRemovible(r, usuario) ? primero : despues) << r;
    return primero + despues;
}

QString SelectorArchivo::CarpetaRecordada() {
    return inifile::read(appfolder::file(QString::fromLatin1(kPreferencias)), QString::fromLatin1(kSeccion),
                         QString::fromLatin1(kClave));
}

void SelectorArchivo::iniciaCarpeta() {
    const QString recordada = CarpetaRecordada();
    const QFileInfo info(recordada);
    // A remembered folder that is gone, relative or unreadable is skipped here, before setCarpeta
    // could show its error box. The start then falls back silently.
    if (!recordada.isEmpty() && info.isAbsolute() && info.isDir() && info.isReadable() && setCarpeta(recordada))
        return;
    // Root is the last resort when home cannot be read.
    setCarpeta(QDir(QDir::homePath()).isReadable() ? QDir::homePath() : QDir::rootPath());
}

bool SelectorArchivo::setCarpeta(const QString& carpeta) {
    const QDir dir(carpeta);
    if (!dir.exists() || !dir.isReadable()) {
        seams::message(window(),
                       QStringLiteral("No se puede leer la carpeta %1.").arg(QDir::toNativeSeparators(carpeta)),
                       QMessageBox::Ok, QMessageBox::Critical, QString());
        return false;
    }
    // The path is stored cleaned and absolute. The drive match below relies on that.
    m_carpeta = QDir::cleanPath(dir.absolutePath());
    // A long path keeps its start and its end, the folder itself; the whole
    // path is the tip.
    const QString ruta = QDir::toNativeSeparators(m_carpeta);
    lblCarpeta->setText(lblCarpeta->fontMetrics().elidedText(ruta, Qt::ElideMiddle, lblCarpeta->width() - 4));
    lblCarpeta->setToolTip(ruta);

    Dir1->clear();
    // The ".." entry is only absent at the file system root.
    if (!QDir(m_carpeta).isRoot()) Dir1->addItem(QString::fromLatin1(kSubir));
    for (const QString& d : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        Dir1->addItem(d);

    // The drive list follows: the longest root that holds the folder.
    int mejor = -1, largo = -1;
    for (int i = 0; i < Drive1->count(); ++i) {
        const QString r = Drive1->itemData(i).toString();
        // A root such as "/media/u/USB" is matched with a trailing '/', so "/media/u/USB2" is not
        // taken for it. "/" already ends with one. For "/media/u/USB/fotos", both "/" (size 1) and
        // "/media/u/USB" (size 12) contain it, and the longer one wins.
        const bool contiene = m_carpeta == r || m_carpeta.startsWith(r.endsWith('/') ? r : r + '/');
        if (contiene && r.size() > largo) {
            mejor = i;
            largo = int(r.size());
        }
    }
    if (mejor >= 0) {
        // No Drive1 signal fires from this programmatic change.
        const QSignalBlocker b(Drive1);
        Drive1->setCurrentIndex(mejor);
    }
    refresca();
    emit carpetaCambiada(m_carpeta);
    return true;
}

void SelectorArchivo::refresca() {
    File1->clear();
    m_archivo.clear();
    // Every file, those whose name starts with a dot too: the screen judges the name.
    for (const QString& f : QDir(m_carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase))
        File1->addItem(f);
}

void SelectorArchivo::Drive1_Change(int indice) {
    const QString raiz = Drive1->itemData(indice).toString();
    if (!setCarpeta(raiz)) {
        // The drive list goes back to the folder's drive.
        const QString actual = m_carpeta;
        // activated has already moved Drive1 to the unreadable root. Showing the unchanged current
        // folder again sets the combo back to its root. Before any folder is shown, the combo
        // stays where it was.
        if (!actual.isEmpty()) setCarpeta(actual);
    }
}

void SelectorArchivo::Dir1_Change(QListWidgetItem* item) {
    if (!item) return;
    // ".." leads to the parent: "/home/u/docs" becomes "/home/u". No real subfolder is listed
    // under that name, since the listing leaves out "." and "..".
    const QString destino = item->text() == QLatin1String(kSubir) ? QFileInfo(m_carpeta).absolutePath()
                                                                   : QDir(m_carpeta).filePath(item->text());
    setCarpeta(destino);
}

void SelectorArchivo::File1_Click(QListWidgetItem* item) {
    if (!item) return;
    m_archivo = QDir(m_carpeta).filePath(item->text());
    // An archive picked here is where the next opening starts.
    if (archivozip::NombreValido(item->text()) && m_carpeta != CarpetaRecordada()) recuerda(m_carpeta);
    emit archivoPulsado(item->text());
}
