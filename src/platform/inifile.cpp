// inifile.cpp — ini files read and written line by line, so that comments,
// other sections and the order of the lines stay as they were.
#include "platform/inifile.h"

#include <QList>

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace inifile {
namespace {

// A missing or unreadable file gives no lines, so read returns "" and write starts a new file.
// Line ends of every kind become one form, and the empty piece after a final line break is dropped
// so that write does not add a blank line at the end each time.
QStringList lineasDe(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString texto = QString::fromUtf8(f.readAll());
    if (texto.startsWith(QChar(0xFEFF))) texto.remove(0, 1);     // a byte order mark
    texto.replace("\r\n", "\n");
    texto.replace('\r', '\n');
    QStringList lineas = texto.split('\n');
    if (!lineas.isEmpty() && lineas.last().isEmpty()) lineas.removeLast();
    return lineas;
}

// "[Name]" -> "Name"; an empty text when the line opens no section.
QString seccionDe(const QString& linea) {
    const QString t = linea.trimmed();
    if (!t.startsWith('[')) return QString();
    const int fin = t.indexOf(']');
    // "[ Name ]" gives "Name"; a "[" with no "]" gives the empty text.
    return fin > 0 ? t.mid(1, fin - 1).trimmed() : QString();
}

bool esClave(const QString& linea, const QString& key, QString* valor = nullptr) {
    const QString t = linea.trimmed();
    if (t.startsWith(';')) return false;
    const int igual = t.indexOf('=');
    // A line with no "=", or one that starts with "=", holds no key.
    if (igual <= 0) return false;
    if (t.left(igual).trimmed().compare(key, Qt::CaseInsensitive) != 0) return false;
    if (valor) *valor = t.mid(igual + 1).trimmed();
    return true;
}

}  // namespace

QString read(const QString& FilePath, const QString& Section, const QString& Key) {
    bool dentro = false;
    for (const QString& linea : lineasDe(FilePath)) {
        // Any line opening with "[" ends the current section, even one that seccionDe cannot name.
        // The first matching key wins, and later duplicates are never reached.
        if (linea.trimmed().startsWith('[')) {
            dentro = seccionDe(linea).compare(Section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString valor;
        if (dentro && esClave(linea, Key, &valor)) {
            // A value written between quotes is read without them.
            if (valor.size() >= 2 && ((valor.startsWith('"') && valor.endsWith('"')) ||
                                      (valor.startsWith('\'') && valor.endsWith('\''))))
                valor = valor.mid(1, valor.size() - 2);
            return valor;
        }
    }
    return QString("");
}

bool write(const QString& FilePath, const QString& Section, const QString& Key, const QString& Value) {
    // A line break in a value would write a line of its own.
    if (Value.contains('\n') || Value.contains('\r') || Section.isEmpty() || Key.isEmpty()) return false;
    QStringList lineas = lineasDe(FilePath);
    const QString nueva = Key + "=" + Value;
    int inicio = -1, fin = int(lineas.size());   // the section's lines: (inicio, fin)
    for (int i = 0; i < lineas.size(); ++i) {
        if (!lineas[i].trimmed().startsWith('[')) continue;
        // Only the first header of that name is used: fin is the next header after it, or the end
        // of the file.
        if (inicio >= 0) { fin = i; break; }
        if (seccionDe(lineas[i]).compare(Section, Qt::CaseInsensitive) == 0) inicio = i;
    }
    if (inicio < 0) {
        // A new section at the end is parted from the text before it by one blank line.
        if (!lineas.isEmpty() && !lineas.last().trimmed().isEmpty()) lineas << QString();
        lineas << "[" + Section + "]" << nueva;
    } else {
        bool hecho = false;
        for (int i = inicio + 1; i < fin && !hecho; ++i)
            if (esClave(lineas[i], Key)) { lineas[i] = nueva; hecho = true; }
        if (!hecho) {
            int despues = fin;    // after the section's last line that is not blank
            while (despues - 1 > inicio && lineas[despues - 1].trimmed().isEmpty()) --despues;
            lineas.insert(despues, nueva);
        }
    }
    QSaveFile f(FilePath);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Every line is written with a CRLF ending, whatever the file had, and a byte order mark that
    // was read is not written back.
    f.write((lineas.join("\r\n") + "\r\n").toUtf8());
    return f.commit();
}

Section readSection(const QByteArray& fileBytes, const QString& name) {
    Section out;
    QByteArray bytes = fileBytes;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);     // a UTF-8 byte-order mark
    bool inside = false;
    const QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray line : lines) {
        // Only the CR of a CRLF ending is removed; every other byte of the value, leading blanks
        // included, stays as written.
        if (line.endsWith('\r')) line.chop(1);
        const QByteArray head = line.trimmed();
        // Unlike read, this also treats "#" as a comment, and a header needs its closing bracket.
        if (head.isEmpty() || head.startsWith(';') || head.startsWith('#')) continue;
        if (head.startsWith('[') && head.endsWith(']')) {
            inside = QString::fromUtf8(head.mid(1, head.size() - 2)).trimmed().compare(name, Qt::CaseInsensitive) == 0;
            out.found = out.found || inside;
            continue;
        }
        if (!inside) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        const QString key = QString::fromUtf8(line.left(eq)).trimmed().toLower();
        // The first value given for a key is the one kept; duplicate records the first repeated
        // key as it was spelt.
        if (out.values.contains(key)) {
            if (out.duplicate.isEmpty()) out.duplicate = QString::fromUtf8(line.left(eq)).trimmed();
            continue;
        }
        out.values.insert(key, line.mid(eq + 1));
    }
    return out;
}


}  // namespace inifile
