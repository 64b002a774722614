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

// Damages the WinZip AES extra field (0x9901) of the named entry, in the
// central directory and the local header or only in `donde` ("central",
// "local"): "corto" declares 5 bytes, "largo" 200 bytes (more than there
// are), "cortado" ends the extra area inside the field, "fuerza" names
// strength 4, "version" vendor version 3, "fabricante" a vendor other than
// "AE", "sal" strength 1 (AES-128, a salt of 8 bytes) over AES-256 data.
inline void DanaCampoAes(const QString& zip, const QString& entrada, const QString& dano, const QString& donde = {}) {
    QFile f(zip);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray b = f.readAll();
    const auto u16 = [&](qsizetype o) { return int(quint8(b[o])) | int(quint8(b[o + 1])) << 8; };
    const auto pon16 = [&](qsizetype o, int v) {
        b[o] = char(v & 0xFF);
        b[o + 1] = char(v >> 8);
    };
    int hechos = 0;
    // the signature, and where a header keeps its name's and extra area's lengths and its name
    const struct { QByteArray firma; int largoNombre, largoExtra, nombre; const char* lugar; } cabeceras[] = {
        {QByteArray("PK\x03\x04", 4), 26, 28, 30, "local"}, {QByteArray("PK\x01\x02", 4), 28, 30, 46, "central"}};
    for (const auto& c : cabeceras) {
        if (!donde.isEmpty() && donde != QLatin1String(c.lugar)) continue;
        for (qsizetype at = b.indexOf(c.firma); at >= 0; at = b.indexOf(c.firma, at + 4)) {
            const int nombre = u16(at + c.largoNombre), extra = u16(at + c.largoExtra);
            if (b.mid(at + c.nombre, nombre) != entrada.toUtf8()) continue;
            for (qsizetype x = at + c.nombre + nombre; x + 4 <= at + c.nombre + nombre + extra; x += 4 + u16(x + 2)) {
                if (u16(x) != 0x9901) continue;
                if (dano == "corto") pon16(x + 2, 5);
                else if (dano == "largo") pon16(x + 2, 200);
                else if (dano == "cortado") pon16(at + c.largoExtra, extra - 4);
                else if (dano == "fuerza") b[x + 8] = 4;
                else if (dano == "version") pon16(x + 4, 3);
                else if (dano == "fabricante") b[x + 6] = 'X';
                else if (dano == "sal") b[x + 8] = 1;
                else QFAIL("unknown damage");
                ++hechos;
                break;
            }
        }
    }
    QVERIFY2(hechos > 0, "no AES field for the entry");
    f.seek(0);
    f.write(b);
}
