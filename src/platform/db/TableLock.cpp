/*
 * Inside an open transaction, which it requires, takes a table's write turn: an explicit lock on
 * PostgreSQL, elsewhere a DELETE matching no row that still takes the write lock.
 */
#include "platform/db/TableLock.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Identifier.h"

namespace db {

void LockTable(Connection& connection, const QString& table) {
    if (!connection.InTransaction())
        throw DbError(QStringLiteral("锁定表 %1 需要在事务中进行。").arg(table));
    const QString& name = Identifier(table);
    if (connection.IsPostgres())
        connection.Exec("LOCK TABLE " + name + " IN SHARE ROW EXCLUSIVE MODE");
    else
        connection.Exec("DELETE FROM " + name + " WHERE 1 = 0");
}

}  // namespace db
