/*
 * Sends each backup operation to the PostgreSQL or SQLite implementation. Writing and restoring
 * choose by the connection's own back end, while the readers of a file take the back end as an
 * argument, so a backup file can be inspected without a connection to it.
 */
#include "platform/db/Backup.h"

#include "platform/db/Connection.h"
#include "platform/db/PgTools.h"
#include "platform/db/SqliteBackup.h"

namespace db {

void WriteBackup(Connection& connection, const QString& path) {
    if (connection.IsPostgres())
        pg::Dump(connection, path);
    else
        sqlite::BackupTo(connection, path);
}

QStringList BackupTables(Backend backend, const QString& path) {
    return backend == Backend::PostgreSQL ? pg::ArchiveTables(path) : sqlite::Tables(path);
}

QVariantList BackupColumn(Backend backend, const QString& path, const QString& table, const QString& column) {
    return backend == Backend::PostgreSQL ? pg::ArchiveColumn(path, table, column)
                                          : sqlite::Column(path, table, column);
}

void RestoreBackup(Connection& connection, const QString& path, const std::function<void(Connection&)>& check) {
    if (connection.IsPostgres())
        pg::Restore(connection, path, check);
    else
        sqlite::Restore(connection, path, check);
}

QString InUseText(const QStringList& workstations) {
    // With no names known the message names no workstation; otherwise the names are joined with
    // "、", so {"A", "B"} gives "…恢复：A、B。".
    if (workstations.isEmpty())
        return QStringLiteral("其他工作站正在使用数据库，不能恢复。\n请其他工作站退出收费系统后再恢复。数据库没有改变。");
    return QStringLiteral("其他工作站正在使用数据库，不能恢复：%1。\n请这些工作站退出收费系统后再恢复。数据库没有改变。")
        .arg(workstations.join(QStringLiteral("、")));
}

}  // namespace db
