#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace db {

class Connection;

// Room for the sorts and hash tables of the large statements that follow in
// the caller's transaction, in memory: on PostgreSQL the transaction's
// work_mem (its default spills a sort of some 20,000 rows to disk); SQLite
// needs nothing.
void RoomToSortInMemory(Connection& c);

// The planner's figures of a table the caller has just filled (a staging
// table, the keys or sums of a posting): its row count and the spread of
// its values, of the columns given (all when none). The server gathers none
// by itself for a session's own tables, and none yet for rows loaded a
// moment ago; a statement joining them is planned as if they were empty.
// Runs inside the caller's transaction.
void Analyze(Connection& c, const QString& table, const QStringList& columns = {});

// Runs `statement` (returning its count) with the planner held to the
// indexes of the tables it reads. A table's statistics tell the rows it held
// when they were gathered: right after a fee year's ledger rows were made in
// bulk the planner takes the year for a dozen rows and reads all of them
// again for every staged row. With every table that has a fitting index
// reached through it, a look-up costs the same whatever the statistics say.
// PostgreSQL: sequential scans off for the statement (a table without a
// fitting index is still read whole, once); SQLite plans by its indexes.
int ByIndex(Connection& c, const std::function<int()>& statement);

}  // namespace db
