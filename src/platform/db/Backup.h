#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"

namespace db {
class Connection;

// Backup files of a database, whichever the back end: SQLite writes a copy of
// the database file (online backup), PostgreSQL a custom-format dump.

// Writes a consistent backup of the connection's database into path; a file
// of that name is replaced only by a complete backup.
void WriteBackup(Connection& connection, const QString& path);

// The tables a backup file holds, read from the file alone; throws DbError
// with the reason when the file is no backup of the back end or is damaged.
QStringList BackupTables(Backend backend, const QString& path);

// The values of one column of a table in a backup file.
QVariantList BackupColumn(Backend backend, const QString& path, const QString& table, const QString& column);

// A restore refused because other workstations use the database: the
// message (InUseText) names them where the server tells and says that the
// database was not changed.
class DatabaseInUse : public DbError {
public:
    using DbError::DbError;
};

// A restore that replaced the database, after which the connection could
// not be opened again.
class RestoredNotReopened : public DbError {
public:
    using DbError::DbError;
};

// Replaces the connection's database by the backup in one step. Before the
// restored database takes the live one's place it is handed to check, on a
// connection that sees it: on SQLite a copy of the file of its own, on
// PostgreSQL the connection itself inside the restore's transaction. check
// refuses it by throwing, or brings it up to date. On any failure (the file,
// the restore, check) the database is left as it was. The connection is open
// afterwards, with the same settings (RestoredNotReopened when it could not
// be opened again on the restored database). The program's other connections to
// the database must be closed first: while other workstations use the
// database the restore is refused at once (DatabaseInUse).
void RestoreBackup(Connection& connection, const QString& path, const std::function<void(Connection&)>& check);

// The operator's message for a restore refused because other workstations
// use the database; the names are listed when known.
QString InUseText(const QStringList& workstations);

}  // namespace db
