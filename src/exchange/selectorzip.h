// selectorzip.h — the archive picker of the catalog update screen: a drive
// list, a folder list and the list of every file of the chosen folder. The
// screen is told of a change of folder and of a click on a file. Kept in
// this one file, so that the shared picker can take its place.
#pragma once

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QWidget>
#include <functional>

class SelectorZip : public QWidget {
public:
    explicit SelectorZip(QWidget* parent = nullptr) : QWidget(parent) {
        Drive1 = new QComboBox(parent);
        Drive1->setObjectName("Drive1");
        for (const QFileInfo& d : QDir::drives()) Drive1->addItem(QDir::toNativeSeparators(d.absolutePath()));
        Dir1 = new QListWidget(parent);
        Dir1->setObjectName("Dir1");
        File1 = new QListWidget(parent);
        File1->setObjectName("File1");
        hide();
        QObject::connect(Drive1, &QComboBox::activated, this, [this](int i) {
            if (!setCarpeta(QDir::fromNativeSeparators(Drive1->itemText(i)))) muestraUnidad();
        });
        QObject::connect(Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
            const QString nombre = item->data(Qt::UserRole).toString();
            setCarpeta(QDir::cleanPath(QDir(m_carpeta).filePath(nombre)));
        });
        QObject::connect(File1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            m_archivo = QDir(m_carpeta).filePath(item->text());
            if (alPulsarArchivo) alPulsarArchivo(item->text());
        });
    }

    // Shows the folder; false (the lists keep their folder) when it cannot be read.
    bool setCarpeta(const QString& carpeta) {
        const QDir dir(carpeta);
        if (!dir.exists() || !dir.isReadable()) return false;
        m_carpeta = QDir::cleanPath(dir.absolutePath());
        m_archivo.clear();
        Dir1->clear();
        if (!dir.isRoot()) agrega("..", "..");
        for (const QString& d : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
            agrega(d, d);
        refresca();
        muestraUnidad();
        if (alCambiarCarpeta) alCambiarCarpeta(m_carpeta);
        return true;
    }
    QString carpeta() const { return m_carpeta; }
    QString archivo() const { return m_archivo; }    // the file clicked last, as a whole path
    void refresca() {
        File1->clear();
        File1->addItems(QDir(m_carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase));
    }
    void colocaListas(const QRect& unidad, const QRect& carpetas, const QRect& archivos) {
        Drive1->setGeometry(unidad);
        Dir1->setGeometry(carpetas);
        File1->setGeometry(archivos);
    }

    std::function<void(const QString&)> alCambiarCarpeta;
    std::function<void(const QString&)> alPulsarArchivo;   // the file's name
    QComboBox* Drive1;
    QListWidget* Dir1;
    QListWidget* File1;

private:
    void agrega(const QString& texto, const QString& nombre) {
        auto* item = new QListWidgetItem(style()->standardIcon(QStyle::SP_DirIcon), texto, Dir1);
        item->setData(Qt::UserRole, nombre);
    }
    void muestraUnidad() {
        for (int i = 0; i < Drive1->count(); ++i)
            if (QDir::fromNativeSeparators(m_carpeta).startsWith(QDir::fromNativeSeparators(Drive1->itemText(i))))
                Drive1->setCurrentIndex(i);
    }
    QString m_carpeta;
    QString m_archivo;
};
