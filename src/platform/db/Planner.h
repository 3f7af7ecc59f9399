#pragma once

namespace db {

class Connection;

// Room for the sorts and hash tables of the large statements that follow in
// the caller's transaction, in memory: on PostgreSQL the transaction's
// work_mem (its default spills a sort of some 20,000 rows to disk); SQLite
// needs nothing.
void RoomToSortInMemory(Connection& c);

}  // namespace db
