#pragma once

namespace db {

class Connection;

// Makes every statement of the caller's transaction read the database as it
// stood at the transaction's first statement, so that what several
// statements read belongs together (a list and the source rows kept for the
// claim of its export). PostgreSQL: the transaction's isolation level
// REPEATABLE READ, which must be set before its first statement (DbError
// otherwise); SQLite: its transactions read so already. Must run inside a
// transaction.
void ReadOneSnapshot(Connection& connection);

}  // namespace db
