/*
 * Puts a grid over an in-memory SQLite table, so that tests get a ui::Grid with data in it. Fill
 * rebuilds the table from captions and rows and binds the data set to the grid; FillSample builds
 * standard sample rows and passes them to Fill.
 */
#include "XlsTools.h"

namespace xlstest {

GridFixture::GridFixture() {
    conn.Open(db::ConnectionSettings::Parse(QStringLiteral("Driver=SQLite;Database=:memory:")));
    ds = std::make_unique<db::DataSet>(nullptr, &conn);
    grid = std::make_unique<ui::Grid>();
}

// The grid is destroyed first because it was given a pointer to the data set; the data set goes
// before conn, a member that is destroyed after this body.
GridFixture::~GridFixture() {
    grid.reset();
    ds.reset();
}

void GridFixture::Fill(const QStringList& captions, const QList<QVariantList>& rows, const QStringList& textColumns) {
    conn.Exec(QStringLiteral("DROP TABLE IF EXISTS t"));
    QStringList defs, names, marks;
    for (int i = 0; i < captions.size(); ++i) {
        const QString name = QStringLiteral("c%1").arg(i + 1);
        // Columns without a type keep each value's SQLite storage class, so numbers stay numbers;
        // TEXT columns store text, which keeps ID numbers from becoming numbers.
        defs << name + (textColumns.contains(name) ? QStringLiteral(" TEXT") : QStringLiteral(""));
        names << name;
        marks << QStringLiteral("?");
    }
    // Column n records insertion order; the SELECT sorts by it but does not return it.
    conn.Exec(QStringLiteral("CREATE TABLE t (n INTEGER, %1)").arg(defs.join(',')));
    int n = 0;
    // All inserts run in one transaction.
    conn.Begin();
    for (const QVariantList& r : rows)
        conn.Exec(QStringLiteral("INSERT INTO t VALUES (?, %1)").arg(marks.join(',')), QVariantList{n++} + r);
    conn.Commit();
    ds->Open(QStringLiteral("SELECT %1 FROM t ORDER BY n").arg(names.join(',')));
    for (int i = 0; i < captions.size(); ++i) ds->SetDisplayLabel(names[i], captions[i]);
    grid->SetDataSet(ds.get());
}

void FillSample(GridFixture& f, int columns, int records) {
    QStringList captions;
    for (int c = 0; c < columns; ++c) captions << QStringLiteral("列%1").arg(c + 1);
    QList<QVariantList> rows;
    for (int r = 0; r < records; ++r) {
        QVariantList row;
        for (int c = 0; c < columns; ++c) {
            // For row 0 this gives 学生1, the ID text 110101199001011000 and, at column index 2, 1 ×
            // 100.5 + 2 = 102.5.
            if (c == 0) row << QStringLiteral("学生%1").arg(r + 1);
            else if (c == 1) row << QStringLiteral("11010119900101%1").arg(1000 + r);
            else row << (r + 1) * 100.5 + c;
        }
        rows << row;
    }
    f.Fill(captions, rows, {QStringLiteral("c1"), QStringLiteral("c2")});
}

}  // namespace xlstest
