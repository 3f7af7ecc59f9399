#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

#include "common/ImportRows.h"

namespace db {
class Connection;
}

namespace students {

// Makes a fresh work table of the session (a TEMP table, so workstations
// never see each other's rows): an integer key xid in the order the rows
// are staged, and the text columns given.
void CreateWorkTable(db::Connection& c, const QString& table, const QStringList& columns);

// Fills a fresh work table with rows (one text per column) by bulk load,
// inside the caller's transaction, their xid 1, 2, … in the order given.
void StageRows(db::Connection& c, const QString& table, const QStringList& columns,
               const std::vector<QStringList>& rows);

// An index on a work table's column for the statements that look its rows
// up, and the table's statistics for the planner.
void IndexWorkTable(db::Connection& c, const QString& table, const QString& column);

// A fresh work table made by a SELECT (its bound values given), indexed on
// the column `indexed` when one is named, with the planner's statistics.
void CreateWorkTableAs(db::Connection& c, const QString& table, const QString& select,
                       const QVariantList& binds = {}, const QString& indexed = QString());

// The key of the ledger (idno) or of a register (xid).
QString KeyOf(const QString& table);

// Where an import makes its new rows of a ledger or register. On
// PostgreSQL they are made first in a work copy of the table, where the
// statements that follow change them at a fraction of what writing a row of
// the table costs (no index entries, no log), and then go into the table at
// once, each written once. SQLite writes a row of its tables about as
// cheaply, and makes them in the table itself. Either way the rows end the
// same: every statement acts on each row alone.
class NewRows {
public:
    // `filled`: the columns the statements after the rows set. `conflict`:
    // what the rows going into the table end with, e.g. " ON CONFLICT (idnum,
    // schoolyear) DO NOTHING" to skip a row another workstation has just made.
    NewRows(db::Connection& c, const QString& table, const QString& copy, const QStringList& filled,
            const QString& conflict = QString());
    // Makes the rows: `columns` from `values` of the rows `from` ("FROM …
    // WHERE …", with its bound values) gives, in the order of `order`.
    // Returns the rows made.
    int Make(const QStringList& columns, const QStringList& values, const QString& from, const QString& order,
             const QVariantList& binds = {});
    // The tables the statements after the rows change, each named as the
    // statements name it: the work copy first when there is one.
    QStringList Tables() const;
    // The key of one of them.
    QString Key(const QString& table) const;
    // Moves the rows of the work copy into the table, with the columns made
    // and filled, and drops the work copy. Returns the rows moved. An object
    // that did not make the rows (another step of the same run) names the
    // columns made.
    int Finish(const QStringList& made = {});

private:
    db::Connection& c_;
    QString table_, copy_, conflict_;
    QStringList filled_, columns_;
};

// Columns of the work table "skipped": the rows an import leaves out for
// their ID number, as the result lists show them (ID number, examinee
// number, student number, name, major number, grade) and why.
const QStringList& SkippedColumns();

// Stages the rows an import takes into a fresh work table `table` (made
// here, with an index on the ID column `idColumn`) and the rows it leaves
// out into a fresh "skipped": `shown` gives a left-out row's first six
// "skipped" columns, its reason the last. `step` is called once per row, in
// pieces as they are staged.
void StageScreened(db::Connection& c, const QString& table, const QStringList& columns,
                   const common::ScreenedRows& rows, int idColumn,
                   const std::function<QStringList(const QStringList&)>& shown, const std::function<void()>& step);

// What an import did: the rows it made that its message reports, and the
// changes of other rows (a row changed by two statements counts twice).
struct ImportCounts {
    int made = 0;
    int changed = 0;
    int skipped = 0;  // rows of the file left out
    QStringList notes;  // rows imported with a remark ("第N行：层次“X”不存在")
    // The rows of the result list (of the import's result fields), when the import
    // worked them out as the list's statement would read them afterwards.
    std::optional<std::vector<QStringList>> listed;
};

// Rows of `table` set from source rows: `columns` take `values` from the
// first source row (by `order`) that `from` and `match` give for the row,
// and only where a value changes (null and "" count as equal). Rows without
// a source row stay as they are. SQLite looks each row's source row up
// through its indexes; PostgreSQL, which runs a subquery per row slowly,
// finds them all in one join.
struct Refresh {
    QString table{};        // the table whose rows change
    QString key{};          // its key column
    QStringList columns{};  // the columns set
    QStringList values{};   // their values, of the tables of `from` and of `table`
    QString from{};         // the source tables, e.g. "lsxx l"
    QString match{};        // a source row of a row of `table`, naming it `table`
    QString order{};        // the first of several source rows; empty: any
    QString where{};        // the rows of `table` that may change; columns named `table`.column
    QVariantList binds{};   // the values of `match` (`where` takes none)
    // At most one source row matches a row (the match names a key of the
    // source): the rows are then set by a plain join, and `order` is moot.
    bool unique = false;
};

// Returns the rows changed.
int UpdateChanged(db::Connection& c, const Refresh& r);

}  // namespace students
