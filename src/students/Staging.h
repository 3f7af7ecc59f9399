#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

namespace db {
class Connection;
}

namespace students {

// Makes a fresh work table of the session (a TEMP table, so workstations
// never see each other's rows): an integer key xid in the order the rows
// are staged, and the text columns given.
void CreateWorkTable(db::Connection& c, const QString& table, const QStringList& columns);

// Appends rows (one text per column) to a work table by bulk load, inside the caller's
// transaction.
void StageRows(db::Connection& c, const QString& table, const QStringList& columns,
               const std::vector<QStringList>& rows);

// An ID-card number as stored: trimmed, upper case, at most 18 characters.
QString IdNumber(const QString& text);

// An index on a work table's column for the statements that look its rows
// up, and the table's statistics for the planner.
void IndexWorkTable(db::Connection& c, const QString& table, const QString& column);

// Columns of the work table "skipped": the rows an import leaves out for
// their ID number, as the result lists show them (ID number, examinee
// number, student number, name, major number, grade) and why.
const QStringList& SkippedColumns();

// Stages the rows of a file into a fresh work table `table` (made here, with
// an index on the ID column) and the rows it leaves out into a fresh
// "skipped": a row without an ID number, or with one an earlier row of the
// file has (older ID cards and other documents have numbers of other
// lengths; they are taken). `shown` gives a left-out row's
// first six "skipped" columns. `step` is called once per row, in pieces as
// they are staged. Returns the number of rows left out.
int StageScreened(db::Connection& c, const QString& table, const QStringList& columns,
                  const std::vector<QStringList>& rows, int idColumn,
                  const std::function<QStringList(const QStringList&)>& shown, const std::function<void()>& step);

// What an import did: the rows it made that its message reports, and the
// other rows it inserted or changed, the new ones included.
struct ImportCounts {
    int made = 0;
    int changed = 0;
    int skipped = 0;  // rows of the file left out
};

// Sets `columns` of the rows of `table` that `where` picks to `values`,
// taken from the first row (by `order`) that `source` ("FROM … WHERE …",
// correlated with the table) gives, and only where a value changes (null
// and "" count as equal). Rows without a source row stay as they are.
// Bound values: those of `source`, then those of `where`. Returns the rows
// changed.
int UpdateChanged(db::Connection& c, const QString& table, const QStringList& columns, const QStringList& values,
                  const QString& source, const QString& order, const QString& where,
                  const QVariantList& sourceBinds = {}, const QVariantList& whereBinds = {});

}  // namespace students
