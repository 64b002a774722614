// selectorarchivo.h — the archive picker of the screens that take in an
// archive (the receive and the catalog update): a drive list, a folder list
// and the list of every file of the chosen folder. A click on a file is
// reported with its name; the screen judges it (archivozip::NombreValido).
// The picker starts where the user last took an archive from (the folder of
// the last file picked whose name is an archive's, kept in the installation's
// preferences file in the data folder), else in the home folder.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

class SelectorArchivo : public QWidget {
    Q_OBJECT
public:
    explicit SelectorArchivo(QWidget* parent = nullptr);

    // Shows the folder: its subfolders in Dir1, its files in File1, its drive
    // in Drive1. A folder that cannot be read shows the failure's description
    // (critical icon) and the lists keep the folder they had; false then.
    bool setCarpeta(const QString& carpeta);
    // Shows the folder the user last took an archive from, when it can still
    // be read, else the home folder.
    void iniciaCarpeta();
    // The remembered folder ("" when none).
    static QString CarpetaRecordada();
    // The drive list's roots in their order: removable media mounted for the
    // user (/media/<user>/..., /run/media/<user>/...) first, then the others,
    // each group by name.
    static QStringList OrdenaUnidades(QStringList raices, const QString& usuario);
    QString carpeta() const { return m_carpeta; }
    // The file picked last in File1, as a whole path ("" before any pick).
    QString archivo() const { return m_archivo; }
    // Reads the folder's files again (after an invalid pick, after a receive).
    void refresca();
    // Places the three lists: the drive and folder lists in the left column,
    // the file list in the right one.
    void colocaListas(const QRect& izquierda, const QRect& derecha);

    QComboBox* Drive1;
    QLabel* lblCarpeta;     // the folder shown, as a path
    QListWidget* Dir1;
    QListWidget* File1;

Q_SIGNALS:
    void carpetaCambiada(const QString& carpeta);   // Dir1's change
    void archivoPulsado(const QString& nombre);      // File1's click

private:
    void Drive1_Change(int indice);
    void Dir1_Change(QListWidgetItem* item);
    void File1_Click(QListWidgetItem* item);
    void llenaUnidades();

    QString m_carpeta;
    QString m_archivo;
};
