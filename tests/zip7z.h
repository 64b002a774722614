// zip7z.h — archives made by 7-Zip, and one of their entries damaged on
// purpose, for the tests of the archive reader and of the receive.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QtTest>

inline QString SieteZip() { return QStandardPaths::findExecutable("7z"); }

// Packs `archivos` of `carpeta` into `zip` with 7-Zip: encryption `metodo`
// ("AES256", "ZipCrypto"), password `clave`, and 7-Zip's -mx level when
// `nivel` is not negative (0: stored).
inline void EmpaquetaCon7z(const QString& carpeta, const QString& zip, const QStringList& archivos,
                           const QString& metodo, const QByteArray& clave, int nivel = -1) {
    QStringList argumentos{"a", "-tzip", "-mem=" + metodo};
    if (nivel >= 0) argumentos << "-mx" + QString::number(nivel);
    argumentos << "-p" + QString::fromLatin1(clave) << zip;
    QProcess p;
    p.setWorkingDirectory(carpeta);
    p.start(SieteZip(), argumentos + archivos);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
}

// Flips one byte in the middle of the encrypted data of the named entry
// (past the salt and the password verifier, before the authentication code).
inline void VolteaByteCifrado(const QString& zip, const QString& entrada, int saltBytes) {
    QFile f(zip);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray b = f.readAll();
    const QByteArray firma("PK\x03\x04", 4);
    for (qsizetype at = b.indexOf(firma); at >= 0; at = b.indexOf(firma, at + 4)) {
        const auto u16 = [&](qsizetype o) { return int(quint8(b[o])) | int(quint8(b[o + 1])) << 8; };
        const qint64 comprimido = qint64(u16(at + 18)) | qint64(u16(at + 20)) << 16;
        const int largoNombre = u16(at + 26), largoExtra = u16(at + 28);
        if (b.mid(at + 30, largoNombre) != entrada.toUtf8()) continue;
        const qsizetype datos = at + 30 + largoNombre + largoExtra;
        const qint64 cifrado = comprimido - saltBytes - 2 - 10;
        QVERIFY(cifrado > 0);
        b[datos + saltBytes + 2 + cifrado / 2] = char(b[datos + saltBytes + 2 + cifrado / 2] ^ 0x10);
        f.seek(0);
        f.write(b);
        return;
    }
    QFAIL("entry not found");
}
