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

// Runs `statement` (which returns its count) on PostgreSQL with joins by
// hash only, never a nested loop or a merge, and then restores the settings
// in the caller's transaction. For a statement that joins staged rows to the
// ledger or a register: a table's statistics tell the rows it held when they
// were gathered, and right after a fee year's ledger rows were made in bulk
// (or an import added rows) the planner takes them for a dozen rows and
// reads all of them again for every staged row; a look-up per row through an
// index of texts, and a merge that walks one, compare texts through the
// server's locale, far slower than hashing them. A hash join reads each side
// once whatever the statistics say. SQLite just runs it.
int JoinedByHash(Connection& c, const std::function<int()>& statement);

// The same without the server's parallel workers: for SELECTs that read some
// tens of thousands of rows whole, where starting the workers and gathering
// their rows costs more than their share of the scan saves (several times
// more on a busy machine).
int JoinedByHashInOneProcess(Connection& c, const std::function<int()>& statement);

}  // namespace db
