// disposicion_xlsx.h — how a template lays its texts out, read from the
// sheet's XML by a reader that is not ours: merged ranges, column widths and
// styles, and each text cell with its font and alignment.
#pragma once
#include "../platform/lector_xlsx.h"

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The sheet's XML read back without our code: merged ranges, column widths
// and styles, and each text cell with its font and alignment.
const char* const kDisposicion = R"PY(
import json, sys, zipfile, re
import xml.etree.ElementTree as ET
m = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
z = zipfile.ZipFile(sys.argv[1])
hoja = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
estilos = ET.fromstring(z.read("xl/styles.xml"))
fuentes = [{"sz": float((f.find(m + "sz").get("val") if f.find(m + "sz") is not None else 11)),
            "b": f.find(m + "b") is not None} for f in estilos.find(m + "fonts")]
xfs = []
for x in estilos.find(m + "cellXfs"):
    a = x.find(m + "alignment")
    f = fuentes[int(x.get("fontId", "0"))]
    xfs.append({"sz": f["sz"], "b": f["b"], "wrap": a is not None and a.get("wrapText") == "1",
                "shrink": a is not None and a.get("shrinkToFit") == "1"})
textos = []
ss = z.read("xl/sharedStrings.xml") if "xl/sharedStrings.xml" in z.namelist() else None
compartidos = ["".join(t.text or "" for t in si.iter(m + "t")) for si in ET.fromstring(ss)] if ss else []
def col(letras):
    n = 0
    for ch in letras: n = n * 26 + ord(ch) - 64
    return n
anchos = {}
estilosCol = {}
cols = hoja.find(m + "cols")
for c in (cols if cols is not None else []):
    for k in range(int(c.get("min")), int(c.get("max")) + 1):
        anchos[k] = float(c.get("width"))
        estilosCol[k] = xfs[int(c.get("style", "0"))]
celdas = []
for c in hoja.iter(m + "c"):
    v = c.find(m + "v")
    if c.get("t") != "s" or v is None: continue
    r = re.match(r"([A-Z]+)(\d+)$", c.get("r"))
    celdas.append({"col": col(r.group(1)), "fila": int(r.group(2)), "texto": compartidos[int(v.text)],
                   **xfs[int(c.get("s", "0"))]})
uniones = []
mc = hoja.find(m + "mergeCells")
for u in (mc if mc is not None else []):
    a, b = u.get("ref").split(":")
    ra, rb = re.match(r"([A-Z]+)(\d+)$", a), re.match(r"([A-Z]+)(\d+)$", b)
    uniones.append([col(ra.group(1)), int(ra.group(2)), col(rb.group(1)), int(rb.group(2))])
print(json.dumps({"anchos": {str(k): v for k, v in anchos.items()}, "columnas":
                  {str(k): v for k, v in estilosCol.items()}, "celdas": celdas, "uniones": uniones}))
)PY";

QJsonObject disposicion(const QString& ruta) {
    QTemporaryDir dir;
    const QString script = dir.filePath("disposicion.py");
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(kDisposicion);
    f.close();
    QProcess p;
    p.start(lector::python(), {script, ruta});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// A generous measure of a text in column-width units at a font size: capitals
// and digits of a bold font are the widest, a space the narrowest.
double anchoTexto(const QString& texto, double puntos, bool negrita) {
    double w = 0;
    for (const QChar c : texto)
        w += c.isSpace() ? 0.45 : c.isUpper() || c.isDigit() ? 1.05 : c.isLower() ? 0.85 : 0.6;
    return w * puntos / 11.0 * (negrita ? 1.1 : 1.0) + 1;
}

}  // namespace
