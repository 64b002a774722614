// The rows model over a large result: it holds the rows read so far, reads
// on as the grid scrolls, filters what it has and what comes, releases its
// statement, and stops at a read that fails.
#include "platform/database.h"
#include "platform/rowsmodel.h"
#include "support/lecturafallida.h"

#include <QScopeGuard>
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

// Reads on to the last row, as a caller that needs every row does (the
// grid export): each call brings more rows until none is left.
void leeTodas(RowsModel& m) {
    while (m.canFetchMore()) {
        const int antes = m.rowCount();
        m.readOn();
        QVERIFY(m.rowCount() > antes || !m.canFetchMore());
    }
}

}  // namespace

class tst_filasgrilla : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void leeAlDesplazarse();
    void filtraLoLeidoYLoQueViene();
    void leeTodoYSuelta();
    void lecturaQueFalla_data();
    void lecturaQueFalla();
    void fallaDeUnaConsultaAnterior();

private:
    QTemporaryDir m_dir;
    Database m_db;
    QStringList m_todas;     // column n of every row, in the statement's order
    const QString m_sql = "SELECT n, nombre FROM t ORDER BY n DESC";
};

void tst_filasgrilla::initTestCase() {
    m_db.create(m_dir.filePath("filas.db"), "clave-de-prueba");
    // the index gives the rows in order as they are read, without a sort
    // that would read them all first
    m_db.execScript("CREATE TABLE t (n INTEGER, nombre TEXT); CREATE INDEX t_n ON t (n)");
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
    leeTodas(m);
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

void tst_filasgrilla::lecturaQueFalla_data() {
    QTest::addColumn<QString>("quien");      // who reads on
    QTest::newRow("la vista, al desplazarse") << "vista";
    QTest::newRow("readOn") << "readOn";
    QTest::newRow("readOn hasta la última") << "leeTodas";
}

// A statement that fails at row 301: the view's read never throws (it runs
// inside Qt's handling of a scroll) and is told by readFailed from the event
// loop; a caller that reads on by itself gets the DbError. Either way the
// first rows stay, no more come, and the connection serves the next query.
void tst_filasgrilla::lecturaQueFalla() {
    QFETCH(QString, quien);
    lecturafallida::registra(m_db);
    lecturafallida::valor() = "700";     // 1000 down to 701 are the first 300 rows
    auto sinFalla = qScopeGuard([] { lecturafallida::valor().clear(); });
    RowsModel m;
    QSignalSpy fallas(&m, &RowsModel::readFailed);
    m.setQuery(m_db, "SELECT n, nombre FROM t WHERE falla_lectura(n) ORDER BY n DESC");
    QCOMPARE(m.rowCount(), RowsModel::kLote);

    if (quien == "vista") {
        QTableView vista;
        vista.resize(300, 200);
        vista.setModel(&m);
        vista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&vista));
        vista.scrollToBottom();
        QTRY_COMPARE(fallas.size(), 1);
    } else {
        QVERIFY_THROWS_EXCEPTION(DbError, quien == "readOn" ? m.readOn() : leeTodas(m));
        QTest::qWait(20);
        QCOMPARE(fallas.size(), 0);      // the caller tells it
    }
    QVERIFY2(m.readError().contains(lecturafallida::kTexto), qPrintable(m.readError()));
    if (quien == "vista") QCOMPARE(fallas.first().first().toString(), m.readError());
    QCOMPARE(m.rowCount(), RowsModel::kLote);
    QCOMPARE(columna(m, 0), m_todas.mid(0, RowsModel::kLote));
    QVERIFY(!m.canFetchMore());
    m.fetchMore();
    m.readOn();

    // nothing is left open: the connection drops a table, and reads anew
    m_db.execScript("CREATE TABLE otra (x); DROP TABLE otra");
    lecturafallida::valor().clear();
    m.setQuery(m_db, m_sql);
    QVERIFY(m.readError().isEmpty());
    leeTodas(m);
    QCOMPARE(columna(m, 0), m_todas);
    QCOMPARE(fallas.size(), quien == "vista" ? 1 : 0);
}

// A failure of the view's read that the event loop has not told yet is not
// told once the model holds other rows: it was not theirs.
void tst_filasgrilla::fallaDeUnaConsultaAnterior() {
    lecturafallida::registra(m_db);
    lecturafallida::valor() = "700";
    auto sinFalla = qScopeGuard([] { lecturafallida::valor().clear(); });
    RowsModel m;
    QSignalSpy fallas(&m, &RowsModel::readFailed);
    m.setQuery(m_db, "SELECT n, nombre FROM t WHERE falla_lectura(n) ORDER BY n DESC");
    m.fetchMore();
    QVERIFY(!m.readError().isEmpty());
    m.setQuery(m_db, m_sql);
    QTest::qWait(20);
    QCOMPARE(fallas.size(), 0);
    QVERIFY(m.readError().isEmpty());
    QVERIFY(m.canFetchMore());
}

QTEST_MAIN(tst_filasgrilla)
#include "tst_filasgrilla.moc"
