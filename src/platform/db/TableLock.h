#pragma once
#include <QString>

namespace db {

class Connection;

// Makes the workstations that write one table take turns: inside the
// caller's transaction it waits until no other transaction holds the turn
// for the table, and keeps it until the transaction ends. Readers are not
// held up. Call it first in the transaction, before anything is read:
// PostgreSQL locks the table against other writers (SHARE ROW EXCLUSIVE,
// which also excludes another holder of the turn); SQLite takes the
// database's write lock now, by a write that changes nothing, so that no
// transaction that has read waits for one that wants to write.
// The name passes db::Identifier.
void LockTable(Connection& connection, const QString& table);

}  // namespace db
