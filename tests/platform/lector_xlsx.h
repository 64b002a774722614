// lector_xlsx.h — reads a saved workbook back with a reader that is not ours
// (openpyxl, and the raw XML through Python's zipfile), so that the tests see
// the file as a spreadsheet program would.
#pragma once
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace lector {

// A Python script that loads the workbook with openpyxl and prints one JSON object. The object
// holds the active sheet's title, the sheet names, each non-empty cell of the active sheet keyed
// by its reference (value, type, bold, font colour and number format), the custom column widths
// and the full-recalculation flag. It also holds whether the active sheet's XML lists rows and,
// within each row, cells in strictly increasing order, and the names of all parts in the zip.
// Dates are turned into ISO strings, and a colour with no rgb string becomes "".
inline const char* const kScript = R"PY(
import datetime, json, sys, zipfile, re
import xml.etree.ElementTree as ET
import openpyxl
from openpyxl.utils import column_index_from_string

path = sys.argv[1]
wb = openpyxl.load_workbook(path)
ws = wb.active
out = {"activa": ws.title, "hojas": wb.sheetnames, "celdas": {}, "anchos": {},
       "recalculo": bool(wb.calculation.fullCalcOnLoad), "ordenado": True}
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        color = c.font.color.rgb if c.font is not None and c.font.color is not None and isinstance(c.font.color.rgb, str) else ""
        # a date cell reads as a datetime: given as "2010-05-10T00:00:00"
        valor = c.value.isoformat() if isinstance(c.value, (datetime.datetime, datetime.date)) else c.value
        out["celdas"][c.coordinate] = {"valor": valor, "tipo": c.data_type, "negrita": bool(c.font.b),
                                       "color": color, "formato": c.number_format}
for letra, dim in ws.column_dimensions.items():
    if dim.customWidth:
        out["anchos"][letra] = dim.width
# Row and cell order in the sheet's XML, as the format requires.
ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
z = zipfile.ZipFile(path)
rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
book = ET.fromstring(z.read("xl/workbook.xml"))
activa = int(book.find("m:bookViews/m:workbookView", ns).get("activeTab", "0"))
hoja = book.findall("m:sheets/m:sheet", ns)[activa]
rid = hoja.get("{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id")
target = [r.get("Target") for r in rels if r.get("Id") == rid][0]
target = target[1:] if target.startswith("/") else "xl/" + target
sheet = ET.fromstring(z.read(target))
anterior = 0
for row in sheet.findall("m:sheetData/m:row", ns):
    r = int(row.get("r"))
    if r <= anterior: out["ordenado"] = False
    anterior = r
    col = 0
    for c in row.findall("m:c", ns):
        m = re.match(r"([A-Z]+)(\d+)$", c.get("r"))
        k = column_index_from_string(m.group(1))
        if k <= col or int(m.group(2)) != r: out["ordenado"] = False
        col = k
out["partes"] = z.namelist()
print(json.dumps(out))
)PY";

// Uses /usr/bin/python3 when that file exists. Otherwise it leaves QProcess to find python3
// through the search path.
inline QString python() {
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// The workbook as openpyxl sees it; fails the test when it cannot be read.
inline QJsonObject lee(const QString& path) {
    // The script is written into a temporary folder that is removed when this function returns,
    // after the process has finished.
    QTemporaryDir dir;
    const QString script = dir.filePath("lector.py");
    QFile f(script);
    // If the script cannot be written, the result is an empty object, so every check on its fields
    // fails.
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(kScript);
    f.close();
    QProcess p;
    p.start(python(), {script, path});
    // Waits for at most 60 seconds. On a timeout or a non-zero exit (openpyxl missing, a file it
    // cannot open), the script's error output is logged and an empty object is returned.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
        return {};
    }
    // Output that is not a JSON object also gives an empty object.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Empty cells are left out by the script, so asking for one gives an empty object.
inline QJsonObject celda(const QJsonObject& libro, const QString& ref) {
    return libro["celdas"].toObject()[ref].toObject();
}
// For a cell that is absent, the value is undefined.
inline QJsonValue valor(const QJsonObject& libro, const QString& ref) {
    return celda(libro, ref)["valor"];
}

}  // namespace lector
