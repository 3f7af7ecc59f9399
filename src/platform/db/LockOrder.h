#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <chrono>

#include "platform/db/ConnectionString.h"
#include "platform/db/Statement.h"

namespace db {

class Connection;

// The one order in which writers take a student's rows, so that two
// workstations writing the same rows wait for each other and never
// deadlock: the register first, then the withholding tables, then vouchers,
// loans and grants, then the ledger last; the rows of one table by key. A
// writer whose steps come in another order (the ledger before the register,
// a withholding row after the ledger) first locks every row it will write,
// here, before its first write:
//
//   db::LockInOrder(c, {{"costdata", {"idnum = ? AND schoolyear = ?", {idnum, year}}},
//                       {"ktuition", {"idnum = ? AND stuname = ?", {idnum, name}}}});
//
// takes the tuition rows first (by key), then the ledger row. Claims of a
// posting lock their rows by key as well (db::Claim and its kin).
struct RowsToLock {
    QString table;    // a table of LockOrder(), in any letter case
    Statement where;  // the conditions of the table's own columns that select the rows; empty: all of them
};

// The tables in the order their rows are taken, each with the key its rows
// are taken by.
struct LockedTable {
    QString table;
    QString key;
};
const QList<LockedTable>& LockOrder();
// The key of a table of the order; throws DbError for a table not in it.
QString LockKey(const QString& table);

// Locks the rows until the caller's transaction ends, table by table in the
// order above whatever the order given, each table's rows by key. On
// PostgreSQL each table is first held in the mode its writes take (ROW
// EXCLUSIVE), so that a writer holding a later table never waits for an
// earlier one's table lock; then its rows (SELECT … ORDER BY key FOR
// UPDATE). On SQLite the transaction holds the database's write lock from
// its first statement (BEGIN IMMEDIATE), which serialises writers already:
// nothing is done. Must run inside a transaction.
void LockInOrder(Connection& connection, QList<RowsToLock> rows);

// The rows of a table of the order with these keys (its key of the order),
// however many: the keys go as one bound value. For a writer that goes
// through rows it listed, one by one in the list's order:
//   db::LockInOrder(c, {db::RowsWithKeys(c.backend(), "costdata", listedKeys)});
RowsToLock RowsWithKeys(Backend backend, const QString& table, const QVariantList& keys);

// How long a write that the server ended for a deadlock waits before it
// runs again: a random moment of a few tens to a few hundred milliseconds,
// so that the other writer has ended by then, and two workstations that
// met do not start again at the same moment.
std::chrono::milliseconds PauseBeforeRetry();

// The rows of any table that `where` selects (empty: all), locked by `key`
// until the transaction ends, for a write: PostgreSQL's table lock of a
// write (ROW EXCLUSIVE), then SELECT … ORDER BY key FOR UPDATE; nothing on
// SQLite. A claim takes its rows so before it marks them.
void LockByKey(Connection& connection, const QString& table, const QString& key, const Statement& where);

}  // namespace db
