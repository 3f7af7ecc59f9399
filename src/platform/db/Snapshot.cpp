/*
 * Refuses to run outside a transaction; on PostgreSQL it sets REPEATABLE READ, and on SQLite it
 * changes nothing.
 */
#include "platform/db/Snapshot.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace db {

void ReadOneSnapshot(Connection& connection) {
    if (!connection.InTransaction()) throw DbError(QStringLiteral("读取一致的数据需要在事务中进行。"));
    if (connection.IsPostgres()) connection.Exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
}

}  // namespace db
