// The rows model over a large result: it holds the rows read so far, reads
// on as the grid scrolls, filters what it has and what comes, and releases
// its statement.
#include "platform/database.h"
#include "platform/rowsmodel.h"

#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kFilas = 1000;

QStringList columna(const RowsModel& m, int c) {
    QStringList v;
    for (int i = 0; i < m.rowCount(); ++i) v << m.rowAt(i)[c].toString();
    return v;
}

}  // namespace

class tst_filasgrilla : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void leeAlDesplazarse();
    void filtraLoLeidoYLoQueViene();
    void leeTodoYSuelta();

private:
    QTemporaryDir m_dir;
    Database m_db;
    QStringList m_todas;     // column n of every row, in the statement's order
    const QString m_sql = "SELECT n, nombre FROM t ORDER BY n DESC";
};

void tst_filasgrilla::initTestCase() {
    m_db.create(m_dir.filePath("filas.db"), "clave-de-prueba");
    m_db.execScript("CREATE TABLE t (n INTEGER, nombre TEXT)");
    Transaction t(m_db);
    Statement ins = m_db.prepare("INSERT INTO t VALUES (?, ?)");
    for (int i = 1; i <= kFilas; ++i) ins.run({i, i % 100 == 7 ? QString("RARO %1").arg(i) : QString("FILA %1").arg(i)});
    t.commit();
    for (const Row& r : m_db.query(m_sql)) m_todas << r[0].toString();
}

// The first batch at once; more only as the last row comes into view, in
// the statement's order.
void tst_filasgrilla::leeAlDesplazarse() {
    RowsModel m;
    m.setQuery(m_db, m_sql);
    QCOMPARE(m.rowCount(), RowsModel::kLote);
    QVERIFY(m.canFetchMore());
    QCOMPARE(m.allRows().columns, QStringList({"n", "nombre"}));

    QTableView vista;
    vista.resize(300, 200);
    vista.setModel(&m);
    vista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&vista));
    QTest::qWait(50);
    QCOMPARE(m.rowCount(), RowsModel::kLote);     // the first rows fill the view: nothing more is read
    vista.scrollToBottom();
    QTRY_COMPARE(m.rowCount(), 2 * RowsModel::kLote);
    QCOMPARE(columna(m, 0), m_todas.mid(0, 2 * RowsModel::kLote));
}

// A filter keeps the matching rows read so far, and reading on brings the
// later matches, however many rows lie between; no filter shows every row
// read again.
void tst_filasgrilla::filtraLoLeidoYLoQueViene() {
    RowsModel m;
    m.setQuery(m_db, m_sql);
    m.setFilter([](const Row& r) { return r.text("nombre").startsWith("RARO"); });
    QStringList raras;
    for (int i = kFilas; i >= 1; --i)
        if (i % 100 == 7) raras << QString::number(i);
    QCOMPARE(columna(m, 0), raras.mid(0, 2));      // 907 and 807 among the first 256 read
    while (m.canFetchMore()) {
        const int antes = m.rowCount();
        m.fetchMore();
        QVERIFY(m.rowCount() > antes || !m.canFetchMore());
    }
    QCOMPARE(columna(m, 0), raras);
    m.setFilter({});
    QCOMPARE(columna(m, 0), m_todas);
}

// Reading to the end releases the statement; stopping keeps what was read.
void tst_filasgrilla::leeTodoYSuelta() {
    RowsModel m;
    m.setQuery(m_db, m_sql);
    m.fetchAll();
    QVERIFY(!m.canFetchMore());
    QCOMPARE(columna(m, 0), m_todas);

    RowsModel parcial;
    parcial.setQuery(m_db, m_sql);
    parcial.stopReading();
    QVERIFY(!parcial.canFetchMore());
    QCOMPARE(parcial.rowCount(), RowsModel::kLote);
    // Nothing is left open on the connection: its table can be dropped.
    m_db.execScript("CREATE TABLE otra (x); DROP TABLE otra");

    // A failing statement leaves an empty model and throws.
    RowsModel falla;
    QVERIFY_THROWS_EXCEPTION(DbError, falla.setQuery(m_db, "SELECT no_existe FROM t"));
    QCOMPARE(falla.rowCount(), 0);
    QVERIFY(!falla.canFetchMore());
}

QTEST_MAIN(tst_filasgrilla)
#include "tst_filasgrilla.moc"
