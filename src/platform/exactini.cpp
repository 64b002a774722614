/*
 * Scans an ini file's bytes line by line for one named section and gathers its keys with their raw
 * value bytes; a repeated key keeps its first value, and only the first repeat's name is noted.
 */
#include "platform/exactini.h"

#include <QList>

namespace exactini {

Section readSection(const QByteArray& fileBytes, const QString& name) {
    Section out;
    QByteArray bytes = fileBytes;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);     // a UTF-8 byte-order mark
    bool inside = false;
    const QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        const QByteArray head = line.trimmed();
        if (head.isEmpty() || head.startsWith(';') || head.startsWith('#')) continue;
        if (head.startsWith('[') && head.endsWith(']')) {
            // A later header with the same name reopens the section, so its lines join the earlier
            // ones.
            inside = QString::fromUtf8(head.mid(1, head.size() - 2)).trimmed().compare(name, Qt::CaseInsensitive) == 0;
            out.found = out.found || inside;
            continue;
        }
        if (!inside) continue;
        // The split is on the untrimmed line: "pw = a=b" gives the value " a=b", with its blank
        // kept.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        const QString key = QString::fromUtf8(line.left(eq)).trimmed().toLower();
        if (out.values.contains(key)) {
            if (out.duplicate.isEmpty()) out.duplicate = QString::fromUtf8(line.left(eq)).trimmed();
            continue;
        }
        out.values.insert(key, line.mid(eq + 1));
    }
    return out;
}

}  // namespace exactini
