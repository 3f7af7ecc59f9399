#include "students/Staging.h"

#include <QSqlQuery>
#include <QVariantList>

#include "platform/db/BulkLoad.h"
#include "platform/db/Connection.h"
#include "platform/db/Identifier.h"
#include "platform/db/Planner.h"

namespace students {
namespace {

// Rows staged between two reports of progress.
constexpr size_t kPiece = 5000;

// The columns as SQL names them: a heading of a file ("学号") in double
// quotes, which names the same column as the bare heading in later SQL.
QStringList Named(const QStringList& columns) {
    QStringList named;
    for (const QString& col : columns) named << (db::IsIdentifier(col) ? col : '"' + col + '"');
    return named;
}

// Rows from..to of `rows`, keyed from+1 on.
void StageRange(db::BulkLoad& load, const QStringList& columns, const std::vector<QStringList>& rows, size_t from,
                size_t to) {
    QVariantList values;
    values.reserve(columns.size() + 1);
    for (size_t r = from; r < to; ++r) {
        values.clear();
        values << qlonglong(r + 1);
        for (int i = 0; i < columns.size(); ++i) values << rows[r].value(i);
        load.Add(values);
    }
}

// The rows go in by one load, the server storing a part while the next is
// written; the progress is reported between pieces (which runs nothing on
// the connection).
void StageInPieces(db::Connection& c, const QString& table, const QStringList& columns,
                   const std::vector<QStringList>& rows, const std::function<void()>& step) {
    if (rows.empty()) return;  // the table is fresh: nothing to send
    db::BulkLoad load(c, table, QStringList{"xid"} + Named(columns), columns);
    load.Stream();
    for (size_t from = 0; from < rows.size(); from += kPiece) {
        const size_t to = std::min(rows.size(), from + kPiece);
        StageRange(load, columns, rows, from, to);
        if (step)
            for (size_t i = from; i < to; ++i) step();
    }
    load.Finish();
}

}  // namespace

void CreateWorkTable(db::Connection& c, const QString& table, const QStringList& columns) {
    c.Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    QStringList defs;
    for (const QString& col : Named(columns)) defs << col + " TEXT";
    // the key is the row's place in staging order, given by the staging (a
    // key the server counts would cost a call of its sequence per row)
    c.Exec(QStringLiteral("CREATE TEMP TABLE %1 (xid INTEGER PRIMARY KEY, %2)").arg(table, defs.join(", ")));
}

void StageRows(db::Connection& c, const QString& table, const QStringList& columns,
               const std::vector<QStringList>& rows) {
    StageInPieces(c, table, columns, rows, {});
}

void IndexWorkTable(db::Connection& c, const QString& table, const QString& column) {
    c.Exec(QStringLiteral("CREATE INDEX %1_%2 ON %1 (%2)").arg(table, column));
    // PostgreSQL takes the statistics of the one column (and the row count)
    c.Exec(c.IsPostgres() ? QStringLiteral("ANALYZE %1 (%2)").arg(table, column) : QStringLiteral("ANALYZE %1").arg(table));
}

void CreateWorkTableAs(db::Connection& c, const QString& table, const QString& select, const QVariantList& binds,
                       const QString& indexed) {
    c.Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    c.Exec(QStringLiteral("CREATE TEMP TABLE %1 AS %2").arg(table, select), binds);
    if (!indexed.isEmpty()) c.Exec(QStringLiteral("CREATE INDEX %1_%2 ON %1 (%2)").arg(table, indexed));
    c.Exec(QStringLiteral("ANALYZE %1").arg(table));
}

NewRows::NewRows(db::Connection& c, const QString& table, const QString& copy, const QStringList& filled,
                 const QString& conflict)
    : c_(c), table_(table), copy_(c.IsPostgres() ? copy : QString()), conflict_(conflict), filled_(filled) {}

int NewRows::Make(const QStringList& columns, const QStringList& values, const QString& from, const QString& order,
                  const QVariantList& binds) {
    columns_ = columns;
    for (const QString& f : filled_)
        if (!columns_.contains(f, Qt::CaseInsensitive)) columns_ << f;
    if (copy_.isEmpty())
        return c_.ExecAffected(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 %4 ORDER BY %5%6")
                                   .arg(table_, columns.join(", "), values.join(", "), from, order, conflict_),
                               binds);
    // the rows are picked and later moved in one sort each, of whole rows
    db::RoomToSortInMemory(c_);
    // the columns made and filled as the table has them (without its
    // defaults), and the order the rows go in
    c_.Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(copy_));
    c_.Exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT 0 AS k_, %2 FROM %3 WHERE 1 = 0")
                .arg(copy_, columns_.join(", "), table_));
    const int made = c_.ExecAffected(QStringLiteral("INSERT INTO %1 (k_, %2) SELECT %3, %4 %5")
                                         .arg(copy_, columns.join(", "), order, values.join(", "), from),
                                     binds);
    c_.Exec(QStringLiteral("ANALYZE %1 (k_)").arg(copy_));  // its row count for the planner
    return made;
}

QStringList NewRows::Tables() const { return copy_.isEmpty() ? QStringList{table_} : QStringList{copy_, table_}; }

QString KeyOf(const QString& table) { return table == QStringLiteral("costdata") ? "idno" : "xid"; }

QString NewRows::Key(const QString& table) const { return table == copy_ ? QStringLiteral("k_") : KeyOf(table); }

int NewRows::Finish(const QStringList& made) {
    if (copy_.isEmpty()) return 0;
    const QStringList& columns = made.isEmpty() ? columns_ : made;
    const int moved = c_.ExecAffected(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY k_%4")
                                          .arg(table_, columns.join(", "), copy_, conflict_));
    c_.Exec(QStringLiteral("DROP TABLE %1").arg(copy_));
    return moved;
}

const QStringList& SkippedColumns() {
    static const QStringList columns = {"sfzh", "ksh", "xh", "xm", "zydm", "nj", "reason"};
    return columns;
}

void StageScreened(db::Connection& c, const QString& table, const QStringList& columns,
                   const common::ScreenedRows& rows, int idColumn,
                   const std::function<QStringList(const QStringList&)>& shown, const std::function<void()>& step) {
    CreateWorkTable(c, table, columns);
    CreateWorkTable(c, "skipped", SkippedColumns());
    std::vector<QStringList> skipped;
    skipped.reserve(rows.leftOut.size());
    for (const common::LeftOutRow& r : rows.leftOut) skipped.push_back(shown(r.row).mid(0, 6) << r.reason);
    StageInPieces(c, table, columns, rows.taken, step);
    StageInPieces(c, "skipped", SkippedColumns(), skipped, step);
    IndexWorkTable(c, table, columns[idColumn]);
}

namespace {

// The parts of an UPDATE that sets changed columns only.
struct Changes {
    QStringList now;   // the columns as they are, null as ""
    QStringList next;  // their new values, null as ""
    QString where;     // " AND (…)" of the rows that may change, or empty
    explicit Changes(const Refresh& r) {
        for (int i = 0; i < r.columns.size(); ++i) {
            now << QStringLiteral("COALESCE(%1.%2, '')").arg(r.table, r.columns[i]);
            next << QStringLiteral("COALESCE(%1, '')").arg(r.values[i]);
        }
        if (!r.where.isEmpty()) where = " AND (" + r.where + ")";
    }
};

// One source row at most per row: a plain join.
int UpdateByJoin(db::Connection& c, const Refresh& r) {
    const Changes ch(r);
    QStringList sets, differ;
    for (int i = 0; i < r.columns.size(); ++i) {
        sets << QStringLiteral("%1 = %2").arg(r.columns[i], r.values[i]);
        differ << ch.now[i] + " <> " + ch.next[i];
    }
    return c.ExecAffected(QStringLiteral("UPDATE %1 SET %2 FROM %3 WHERE (%4)%5 AND (%6)")
                              .arg(r.table, sets.join(", "), r.from, r.match, ch.where, differ.join(" OR ")),
                          r.binds);
}

// SQLite looks the first source row up through its indexes for each row.
int UpdateBySubquery(db::Connection& c, const Refresh& r) {
    const Changes ch(r);
    const bool one = r.columns.size() == 1;
    auto list = [one](const QStringList& items) { return one ? items[0] : "(" + items.join(", ") + ")"; };
    const QString source = QStringLiteral("FROM %1 WHERE %2%3 LIMIT 1")
                               .arg(r.from, r.match, r.order.isEmpty() ? QString() : " ORDER BY " + r.order);
    return c.ExecAffected(QStringLiteral("UPDATE %1 SET %2 = (SELECT %3 %4) WHERE 1 = 1%5 AND %6 <> (SELECT %7 %4)")
                              .arg(r.table, list(r.columns), r.values.join(", "), source, ch.where, list(ch.now),
                                   ch.next.join(", ")),
                          r.binds + r.binds);
}

// PostgreSQL runs a subquery per row slowly and joins fast: the first
// source row of each row is found in one join. The table appears in the
// FROM only inside that join and is matched to its target row by key.
int UpdateByFirstRow(db::Connection& c, const Refresh& r) {
    const Changes ch(r);
    QStringList chosen, sets, differ;
    for (int i = 0; i < r.columns.size(); ++i) {
        const QString v = QStringLiteral("v%1_").arg(i);
        chosen << r.values[i] + " AS " + v;
        sets << QStringLiteral("%1 = s.%2").arg(r.columns[i], v);
        differ << ch.now[i] + QStringLiteral(" <> COALESCE(s.%1, '')").arg(v);
    }
    return c.ExecAffected(
        QStringLiteral("UPDATE %1 SET %2 FROM (SELECT DISTINCT ON (%1.%3) %1.%3 AS k_, %4 FROM %1, %5 WHERE (%6)%7 "
                       "ORDER BY %1.%3%8) s WHERE %1.%3 = s.k_ AND (%9)")
            .arg(r.table, sets.join(", "), r.key, chosen.join(", "), r.from, r.match, ch.where,
                 r.order.isEmpty() ? QString() : ", " + r.order, differ.join(" OR ")),
        r.binds);
}

}  // namespace

int UpdateChanged(db::Connection& c, const Refresh& r) {
    if (r.unique) return UpdateByJoin(c, r);
    return c.IsPostgres() ? UpdateByFirstRow(c, r) : UpdateBySubquery(c, r);
}

}  // namespace students
